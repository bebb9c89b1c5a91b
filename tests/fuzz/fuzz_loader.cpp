// Any bytes at all, read as an archive: no crash, no sanitizer report, the table's rules kept, and
// - every line that is not empty is a record, in order, with its fields at their places, and no
//   text longer than the bound; the records past the table's room are counted;
// - the bytes handed over in pieces split anywhere give the same records as in one piece;
// - storing what was read is a fixed point: load, store, load gives the first load's records with
//   each field cut or padded to its width, and storing that again gives the same bytes.
#include "ArchiveFile.h"
#include "ArchiveParser.h"
#include "CodePage.h"

#include <QList>

#include <algorithm>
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

RecordTable Empty()
{
    RecordTable table;
    table.BeginLoad();
    table.ForgetRecords();
    return table;
}

RecordTable Loaded(const QByteArray &bytes, qsizetype *leftOut)
{
    RecordTable table = Empty();
    *leftOut = ParseArchive(bytes, table);
    return table;
}

// The lines that are not empty, found the plainest way: split at every CR and every LF.
QList<QByteArray> LinesOf(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    QByteArray line;
    for (const char c : bytes) {
        if (c != '\r' && c != '\n') {
            line += c;
        } else if (!line.isEmpty()) {
            lines << line;
            line.clear();
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

QString Expected(const QByteArray &line, qsizetype start, qsizetype width)
{
    const QByteArray part = line.mid(start, width);
    return CodePage::Decode(part.constData(), part.size());
}

bool SameRecords(const RecordTable &a, const RecordTable &b)
{
    if (a.Count() != b.Count())
        return false;
    for (qint16 n = 1; n <= a.Count(); ++n)
        for (const FieldLayout &field : FIELD_LAYOUT)
            if (a.Field(field.column, n) != b.Field(field.column, n))
                return false;
    return true;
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

    const QList<QByteArray> lines = LinesOf(bytes);
    Require(first.Count() + leftOut == lines.size(), "every line that is not empty is a record");
    for (qint16 n = 1; n <= first.Count(); ++n) {
        const QByteArray &line = lines[n - 1];
        Require(!first.Field(Column::Dates, n).isEmpty(), "no empty line loaded");
        Require(first.Field(Column::Renewals, n).size() <= MAX_TEXT_LENGTH,
                "no text over the bound");
        for (const FieldLayout &field : FIELD_LAYOUT) {
            const qsizetype width =
                field.column == Column::Renewals ? MAX_TEXT_LENGTH : field.width;
            Require(first.Field(field.column, n) == Expected(line, field.start, width),
                    "each field from its place in its line");
        }
    }

    // The same bytes in pieces whose sizes the bytes themselves choose.
    RecordTable pieces = Empty();
    ArchiveParser parser(pieces);
    for (qsizetype at = 0, step = 1; at < bytes.size(); at += step) {
        step = 1 + (uint8_t(bytes[at]) * 7 + at) % 97;
        parser.Feed(bytes.constData() + at, std::min(step, bytes.size() - at));
    }
    Require(parser.Finish() == leftOut && SameRecords(pieces, first),
            "pieces give the same records as the whole");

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
