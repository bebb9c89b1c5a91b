// Any bytes at all, read as an archive: no crash, no sanitizer report, the table's rules kept, and
// - every line that is not empty is a record, in order, with its fields at their places, and no
//   text longer than the bound; the records past the table's room are counted;
// - the bytes handed over in pieces give the same records as in one piece, wherever the cuts fall
//   (the bytes choose them, so that over many runs they fall anywhere);
// - storing what was read is a fixed point: load, store, load gives the first load's records with
//   each field cut or padded to its width, and storing that again gives the same bytes.
#include "ArchiveFile.h"
#include "ArchiveParser.h"
#include "CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// As the programs do before each load; a table loaded again keeps its earlier texts in its slots.
RecordTable &Emptied(RecordTable &table)
{
    table.BeginLoad();
    table.ForgetRecords();
    return table;
}

// The tables live as long as the process: each run loads into them again, as the programs do, in
// the room their texts already have. Every slot is first given room for its field's width, so that
// a run mostly frees all it allocates, and libFuzzer looks for leaks (which takes as long as many
// runs) only after a run that does not: one that gives a slot a longer renewal than before. Room
// for the longest renewal in every slot would spread the texts over megabytes, which costs more.
RecordTable *MadeRoomy(RecordTable *table)
{
    while (table->AddLoadedRecordInPlace([](Column column, std::u16string &text) {
        text.reserve(FIELD_LAYOUT[static_cast<int>(column)].width);
    })) {
    }
    return table;
}

// The lines that are not empty, found the plainest way: split at every CR and every LF.
std::vector<std::string_view> LinesOf(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    lines.reserve(bytes.size() / 2 + 1); // a line and its end take two bytes at least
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

// Texts compared unit by unit in a plain loop: the character traits' comparison and memcmp's
// interceptor cost more than the short fields themselves.
bool Same(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    char16_t differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differ |= a[i] ^ b[i];
    return differ == 0;
}

// Every byte is one character: a field is its part of the line's characters.
std::u16string_view Expected(std::u16string_view line, std::size_t start, std::size_t width)
{
    return start < line.size() ? line.substr(start, width) : std::u16string_view();
}

bool SameRecords(const RecordTable &a, const RecordTable &b)
{
    if (a.Count() != b.Count())
        return false;
    for (std::int16_t n = 1; n <= a.Count(); ++n)
        for (const FieldLayout &field : FIELD_LAYOUT)
            if (!Same(a.Field(field.column, n), b.Field(field.column, n)))
                return false;
    return true;
}

// Whether stored is the field as storing it makes it: its first width characters, padded with
// spaces.
bool IsCut(std::u16string_view stored, std::u16string_view text, std::size_t width)
{
    static const std::u16string spaces(MAX_TEXT_LENGTH, u' ');
    const std::u16string_view kept = text.substr(0, width);
    return stored.size() == width && Same(stored.substr(0, kept.size()), kept) &&
           Same(stored.substr(kept.size()),
                std::u16string_view(spaces).substr(0, width - kept.size()));
}

// The places where the bytes are cut into pieces, which the bytes themselves choose: a few, so
// that over many runs a cut falls anywhere, between a CR and its LF and inside a long line too.
std::array<std::size_t, 9> CutsOf(std::string_view bytes)
{
    std::array<std::size_t, 9> cuts{};
    if (bytes.empty())
        return cuts;
    std::size_t seed = bytes.size();
    for (std::size_t i = 0; i < 8; ++i) {
        seed = seed * 31 + uint8_t(bytes[seed % bytes.size()]);
        cuts[i] = seed % bytes.size();
    }
    const std::size_t cr = bytes.find('\r');
    cuts[8] = cr == std::string_view::npos ? 0 : cr + 1;
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    static RecordTable *const tables[] = {MadeRoomy(new RecordTable), MadeRoomy(new RecordTable),
                                          MadeRoomy(new RecordTable)};
    RecordTable &first = Emptied(*tables[0]);
    const std::ptrdiff_t leftOut = ParseArchive(bytes, first);
    Require(first.Count() >= 0 && first.Count() <= RecordTable::MAX_RECORDS, "Count within 0..999");
    Require(first.Current() == 1, "Current is 1 after loading");
    Require(leftOut == 0 || first.Count() == RecordTable::MAX_RECORDS,
            "records left out of a full table only");

    const std::vector<std::string_view> lines = LinesOf(bytes);
    Require(std::size_t(first.Count() + leftOut) == lines.size(),
            "every line that is not empty is a record");
    for (std::int16_t n = 1; n <= first.Count(); ++n) {
        // No field reaches past the renewal's bound.
        const std::string_view bytesOfLine =
            lines[std::size_t(n - 1)].substr(0, FIELD_LAYOUT[3].start + MAX_TEXT_LENGTH);
        static std::u16string line;
        CodePage::DecodeInto(line, bytesOfLine.data(), bytesOfLine.size());
        Require(!first.Field(Column::Dates, n).empty(), "no empty line loaded");
        Require(first.Field(Column::Renewals, n).size() <= MAX_TEXT_LENGTH,
                "no text over the bound");
        for (const FieldLayout &field : FIELD_LAYOUT) {
            const std::size_t width =
                field.column == Column::Renewals ? MAX_TEXT_LENGTH : field.width;
            Require(Same(first.Field(field.column, n), Expected(line, field.start, width)),
                    "each field from its place in its line");
        }
    }

    // The same bytes in pieces, one of them empty where two cuts meet.
    RecordTable &pieces = Emptied(*tables[1]);
    ArchiveParser parser(pieces);
    std::size_t at = 0;
    for (const std::size_t cut : CutsOf(bytes)) {
        parser.Feed(bytes.data() + at, cut - at);
        at = cut;
    }
    parser.Feed(bytes.data() + at, bytes.size() - at);
    Require(parser.Finish() == leftOut && SameRecords(pieces, first),
            "pieces give the same records as the whole");

    const std::string stored = FormatArchive(first);
    Require(stored.size() == std::size_t(first.Count()) * (LINE_WIDTH + 2),
            "lines of 60 characters and CR LF");

    RecordTable &second = Emptied(*tables[2]);
    const std::ptrdiff_t leftOutAgain = ParseArchive(stored, second);
    Require(leftOutAgain == 0 && second.Count() == first.Count(), "the same records again");
    for (std::int16_t n = 1; n <= first.Count(); ++n) {
        for (const FieldLayout &field : FIELD_LAYOUT) {
            Require(IsCut(second.Field(field.column, n), first.Field(field.column, n), field.width),
                    "each field cut or padded to its width");
        }
    }
    Require(FormatArchive(second) == stored, "storing again gives the same bytes");
    return 0;
}
