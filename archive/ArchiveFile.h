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

enum class LoadError { None, NotFound, IsFolder, AccessDenied, ReadFailed };
enum class SaveError { None, CannotCreate, DiskFull, WriteFailed };

struct LoadResult
{
    LoadError error = LoadError::None;
    QString detail;               // the system's own words, when there are any
    qsizetype recordsLeftOut = 0; // records past the table's room, not loaded
};

struct SaveResult
{
    SaveError error = SaveError::None;
    QString detail;
};

// The records of an archive's bytes: up to the end of the data, at most as many as the table
// holds. Returns how many further records the data has.
qsizetype ParseArchive(const QByteArray &bytes, RecordTable &table);
// Records 1 to Count as lines of LINE_WIDTH characters, each ended by CR LF.
QByteArray FormatArchive(const RecordTable &table);

LoadResult LoadArchive(RecordTable &table, const QString &path = ARCHIVE_FILE_NAME);
// Replaces the file as a whole or not at all: on failure the old file is left as it was. In a folder
// that takes no temporary file the archive is written in place; there a full disk still fails
// before any old byte is touched, but an I/O error midway can leave old and new bytes mixed.
SaveResult SaveArchive(const RecordTable &table, const QString &path = ARCHIVE_FILE_NAME);
