#pragma once

#include <QString>
#include <QtGlobal>

// What is typed into "Record :" to ask for a record: nothing, a whole number, or something else.
// The number may stand alone or, as the box shows it, before "/" and the count (" 7/ 12").
struct RecordAsked
{
    enum Kind { Nothing, Number, NotANumber };

    Kind kind;
    qint64 number;   // for a Number; past every record when it has too many digits to hold
    QString written; // the number as written, or the text typed, without the spaces around it
};

RecordAsked ReadRecordAsked(const QString &typed);
