#include "RecordTable.h"

#include <utility>

const QString &RecordTable::Field(Column column, qint16 slot) const
{
    Q_ASSERT(slot >= 0 && slot < SLOT_COUNT);
    return columns[static_cast<int>(column)][slot];
}

QString &RecordTable::slot(Column column, qint16 slot)
{
    Q_ASSERT(slot >= 0 && slot < SLOT_COUNT);
    return columns[static_cast<int>(column)][slot];
}

bool RecordTable::AddLoadedRecord(QString date, QString description, QString notice,
                                  QString renewal)
{
    if (count >= MAX_RECORDS)
        return false;
    ++count;
    slot(Column::Dates, count) = std::move(date);
    slot(Column::Descriptions, count) = std::move(description);
    slot(Column::Notices, count) = std::move(notice);
    slot(Column::Renewals, count) = std::move(renewal);
    return true;
}

void RecordTable::StoreField(Column column, const QString &text)
{
    slot(column, current) = text;
}

void RecordTable::MovePrevious()
{
    if (current > 1)
        --current;
}

void RecordTable::MoveNext()
{
    if (current < count)
        ++current;
}

bool RecordTable::AppendRecord()
{
    if (count >= MAX_RECORDS)
        return false;
    current = ++count;
    return true;
}

bool RecordTable::RemoveCurrent()
{
    if (count < 1)
        return false;
    const qint16 last = count - 1;
    for (qint16 i = current; i <= last; ++i) {
        for (auto &column : columns)
            column[i] = column[i + 1];
    }
    --count;
    if (current > count)
        current = count;
    return true;
}
