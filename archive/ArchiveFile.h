#pragma once

#include "RecordTable.h"

#include <QByteArray>
#include <QString>

inline constexpr char ARCHIVE_FILE_NAME[] = "Scadiario.TXT";

// Where each field stands in a line; the renewal is read to the end of the line.
struct FieldLayout
{
    Column column;
    qsizetype start; // counted from 0
    qsizetype width;
};
inline constexpr FieldLayout FIELD_LAYOUT[COLUMN_COUNT] = {
    {Column::Dates, 0, 10},
    {Column::Descriptions, 10, 35},
    {Column::Notices, 45, 3},
    {Column::Renewals, 48, 12},
};
inline constexpr qsizetype LINE_WIDTH = 60;

enum class LoadError {
    None,
    NotFound,
    IsFolder,
    NotRegularFile,
    FolderGone,
    AccessDenied,
    ReadFailed
};
enum class SaveError { None, CannotCreate, NotRegularFile, FolderGone, DiskFull, WriteFailed };
// What stands in the archive's place when it is not a regular file (nor a folder).
enum class FileKind { Regular, Fifo, CharacterDevice, BlockDevice, Socket, Other };

// The bytes of the archive as loaded: their number and a 128-bit hash of them, enough to tell
// whether another program has changed the file since.
struct ArchiveFingerprint
{
    qint64 size = -1;
    quint64 hash[2] = {0, 0};

    friend bool operator==(const ArchiveFingerprint &, const ArchiveFingerprint &) = default;
};

struct LoadResult
{
    LoadError error = LoadError::None;
    QString detail;               // the system's own words, when there are any
    qsizetype recordsLeftOut = 0; // records past the table's room, not loaded
    FileKind kind = FileKind::Regular;
    ArchiveFingerprint fingerprint;
};

struct SaveResult
{
    SaveError error = SaveError::None;
    QString detail;
    FileKind kind = FileKind::Regular;
};

// What is at the archive's place now: the bytes that were loaded, other bytes, or no regular file
// at all (deleted, or something else in its place, which a save then names).
enum class ArchiveState { Unchanged, Changed, Gone };

// The records of an archive's bytes (every line that is not empty), at most as many as the table
// holds. Returns how many further records the data has.
qsizetype ParseArchive(const QByteArray &bytes, RecordTable &table);
// Records 1 to Count as lines of LINE_WIDTH characters, each ended by CR LF.
QByteArray FormatArchive(const RecordTable &table);

// Only a regular file, or a link to one, is read; it is read in pieces, in bounded memory.
LoadResult LoadArchive(RecordTable &table, const QString &path = ARCHIVE_FILE_NAME);
// Whether the file still holds the bytes that were loaded; one that can no longer be read has
// changed.
ArchiveState StateSince(const ArchiveFingerprint &loaded, const QString &path = ARCHIVE_FILE_NAME);
// Replaces the file as a whole or not at all: on failure the old file is left as it was. The new
// file keeps the old one's owner, group and mode, and it and its folder are flushed to the disk
// before the save reports success. Where the folder takes no new file, or the new file cannot be
// given the old one's owner, the archive is written in place; there a full disk still fails
// before any old byte is touched, but an I/O error or a power cut midway can leave old and new
// bytes mixed. Anything but a regular file in the archive's place is never replaced.
SaveResult SaveArchive(const RecordTable &table, const QString &path = ARCHIVE_FILE_NAME);
