// Any bytes at all, read as an archive: no crash, no sanitizer report, the table's rules kept, and
// - every line that is not empty is a record, in order, with its fields at their places, and no
//   text longer than the bound; the records past the table's room are counted;
// - the bytes handed over in pieces split anywhere give the same records as in one piece;
// - storing what was read is a fixed point: load, store, load gives the first load's records with
//   each field cut or padded to its width, and storing that again gives the same bytes.
#include "ArchiveFile.h"
#include "ArchiveParser.h"
#include "CodePage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// The tables live as long as the process: each run loads into them again, as the programs do.
RecordTable &Emptied(RecordTable &table)
{
    table.BeginLoad();
    table.ForgetRecords();
    return table;
}

// The lines that are not empty, found the plainest way: split at every CR and every LF.
std::vector<std::string_view> LinesOf(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == '\r' || bytes[i] == '\n') {
            if (i > start)
                lines.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

std::u16string Expected(std::string_view line, std::size_t start, std::size_t width)
{
    const std::string_view part = start < line.size() ? line.substr(start, width) : "";
    return CodePage::Decode(part.data(), part.size());
}

bool SameRecords(const RecordTable &a, const RecordTable &b)
{
    if (a.Count() != b.Count())
        return false;
    for (std::int16_t n = 1; n <= a.Count(); ++n)
        for (const FieldLayout &field : FIELD_LAYOUT)
            if (a.Field(field.column, n) != b.Field(field.column, n))
                return false;
    return true;
}

// A field as storing it makes it: its first width characters, padded with spaces.
std::u16string Cut(const std::u16string &text, std::size_t width)
{
    std::u16string cut = text.substr(0, width);
    cut.resize(width, u' ');
    return cut;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static RecordTable *const tables = new RecordTable[3];
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    RecordTable &first = Emptied(tables[0]);
    const std::ptrdiff_t leftOut = ParseArchive(bytes, first);
    Require(first.Count() >= 0 && first.Count() <= RecordTable::MAX_RECORDS, "Count within 0..999");
    Require(first.Current() == 1, "Current is 1 after loading");
    Require(leftOut == 0 || first.Count() == RecordTable::MAX_RECORDS,
            "records left out of a full table only");

    const std::vector<std::string_view> lines = LinesOf(bytes);
    Require(std::size_t(first.Count() + leftOut) == lines.size(),
            "every line that is not empty is a record");
    for (std::int16_t n = 1; n <= first.Count(); ++n) {
        const std::string_view line = lines[std::size_t(n - 1)];
        Require(!first.Field(Column::Dates, n).empty(), "no empty line loaded");
        Require(first.Field(Column::Renewals, n).size() <= MAX_TEXT_LENGTH,
                "no text over the bound");
        for (const FieldLayout &field : FIELD_LAYOUT) {
            const std::size_t width =
                field.column == Column::Renewals ? MAX_TEXT_LENGTH : field.width;
            Require(first.Field(field.column, n) == Expected(line, field.start, width),
                    "each field from its place in its line");
        }
    }

    // The same bytes in pieces whose sizes the bytes themselves choose.
    RecordTable &pieces = Emptied(tables[1]);
    ArchiveParser parser(pieces);
    for (std::size_t at = 0, step = 1; at < bytes.size(); at += step) {
        step = 1 + (uint8_t(bytes[at]) * 7 + at) % 97;
        parser.Feed(bytes.data() + at, std::min(step, bytes.size() - at));
    }
    Require(parser.Finish() == leftOut && SameRecords(pieces, first),
            "pieces give the same records as the whole");

    const std::string stored = FormatArchive(first);
    Require(stored.size() == std::size_t(first.Count()) * (LINE_WIDTH + 2),
            "lines of 60 characters and CR LF");

    RecordTable &second = Emptied(tables[2]);
    const std::ptrdiff_t leftOutAgain = ParseArchive(stored, second);
    Require(leftOutAgain == 0 && second.Count() == first.Count(), "the same records again");
    for (std::int16_t n = 1; n <= first.Count(); ++n) {
        for (const FieldLayout &field : FIELD_LAYOUT) {
            Require(second.Field(field.column, n) == Cut(first.Field(field.column, n), field.width),
                    "each field cut or padded to its width");
        }
    }
    Require(FormatArchive(second) == stored, "storing again gives the same bytes");
    return 0;
}
