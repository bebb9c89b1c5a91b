// The archive's load and save against reading and writing the same bytes with plain read and
// write; loading huge
// files against `wc -l` on the same file, and the peak memory of a load against the example
// archive's.
#include "ArchiveFile.h"
#include "Ratios.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray FullArchive()
{
    RecordTable table;
    table.BeginLoad();
    table.ForgetRecords();
    for (int n = 1; n <= RecordTable::MAX_RECORDS; ++n)
        table.AddLoadedRecord(u"01/01/2027", QString("Scadenza numero %1").arg(n).toStdU16String(),
                              u"-5", u"1 anno");
    const std::string bytes = FormatArchive(table);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QByteArray LongLine()
{
    return QByteArray("01/01/2027") + QByteArray(10 << 20, 'x');
}

// Each benchmark works in a folder of its own on the same disk as the build.
struct Folder
{
    QTemporaryDir dir{QDir::currentPath() + "/bench-XXXXXX"};
    QString archive = dir.filePath(ARCHIVE_FILE_NAME);
    std::string path = archive.toStdString();

    explicit Folder(const QByteArray &bytes)
    {
        QFile file(archive);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
};

// The whole file read into memory with plain POSIX calls.
std::string ReadWhole(const std::string &path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info
    {
    };
    if (fd < 0 || fstat(fd, &info) != 0)
        return bytes;
    bytes.resize(std::size_t(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

void BM_RawRead(benchmark::State &state, const QByteArray &bytes)
{
    Folder folder(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadWhole(folder.path));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_LoadArchive(benchmark::State &state, const QByteArray &bytes)
{
    Folder folder(bytes);
    RecordTable table;
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadArchive(table, folder.path));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The least any loader holding UTF-16 texts must do: read the bytes and widen each field into a
// string of its own, in a table that lets go of the previous load's texts.
void BM_ReadAndWiden(benchmark::State &state, const QByteArray &bytes)
{
    Folder folder(bytes);
    std::vector<std::u16string> fields(size_t(COLUMN_COUNT) * RecordTable::SLOT_COUNT);
    for (auto _ : state) {
        const std::string read = ReadWhole(folder.path);
        const char *line = read.data(), *const end = line + read.size();
        for (size_t slot = 0; line < end && slot < fields.size(); slot += COLUMN_COUNT) {
            const void *lf = std::memchr(line, '\n', size_t(end - line));
            const char *next = lf ? static_cast<const char *>(lf) + 1 : end;
            const qsizetype size =
                (lf ? next - 1 : end) - line - (lf && next - line > 1 && next[-2] == '\r');
            size_t f = slot;
            for (const FieldLayout &field : FIELD_LAYOUT) {
                const qsizetype available = std::max<qsizetype>(0, size - qsizetype(field.start));
                const qsizetype width = field.column == Column::Renewals
                                            ? available
                                            : std::min(available, qsizetype(field.width));
                fields[f++] = width ? std::u16string(line + field.start, line + field.start + width)
                                    : std::u16string();
            }
            line = next;
        }
        benchmark::DoNotOptimize(fields.data());
    }
}

// One write of the same bytes; synced, it is what a save that survives a power cut must at least
// do.
void BM_RawWrite(benchmark::State &state, bool synced)
{
    const QByteArray bytes = FullArchive();
    Folder folder(bytes);
    for (auto _ : state) {
        const int fd = ::open(folder.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        benchmark::DoNotOptimize(::write(fd, bytes.constData(), std::size_t(bytes.size())));
        if (synced)
            fsync(fd);
        ::close(fd);
    }
}

// The writer the archive had while it was Qt-based, for comparison: QSaveFile (an unnamed file,
// fdatasync, a link and a rename), then the folder flushed.
void QtSave(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        std::abort();
    const int folder = ::open(QFile::encodeName(QFileInfo(path).path()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(folder);
    ::close(folder);
}

void BM_QtSave999(benchmark::State &state)
{
    Folder folder(FullArchive());
    RecordTable table;
    LoadArchive(table, folder.path);
    for (auto _ : state) {
        const std::string bytes = FormatArchive(table);
        QtSave(folder.archive, QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
    }
}

void BM_SaveArchive999(benchmark::State &state)
{
    Folder folder(FullArchive());
    RecordTable table;
    LoadArchive(table, folder.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveArchive(table, folder.path));
}

// The part of a save that is not I/O: turning the table into the file's bytes.
void BM_FormatArchive999(benchmark::State &state)
{
    RecordTable table;
    const QByteArray bytes = FullArchive();
    ParseArchive(std::string_view(bytes.constData(), std::size_t(bytes.size())), table);
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatArchive(table));
}

// Huge files, made once per run in a folder beside the build and removed at its end: one line of
// NUL bytes without a line end (a sparse file), or lines of 62 bytes as the program writes them.
struct HugeFiles
{
    QTemporaryDir dir{QDir::currentPath() + "/huge-XXXXXX"};

    QString Get(const QString &name, qint64 size, bool lines)
    {
        const QString path = dir.filePath(name);
        if (QFile::exists(path))
            return path;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        if (!lines) {
            file.resize(size);
            return path;
        }
        QByteArray block;
        while (block.size() < (1 << 20))
            block += "01/01/2027Scadenza                           -5 1 anno      \r\n";
        for (qint64 written = 0; written < size; written += block.size())
            file.write(block.constData(), std::min<qint64>(block.size(), size - written));
        return path;
    }
};

HugeFiles &Huge()
{
    static HugeFiles files;
    return files;
}

constexpr qint64 GIB = qint64(1) << 30;

QString HugeFile(const char *name)
{
    const QString which = QString::fromLatin1(name);
    const qint64 size = (which.startsWith("4") ? 4 : 1) * GIB;
    return Huge().Get(which, size, which.endsWith("Lines"));
}

void BM_LoadHuge(benchmark::State &state, const char *name)
{
    const QString path = HugeFile(name);
    RecordTable table;
    LoadArchive(table, path.toStdString()); // into the page cache
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadArchive(table, path.toStdString()));
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

// `wc -l` on the same file, a process of its own: the least any reader of every line must do.
void BM_WcLines(benchmark::State &state, const char *name)
{
    const QString path = HugeFile(name);
    for (auto _ : state) {
        QProcess wc;
        wc.start("wc", {"-l", path});
        wc.waitForFinished(-1);
        benchmark::DoNotOptimize(wc.readAllStandardOutput());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

// A process of this program that loads the file and prints its own peak memory.
int ProbeLoad(const QString &path)
{
    RecordTable table;
    const LoadResult result = LoadArchive(table, path.toStdString());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld %d\n", usage.ru_maxrss, int(result.error.step));
    return 0;
}

double PeakMebibytes(const QString &path)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(), {"--probe-load=" + path});
    probe.waitForFinished(-1);
    return probe.readAllStandardOutput().split(' ').first().toDouble() / 1024.0;
}

} // namespace

BENCHMARK_CAPTURE(BM_RawRead, 999, FullArchive());
BENCHMARK_CAPTURE(BM_ReadAndWiden, 999, FullArchive());
BENCHMARK_CAPTURE(BM_LoadArchive, 999, FullArchive());
BENCHMARK_CAPTURE(BM_RawRead, 10MiBLine, LongLine());
BENCHMARK_CAPTURE(BM_ReadAndWiden, 10MiBLine, LongLine());
BENCHMARK_CAPTURE(BM_LoadArchive, 10MiBLine, LongLine());
BENCHMARK_CAPTURE(BM_RawWrite, 999, false);
BENCHMARK_CAPTURE(BM_RawWrite, 999Synced, true);
BENCHMARK(BM_QtSave999);
BENCHMARK(BM_SaveArchive999);
BENCHMARK(BM_FormatArchive999);
BENCHMARK_CAPTURE(BM_LoadHuge, 1GiBLines, "1GiBLines")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WcLines, 1GiBLines, "1GiBLines")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadHuge, 1GiBSparseLine, "1GiBSparseLine")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WcLines, 1GiBSparseLine, "1GiBSparseLine")->Unit(benchmark::kMillisecond);

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A store's time is mostly the disk's, which other programs share: one benchmark after another
// each meets a different load. Here the three writers take turns, save by save, in one folder.
void CompareStoresSideBySide(int rounds)
{
    const QByteArray bytes = FullArchive();
    Folder folder(bytes);
    RecordTable table;
    LoadArchive(table, folder.path);
    const auto rawSynced = [&] {
        const int fd = ::open(folder.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        benchmark::DoNotOptimize(::write(fd, bytes.constData(), std::size_t(bytes.size())));
        fsync(fd);
        ::close(fd);
    };
    const auto save = [&] { benchmark::DoNotOptimize(SaveArchive(table, folder.path)); };
    // The same store through the Qt writer: the table's bytes made as the save makes them.
    const auto qtSave = [&] {
        const std::string formatted = FormatArchive(table);
        QtSave(folder.archive,
               QByteArray::fromRawData(formatted.data(), qsizetype(formatted.size())));
    };
    const std::vector<std::pair<const char *, std::function<void()>>> writers{
        {"SaveArchive999", save}, {"QtSave999", qtSave}, {"RawWrite999Synced", rawSynced}};
    std::vector<std::vector<double>> seconds(writers.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t w = 0; w < writers.size(); ++w) {
            const auto start = std::chrono::steady_clock::now();
            writers[w].second();
            seconds[w].push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::printf("\n%d stores of each, taking turns: medians\n", rounds);
    for (std::size_t w = 0; w < writers.size(); ++w)
        std::printf("%-46s %8.0f us\n", writers[w].first, Median(seconds[w]) * 1e6);
    const auto row = [&](std::size_t subject, std::size_t baseline, double target) {
        const double ratio = Median(seconds[subject]) / Median(seconds[baseline]);
        std::printf("%-46s %8.2fx   target %5.2fx   %s\n",
                    (std::string(writers[subject].first) + " / " + writers[baseline].first).c_str(),
                    ratio, target, ratio <= target ? "met" : "MISSED");
    };
    // No slower than the Qt writer it replaced, which made the same promises.
    row(0, 1, 1.0);
    row(0, 2, 2.0);
    row(1, 2, 2.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && QByteArray(argv[1]).startsWith("--probe-load="))
        return ProbeLoad(QString::fromLocal8Bit(argv[1] + 13));
    CompareWith("BM_LoadArchive/999", "BM_RawRead/999", 2.0);
    CompareWith("BM_LoadArchive/999", "BM_ReadAndWiden/999", 2.0);
    CompareWith("BM_LoadArchive/10MiBLine", "BM_RawRead/10MiBLine", 2.0);
    CompareWith("BM_LoadArchive/10MiBLine", "BM_ReadAndWiden/10MiBLine", 2.0);
    CompareWith("BM_SaveArchive999", "BM_RawWrite/999", 2.0);
    CompareWith("BM_SaveArchive999", "BM_RawWrite/999Synced", 2.0);
    CompareWith("BM_SaveArchive999", "BM_QtSave999", 1.0);
    CompareWith("BM_LoadHuge/1GiBLines", "BM_WcLines/1GiBLines", 2.0);
    CompareWith("BM_LoadHuge/1GiBSparseLine", "BM_WcLines/1GiBSparseLine", 2.0);
    const double example = PeakMebibytes(EXAMPLE_ARCHIVE);
    for (const char *name : {"4GiBSparseLine", "4GiBLines"})
        ReportFigure(std::string("peak memory, load of ") + name + " / example",
                     PeakMebibytes(HugeFile(name)), example, 64.0, "MiB");
    const int status = RunBenchmarksWithRatios(argc, argv);
    CompareStoresSideBySide(300);
    return status;
}
