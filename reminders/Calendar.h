#pragma once

#include "Reminders.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

// An iCalendar file (RFC 5545) of the reminders: UTF-8, CR LF, lines folded at 75 octets, one
// all-day VEVENT per reminder whose rule gives exactly its occurrences, with an alarm at its
// notice. stamp is the moment of the export (DTSTAMP).
QByteArray CalendarOf(const QList<Reminder> &reminders, const QDateTime &stamp);

// What names a reminder's event in every export, so that importing again updates it: its date and
// its description, and which of the records with the same two it is.
QByteArray EventUid(const Reminder &reminder, int sameBefore);
