#pragma once

#include "Fields.h"
#include "RecordTable.h"

#include <QList>
#include <QString>

// A record of the archive read as a deadline. The texts are the record's own, without the
// padding the file gives them.
struct Reminder
{
    qint16 record = 0;
    Date date;
    int notice = 0;
    Renewal renewal;
    QString dateText, description, noticeText, renewalText;
};

// A record that is no reminder, or whose renewal is not understood (it is then still a reminder,
// one that does not repeat).
struct RecordProblem
{
    qint16 record = 0;
    QString date, description, notice, renewal;
    QString reason;
};

struct Interpretation
{
    QList<Reminder> reminders;
    QList<RecordProblem> problems;
};

// Records 1 to Count, in order. Records whose four fields are blank are left out silently.
Interpretation InterpretRecords(const RecordTable &table);

// One line for the user: the record's number, its texts and the reason, in Italian.
QString DescribeProblem(const RecordProblem &problem);
