#pragma once

#include "RecordTable.h"

#include <cstddef>
#include <string>

// A loaded text is never longer than this: only the renewal is read to the end of its line, and
// only its first 12 characters are ever stored, so a longer line changes nothing that is kept.
inline constexpr std::size_t MAX_TEXT_LENGTH = 1000;

// Turns an archive's bytes, handed over in pieces of any size, into records of the table. A line
// ends at CR LF, LF or a lone CR; an empty line is skipped. Records past the table's room are only
// counted, and no more than one line's first bytes are ever held, so memory stays bounded whatever
// the size of the file.
class ArchiveParser
{
public:
    explicit ArchiveParser(RecordTable &table) : table(table) {}

    void Feed(const char *data, std::size_t size);
    // Ends the data; returns how many records did not fit in the table.
    std::ptrdiff_t Finish();

private:
    void EndLine();
    void Count(const char *from, const char *end);

    RecordTable &table;
    std::string line;    // the first bytes of the line being read
    bool inLine = false; // the last byte fed was part of a line
    std::ptrdiff_t leftOut = 0;
};
