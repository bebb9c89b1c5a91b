#pragma once

#include "Fields.h"
#include "RecordTable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A record of the archive read as a deadline. The texts are the record's own without the padding
// the file gives them, as written: views of the table's fields, so the table must outlive the
// reminders. Printed, they go through AppendPrintable.
struct Reminder
{
    std::int16_t record = 0;
    Date date;
    int notice = 0;
    Renewal renewal;
    std::u16string_view dateText, description, noticeText, renewalText;
};

// A record that is no reminder, or whose renewal is not understood (it is then still a reminder,
// one that does not repeat). The texts are views of the table's fields, as for Reminder.
struct RecordProblem
{
    std::int16_t record = 0;
    std::u16string_view date, description, notice, renewal;
    const char *reason; // UTF-8
};

struct Interpretation
{
    std::vector<Reminder> reminders;
    std::vector<RecordProblem> problems;
};

// Records 1 to Count, in order. Records whose four fields are blank are left out silently. The
// result refers to the table's texts: the table must stay as it is while the result is used.
Interpretation InterpretRecords(const RecordTable &table);

// One line for the user, in UTF-8: the record's number, its texts and the reason, in Italian.
std::string DescribeProblem(const RecordProblem &problem);
