#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// The four fields of a record, in the order they stand in a line of the archive.
enum class Column { Dates, Descriptions, Notices, Renewals };

inline constexpr int COLUMN_COUNT = 4;

// Every record of the archive, how many there are and which one is on show.
// Records live in slots 1 to Count(); slot 0 never holds a record from the file.
// No operation ever clears a slot: a slot that falls out of use keeps its last texts.
class RecordTable
{
public:
    static constexpr qint16 SLOT_COUNT = 1000;
    static constexpr qint16 MAX_RECORDS = SLOT_COUNT - 1;

    qint16 Current() const { return current; }
    qint16 Count() const { return count; }
    const QString &Field(Column column, qint16 slot) const;

    // Loading: Current becomes 1 before the file is opened, Count 0 once it is open.
    void BeginLoad() { current = 1; }
    void ForgetRecords() { count = 0; }
    // False, changing nothing, when the table already holds MAX_RECORDS.
    bool AddLoadedRecord(QString date, QString description, QString notice, QString renewal);

    void StoreField(Column column, const QString &text);
    void MovePrevious();
    void MoveNext();
    // False, changing nothing, when the table is full.
    bool AppendRecord();
    // False, changing nothing, when there is no record.
    bool RemoveCurrent();

private:
    QString &slot(Column column, qint16 slot);

    qint16 current = 0;
    std::array<std::array<QString, SLOT_COUNT>, COLUMN_COUNT> columns;
    qint16 count = 0;
};
