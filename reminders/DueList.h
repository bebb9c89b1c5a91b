#pragma once

#include "Occurrences.h"
#include "Reminders.h"

#include <string>
#include <vector>

struct DueItem
{
    const Reminder *reminder;
    Day occurrence; // the deadline, not the day its notice starts
};

// The reminders with an occurrence due on some day from today to today + horizon, each once, by its
// earliest such occurrence, sorted by deadline and then by record. An occurrence O with notice N
// is due on every day from O+N to O when N <= 0, and on O+N when N > 0. A deadline past
// 31/12/9999 is never listed: its date cannot be written.
std::vector<DueItem> DueList(const std::vector<Reminder> &reminders, Day today, int horizon);

// "15/01/2027  Bollo auto Panda  tra 5 giorni (rinnovo: 1 anno)", in UTF-8, without a line end.
void AppendDueLine(std::string &out, const DueItem &item, Day today);
std::string DueLine(const DueItem &item, Day today);
// The due list as the program prints it: one line per item, each ended by a line feed.
std::string DueListText(const std::vector<DueItem> &due, Day today);
// Where the deadline stands from today: "tra 5 giorni", "domani", "oggi", "ieri", "da 3 giorni".
std::string WhenFromToday(Day deadline, Day today);
void AppendWhen(std::string &out, Day deadline, Day today);
