// The archive's load and save against reading and writing the same bytes with QFile.
#include "ArchiveFile.h"
#include "Ratios.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

QByteArray FullArchive()
{
    RecordTable table;
    table.BeginLoad();
    table.ForgetRecords();
    for (int n = 1; n <= RecordTable::MAX_RECORDS; ++n)
        table.AddLoadedRecord("01/01/2027", QString("Scadenza numero %1").arg(n), "-5", "1 anno");
    return FormatArchive(table);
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

    explicit Folder(const QByteArray &bytes)
    {
        QFile file(archive);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
};

void BM_RawRead(benchmark::State &state, const QByteArray &bytes)
{
    Folder folder(bytes);
    for (auto _ : state) {
        QFile file(folder.archive);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_LoadArchive(benchmark::State &state, const QByteArray &bytes)
{
    Folder folder(bytes);
    RecordTable table;
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadArchive(table, folder.archive));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The least any loader holding QStrings must do: read the bytes and widen each field into a
// QString of its own, in a table that lets go of the previous load's texts.
void BM_ReadAndWiden(benchmark::State &state, const QByteArray &bytes)
{
    Folder folder(bytes);
    std::vector<QString> fields(size_t(COLUMN_COUNT) * RecordTable::SLOT_COUNT);
    for (auto _ : state) {
        QFile file(folder.archive);
        file.open(QIODevice::ReadOnly);
        const QByteArray read = file.readAll();
        const char *line = read.constData(), *const end = line + read.size();
        for (size_t slot = 0; line < end && slot < fields.size(); slot += COLUMN_COUNT) {
            const void *lf = std::memchr(line, '\n', size_t(end - line));
            const char *next = lf ? static_cast<const char *>(lf) + 1 : end;
            const qsizetype size =
                (lf ? next - 1 : end) - line - (lf && next - line > 1 && next[-2] == '\r');
            size_t f = slot;
            for (const FieldLayout &field : FIELD_LAYOUT) {
                const qsizetype available = std::max<qsizetype>(0, size - field.start);
                const qsizetype width =
                    field.column == Column::Renewals ? available : std::min(available, field.width);
                fields[f++] = width ? QString::fromLatin1(line + field.start, width) : QString();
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
        QFile file(folder.archive);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        if (synced && file.flush())
            fsync(file.handle());
    }
}

void BM_SaveArchive999(benchmark::State &state)
{
    Folder folder(FullArchive());
    RecordTable table;
    LoadArchive(table, folder.archive);
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveArchive(table, folder.archive));
}

// The part of a save that is not I/O: turning the table into the file's bytes.
void BM_FormatArchive999(benchmark::State &state)
{
    RecordTable table;
    ParseArchive(FullArchive(), table);
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatArchive(table));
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
BENCHMARK(BM_SaveArchive999);
BENCHMARK(BM_FormatArchive999);

int main(int argc, char **argv)
{
    CompareWith("BM_LoadArchive/999", "BM_RawRead/999", 2.0);
    CompareWith("BM_LoadArchive/999", "BM_ReadAndWiden/999", 2.0);
    CompareWith("BM_LoadArchive/10MiBLine", "BM_RawRead/10MiBLine", 2.0);
    CompareWith("BM_LoadArchive/10MiBLine", "BM_ReadAndWiden/10MiBLine", 2.0);
    CompareWith("BM_SaveArchive999", "BM_RawWrite/999", 2.0);
    CompareWith("BM_SaveArchive999", "BM_RawWrite/999Synced", 2.0);
    return RunBenchmarksWithRatios(argc, argv);
}
