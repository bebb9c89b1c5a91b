#pragma once

#include "Occurrences.h"
#include "Reminders.h"

#include <QList>
#include <QString>

struct DueItem
{
    const Reminder *reminder;
    Day occurrence; // the deadline, not the day its notice starts
};

// The reminders with an occurrence due on some day from today to today + horizon, each once, by its
// earliest such occurrence, sorted by deadline and then by record. An occurrence O with notice N
// is due on every day from O+N to O when N <= 0, and on O+N when N > 0.
QList<DueItem> DueList(const QList<Reminder> &reminders, Day today, int horizon);

// "15/01/2027  Bollo auto Panda  tra 5 giorni (rinnovo: 1 anno)", without a line end.
void AppendDueLine(QString &out, const DueItem &item, Day today);
QString DueLine(const DueItem &item, Day today);
// Where the deadline stands from today: "tra 5 giorni", "domani", "oggi", "ieri", "da 3 giorni".
QString WhenFromToday(Day deadline, Day today);
void AppendWhen(QString &out, Day deadline, Day today);
