// The editor's start-up, a keystroke and its peak memory, against an empty window of the same
// size and a minimal window of one label and one line edit in the editor's fonts, offscreen.
#include "ArchiveFile.h"
#include "ArchiveWindow.h"
#include "BenchArchive.h"
#include "Fonts.h"
#include "QtTranslations.h"
#include "Ratios.h"
#include "TextFloor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sys/resource.h>

// Every allocation of the process is counted, to show what a keystroke allocates.
namespace {
std::atomic<long> allocations{0};
std::atomic<long> allocatedBytes{0};
} // namespace

void *operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(long(size), std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

constexpr QSize FORM1_SIZE(536, 430);

// The benchmarks' archive, or no benchmark at all.
void WriteArchive(int records)
{
    if (!WriteBenchArchive(records)) {
        std::fputs("the archive could not be written\n", stderr);
        std::exit(1);
    }
}

void BM_ShowEmptyWidget(benchmark::State &state)
{
    for (auto _ : state) {
        QWidget widget;
        widget.resize(FORM1_SIZE);
        widget.show();
        QCoreApplication::processEvents();
    }
}

void ShowLabelAndLineEdit()
{
    TextFloor floor;
    floor.show();
    QCoreApplication::processEvents();
}

void BM_ShowLabelAndLineEdit(benchmark::State &state)
{
    for (auto _ : state)
        ShowLabelAndLineEdit();
}

void BM_StartEditor(benchmark::State &state)
{
    WriteArchive(RecordTable::MAX_RECORDS);
    for (auto _ : state) {
        ArchiveWindow window;
        window.show();
        QCoreApplication::processEvents();
    }
}

// The parts of the start: building the window's controls, and the same on an empty archive.
void BM_CreateEditor(benchmark::State &state)
{
    for (auto _ : state)
        ArchiveWindow window;
}

void BM_StartEditorOnEmptyArchive(benchmark::State &state)
{
    WriteArchive(0);
    for (auto _ : state) {
        ArchiveWindow window;
        window.show();
        QCoreApplication::processEvents();
    }
}

// One keystroke into the description: a letter typed, then rubbed out, in turn.
void BM_Keystroke(benchmark::State &state)
{
    WriteArchive(int(state.range(0)));
    ArchiveWindow window;
    window.show();
    QCoreApplication::processEvents();
    auto *description = window.controls().descriptionBox;
    bool typed = false;
    const long allocationsBefore = allocations, bytesBefore = allocatedBytes;
    for (auto _ : state) {
        QTest::keyClick(description, typed ? Qt::Key_Backspace : Qt::Key_X);
        typed = !typed;
    }
    const double n = double(state.iterations());
    state.counters["allocs/key"] = double(allocations - allocationsBefore) / n;
    state.counters["bytes/key"] = double(allocatedBytes - bytesBefore) / n;
    QCoreApplication::processEvents();
}

// What the change handler itself does with each keystroke: store the field's text.
void BM_StoreField(benchmark::State &state)
{
    RecordTable table;
    const std::u16string texts[] = {std::u16string(35, u'a'), std::u16string(35, u'b')};
    int i = 0;
    for (auto _ : state) {
        table.StoreField(Column::Descriptions, texts[i ^= 1]);
        benchmark::ClobberMemory();
    }
}

long PeakKibibytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Started as a process of its own: shows the editor on a full archive, or an empty window.
int Probe(const QString &what)
{
    if (what == "start-editor") { // as the program starts, on the archive in the folder
        InstallQtTranslations();
        RegisterFontSubstitutes();
        ArchiveWindow window;
        window.show();
        QCoreApplication::processEvents();
        return 0;
    }
    if (what == "start-minimal") {
        RegisterFontSubstitutes();
        ShowLabelAndLineEdit();
        return 0;
    }
    if (what.startsWith("editor")) {
        RegisterFontSubstitutes();
        WriteArchive(what == "editor" ? RecordTable::MAX_RECORDS : 0);
        ArchiveWindow window;
        window.show();
        QCoreApplication::processEvents();
    } else {
        QWidget widget;
        widget.resize(FORM1_SIZE);
        widget.show();
        QCoreApplication::processEvents();
    }
    std::printf("%ld\n", PeakKibibytes());
    return 0;
}

// A whole start of a process, from its launch until its window is shown and it has ended: the
// editor on a full archive, or the minimal window.
void BM_StartProcess(benchmark::State &state, const char *what)
{
    WriteArchive(RecordTable::MAX_RECORDS);
    for (auto _ : state) {
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(), {QString("--probe=") + what});
        probe.waitForFinished();
    }
}

double ProbeMebibytes(const char *what)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(), {QString("--probe=") + what});
    probe.waitForFinished();
    return probe.readAllStandardOutput().trimmed().toDouble() / 1024.0;
}

} // namespace

BENCHMARK(BM_ShowEmptyWidget);
BENCHMARK(BM_ShowLabelAndLineEdit);
BENCHMARK(BM_StartEditor);
BENCHMARK(BM_CreateEditor);
BENCHMARK(BM_StartEditorOnEmptyArchive);
BENCHMARK(BM_Keystroke)->Arg(1)->Arg(999);
BENCHMARK(BM_StoreField);
BENCHMARK_CAPTURE(BM_StartProcess, editor, "start-editor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartProcess, minimal, "start-minimal")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A probe works in the folder of the run that started it.
    if (argc == 2 && QByteArray(argv[1]).startsWith("--probe="))
        return Probe(QString::fromLatin1(argv[1] + 8));
    const QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    RegisterFontSubstitutes();

    CompareWith("BM_StartEditor", "BM_ShowEmptyWidget", 1.5);
    CompareWith("BM_StartProcess/editor", "BM_StartProcess/minimal", 1.15);
    CompareWith("BM_StartEditor", "BM_ShowLabelAndLineEdit", 1.15);
    LimitTo("BM_Keystroke/999", 5.0);
    LimitTo("BM_StoreField", 5.0);
    const double editor = ProbeMebibytes("editor");
    ReportFigure("peak memory, editor on a full archive", editor, ProbeMebibytes("empty"), 5.0,
                 "MiB");
    // What the 999 records themselves add to the window's own cost.
    ReportFigure("peak memory, full archive against empty", editor,
                 ProbeMebibytes("editor-no-records"), 1.0, "MiB");
    return RunBenchmarksWithRatios(argc, argv);
}
