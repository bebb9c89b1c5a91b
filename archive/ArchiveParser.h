#pragma once

#include "RecordTable.h"

#include <QByteArray>

// A loaded text is never longer than this: only the renewal is read to the end of its line, and
// only its first 12 characters are ever stored, so a longer line changes nothing that is kept.
inline constexpr qsizetype MAX_TEXT_LENGTH = 1000;

// Turns an archive's bytes, handed over in pieces of any size, into records of the table. A line
// ends at CR LF, LF or a lone CR; an empty line is skipped. Records past the table's room are only
// counted, and no more than one line's first bytes are ever held, so memory stays bounded whatever
// the size of the file.
class ArchiveParser
{
public:
    explicit ArchiveParser(RecordTable &table) : table(table) {}

    void Feed(const char *data, qsizetype size);
    // Ends the data; returns how many records did not fit in the table.
    qsizetype Finish();

private:
    void EndLine();
    void Count(const char *from, const char *end);

    RecordTable &table;
    QByteArray line;     // the first bytes of the line being read
    bool inLine = false; // the last byte fed was part of a line
    qsizetype leftOut = 0;
};
