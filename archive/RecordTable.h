#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The four fields of a record, in the order they stand in a line of the archive.
enum class Column { Dates, Descriptions, Notices, Renewals };

inline constexpr int COLUMN_COUNT = 4;

// Every record of the archive, how many there are and which one is on show.
// Records live in slots 1 to Count(); slot 0 never holds a record from the file.
// No operation ever clears a slot: a slot that falls out of use keeps its last texts.
class RecordTable
{
public:
    static constexpr std::int16_t SLOT_COUNT = 1000;
    static constexpr std::int16_t MAX_RECORDS = SLOT_COUNT - 1;

    std::int16_t Current() const { return current; }
    std::int16_t Count() const { return count; }
    const std::u16string &Field(Column column, std::int16_t slot) const;

    // Loading: Current becomes 1 before the file is opened, Count 0 once it is open.
    void BeginLoad() { current = 1; }
    void ForgetRecords() { count = 0; }
    // False, changing nothing, when the table already holds MAX_RECORDS.
    bool AddLoadedRecord(std::u16string date, std::u16string description, std::u16string notice,
                         std::u16string renewal);
    // The same, with fill(column, text) writing each text over the one its slot holds, so that a
    // table loaded again reuses the room its texts already have instead of allocating anew.
    template <typename Fill> bool AddLoadedRecordInPlace(Fill &&fill)
    {
        if (count >= MAX_RECORDS)
            return false;
        ++count;
        for (int c = 0; c < COLUMN_COUNT; ++c)
            fill(static_cast<Column>(c), columns[c][count]);
        return true;
    }

    void StoreField(Column column, std::u16string_view text);
    void MovePrevious();
    void MoveNext();
    // False, changing nothing, when the table is full.
    bool AppendRecord();
    // False, changing nothing, when there is no record.
    bool RemoveCurrent();

private:
    std::u16string &slot(Column column, std::int16_t slot);

    std::int16_t current = 0;
    std::array<std::array<std::u16string, SLOT_COUNT>, COLUMN_COUNT> columns;
    std::int16_t count = 0;
};
