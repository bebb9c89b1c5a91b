#pragma once

#include "CommandLine.h"
#include "FolderLocks.h"
#include "Reminders.h"

// The calendars of --ics and --vdir, written from a reading of the archive.

// Whether the calendar file of the options would take the archive's place (the same file, by any
// name or link).
bool CalendarWouldReplaceArchive(const Options &options);

// Takes the locks of the folders that hold the calendars, so that two runs writing the same ones
// take turns and never mix, waiting while another run holds them; then removes what runs cut short
// left beside the calendar file. A lock that cannot be had is said, and the run goes on without it.
void LockCalendars(const Options &options, FolderLocks &locks);

// What writing the calendars of one reading did; what failed or was refused is said on standard
// error.
struct Written
{
    bool done = true;     // nothing failed
    bool refused = false; // the vdir's folder holds what is not its own
};
// ics is true while the calendar file is to be written; false once it needs no writing again
// (standard output, a FIFO or a device, written once).
Written WriteCalendars(const Options &options, const Interpretation &records, bool *ics);
