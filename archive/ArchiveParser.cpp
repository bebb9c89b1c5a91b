#include "ArchiveParser.h"

#include "ArchiveFile.h"
#include "CodePage.h"

#include <algorithm>
#include <cstring>

namespace {

static_assert(FIELD_LAYOUT[0].column == Column::Dates &&
                  FIELD_LAYOUT[1].column == Column::Descriptions &&
                  FIELD_LAYOUT[2].column == Column::Notices &&
                  FIELD_LAYOUT[3].column == Column::Renewals,
              "the fields in the order of their columns");

constexpr std::size_t RENEWAL_START = FIELD_LAYOUT[3].start;
constexpr std::size_t MAX_LINE_BYTES = RENEWAL_START + MAX_TEXT_LENGTH;

bool IsLineEnd(unsigned char c)
{
    return c == '\r' || c == '\n';
}

std::ptrdiff_t Find(const char *from, const char *end, char c)
{
    const void *found = std::memchr(from, c, std::size_t(end - from));
    return (found ? static_cast<const char *>(found) : end) - from;
}

void DecodeField(std::u16string &text, const std::string &line, const FieldLayout &field)
{
    if (field.start >= line.size()) {
        text.clear();
        return;
    }
    const std::size_t available = line.size() - field.start;
    // Only the renewal is read to the end of its line.
    const bool toLineEnd = field.column == Column::Renewals;
    CodePage::DecodeInto(text, line.data() + field.start,
                         toLineEnd ? available : std::min(available, field.width));
}

} // namespace

void ArchiveParser::Feed(const char *data, std::size_t size)
{
    const char *pos = data;
    const char *const end = data + size;
    // The next CR and the next LF are each searched for once and kept, so that data with one kind
    // of line end is not searched to its end for every line.
    std::ptrdiff_t nextCr = -1, nextLf = -1;
    while (pos < end) {
        if (table.Count() >= RecordTable::MAX_RECORDS && !inLine)
            return Count(pos, end);
        const std::ptrdiff_t at = pos - data;
        if (nextCr < at)
            nextCr = at + Find(pos, end, '\r');
        if (nextLf < at)
            nextLf = at + Find(pos, end, '\n');
        const char *const stop = data + std::min(nextCr, nextLf);
        if (stop > pos) {
            inLine = true;
            const std::size_t room = MAX_LINE_BYTES - line.size();
            line.append(pos, std::min(room, std::size_t(stop - pos)));
        }
        if (stop == end)
            return;
        EndLine();
        pos = stop + 1;
    }
}

std::ptrdiff_t ArchiveParser::Finish()
{
    EndLine();
    return leftOut;
}

void ArchiveParser::EndLine()
{
    if (!inLine)
        return;
    inLine = false;
    if (table.Count() < RecordTable::MAX_RECORDS) {
        table.AddLoadedRecordInPlace([this](Column column, std::u16string &text) {
            DecodeField(text, line, FIELD_LAYOUT[static_cast<int>(column)]);
        });
    } else {
        ++leftOut;
    }
    line.clear();
}

// Once the table is full, a record is only counted: each line end that closes a line that is not
// empty. The bytes go in blocks of a fixed length, without branches, so that the compiler can
// work through many of them at a time.
void ArchiveParser::Count(const char *from, const char *end)
{
    const auto *p = reinterpret_cast<const unsigned char *>(from);
    const std::ptrdiff_t size = end - from;
    const auto closes = [p](std::ptrdiff_t i) {
        return static_cast<unsigned char>(int(!IsLineEnd(p[i - 1])) & int(IsLineEnd(p[i])));
    };
    std::ptrdiff_t closed = inLine && IsLineEnd(p[0]);
    std::ptrdiff_t i = 1;
    constexpr int BLOCK = 64;
    for (; i + BLOCK <= size; i += BLOCK) {
        unsigned char inBlock = 0;
        for (int j = 0; j < BLOCK; ++j)
            inBlock += closes(i + j);
        closed += inBlock;
    }
    for (; i < size; ++i)
        closed += closes(i);
    leftOut += closed;
    inLine = !IsLineEnd(p[size - 1]);
}
