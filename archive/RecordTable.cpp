/*
 * Keeps count and current in step: count is the last slot in use, and current stays within 1 to
 * count, or falls to 0 when the last record goes. Adding or appending moves only these numbers,
 * while removal also copies texts down.
 */
#include "RecordTable.h"

#include <cassert>
#include <utility>

const std::u16string &RecordTable::Field(Column column, std::int16_t slot) const
{
    // Slot 0 passes, since Current is 0 once the only record has been removed and the window still
    // asks for its texts.
    assert(slot >= 0 && slot < SLOT_COUNT);
    return columns[static_cast<int>(column)][slot];
}

std::u16string &RecordTable::slot(Column column, std::int16_t slot)
{
    assert(slot >= 0 && slot < SLOT_COUNT);
    return columns[static_cast<int>(column)][slot];
}

bool RecordTable::AddLoadedRecord(std::u16string date, std::u16string description,
                                  std::u16string notice, std::u16string renewal)
{
    if (count >= MAX_RECORDS)
        return false;
    // Counted first, so that the first record loaded goes into slot 1.
    ++count;
    slot(Column::Dates, count) = std::move(date);
    slot(Column::Descriptions, count) = std::move(description);
    slot(Column::Notices, count) = std::move(notice);
    slot(Column::Renewals, count) = std::move(renewal);
    return true;
}

void RecordTable::StoreField(Column column, std::u16string_view text)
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
    const std::int16_t last = count - 1;
    // With 3 records and record 2 removed, last is 2 and slot 3 is copied over slot 2. With record
    // 3 removed nothing is copied, and current falls back to 2.
    for (std::int16_t i = current; i <= last; ++i) {
        for (auto &column : columns)
            column[i] = column[i + 1];
    }
    --count;
    if (current > count)
        current = count;
    return true;
}
