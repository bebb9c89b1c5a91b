#pragma once

#include "FileReplace.h"
#include "RecordTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char ARCHIVE_FILE_NAME[] = "Scadiario.TXT";

// Where each field stands in a line; the renewal is read to the end of the line.
struct FieldLayout
{
    Column column;
    std::size_t start; // counted from 0
    std::size_t width;
};
inline constexpr FieldLayout FIELD_LAYOUT[COLUMN_COUNT] = {
    {Column::Dates, 0, 10},
    {Column::Descriptions, 10, 35},
    {Column::Notices, 45, 3},
    {Column::Renewals, 48, 12},
};
inline constexpr std::size_t LINE_WIDTH = 60;

// The bytes of the archive as loaded: their number and a 128-bit hash of them, enough to tell
// whether another program has changed the file since.
struct ArchiveFingerprint
{
    std::int64_t size = -1;
    std::uint64_t hash[2] = {0, 0};

    friend bool operator==(const ArchiveFingerprint &, const ArchiveFingerprint &) = default;
};

struct LoadResult
{
    FileError error;                   // none when loaded
    std::ptrdiff_t recordsLeftOut = 0; // records past the table's room, not loaded
    ArchiveFingerprint fingerprint;
};

// What is at the archive's place now: the bytes that were loaded, other bytes, or no regular file
// at all (deleted, or something else in its place, which a save then names).
enum class ArchiveState { Unchanged, Changed, Gone };

// The records of an archive's bytes (every line that is not empty), at most as many as the table
// holds. Returns how many further records the data has.
std::ptrdiff_t ParseArchive(std::string_view bytes, RecordTable &table);
// Records 1 to Count as lines of LINE_WIDTH characters, each ended by CR LF.
std::string FormatArchive(const RecordTable &table);

// Only a regular file, or a link to one, is read; it is read in pieces, in bounded memory.
LoadResult LoadArchive(RecordTable &table, const std::string &path = ARCHIVE_FILE_NAME);
// Whether the file still holds the bytes that were loaded; one that can no longer be read has
// changed.
ArchiveState StateSince(const ArchiveFingerprint &loaded,
                        const std::string &path = ARCHIVE_FILE_NAME);
// Replaces the file as a whole or not at all (ReplaceFileContents): on failure the old file is
// left as it was, with its owner, group and mode. Anything but a regular file in the archive's
// place is never replaced. Where stored is given, it gets the fingerprint of the bytes written,
// which are now the file as the caller knows it.
FileError SaveArchive(const RecordTable &table, const std::string &path = ARCHIVE_FILE_NAME,
                      ArchiveFingerprint *stored = nullptr);

// Makes a new, empty archive, only where there is none: a file that has appeared there meanwhile
// is never replaced.
FileError CreateEmptyArchive(const std::string &path = ARCHIVE_FILE_NAME);
// Whether the archive can still be opened for reading: when it cannot, whether another program has
// changed it cannot be told.
bool ArchiveReadable(const std::string &path = ARCHIVE_FILE_NAME);
