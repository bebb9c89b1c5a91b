#pragma once

#include "CalendarEvent.h"
#include "Reminders.h"

#include <chrono>
#include <string>
#include <vector>

// An iCalendar file (RFC 5545) of the reminders: UTF-8, CR LF, lines folded at 75 octets, an
// all-day VEVENT per reminder whose rule gives exactly its occurrences, with an alarm at its
// notice. A reminder on the 29th or the 30th renewed by months gets a second event, named after
// the first ("-serie-2"), for the Februaries that lack its day. stamp is the moment of the export
// (DTSTAMP), the only line that depends on it.
std::string CalendarOf(const std::vector<Reminder> &reminders, std::chrono::sys_seconds stamp);

// The same events, each in a calendar file of its own, in the reminders' order (a reminder's
// second event right after its first).
std::vector<CalendarEvent> CalendarEvents(const std::vector<Reminder> &reminders,
                                          std::chrono::sys_seconds stamp);

// What names a reminder's event in every export, so that importing again updates it: its date and
// its description, and which of the records with the same two it is.
std::string EventUid(const Reminder &reminder, int sameBefore);
