// Any bytes at all, read as an archive: no crash, no sanitizer report, the table's rules kept, and
// storing what was read is a fixed point: load, store, load gives the first load's records with
// each field cut or padded to its width, and storing that again gives the same bytes.
#include "ArchiveFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

RecordTable Loaded(const QByteArray &bytes, qsizetype *leftOut)
{
    RecordTable table;
    table.BeginLoad();
    table.ForgetRecords();
    *leftOut = ParseArchive(bytes, table);
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    qsizetype leftOut = 0;
    const RecordTable first = Loaded(bytes, &leftOut);
    Require(first.Count() >= 0 && first.Count() <= RecordTable::MAX_RECORDS, "Count within 0..999");
    Require(first.Current() == 1, "Current is 1 after loading");
    Require(leftOut == 0 || first.Count() == RecordTable::MAX_RECORDS,
            "records left out of a full table only");

    const QByteArray stored = FormatArchive(first);
    Require(stored.size() == qsizetype(first.Count()) * (LINE_WIDTH + 2),
            "lines of 60 characters and CR LF");

    qsizetype leftOutAgain = 0;
    const RecordTable second = Loaded(stored, &leftOutAgain);
    Require(leftOutAgain == 0 && second.Count() == first.Count(), "the same records again");
    for (qint16 n = 1; n <= first.Count(); ++n) {
        for (const FieldLayout &field : FIELD_LAYOUT) {
            const QString cut =
                first.Field(field.column, n).left(field.width).leftJustified(field.width, ' ');
            Require(second.Field(field.column, n) == cut, "each field cut or padded to its width");
        }
    }
    Require(FormatArchive(second) == stored, "storing again gives the same bytes");
    return 0;
}
