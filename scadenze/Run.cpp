#include "Run.h"

#include "ArchiveReading.h"
#include "CalendarWriting.h"
#include "CommandAnswer.h"
#include "DailyNotification.h"
#include "ExitStatus.h"
#include "FolderLocks.h"
#include "NotifiedDays.h"
#include "Paths.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

// The day it is where the user is: the system's local time, as the desktop's clock shows it.
Day SystemToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Day(Date(std::chrono::year(local.tm_year + 1900),
                    std::chrono::month(unsigned(local.tm_mon + 1)),
                    std::chrono::day(unsigned(local.tm_mday))));
}

} // namespace

int Run(const Options &options)
{
    if (CalendarWouldReplaceArchive(options)) {
        Complain(PROGRAM_NAME, "il calendario non può prendere il posto dell'archivio \"" +
                                   ArchivePath(options.folder) + "\"");
        return BAD_USAGE;
    }
    const Day today = options.today ? *options.today : SystemToday();
    // Held from the check to the record, the days notified's: a second run at once waits, then
    // finds the day done. Then the calendars', from before the archive is read to the end: a second
    // run waits, then writes the archive as it reads it then.
    FolderLocks locks;
    std::optional<NotifiedDays> state;
    const std::string archive = options.notify ? ArchiveIdentity(options.folder) : std::string();
    bool notify = options.notify;
    int notified = SUCCESS;
    if (notify) {
        state.emplace(StateFolder(), locks);
        if (const std::optional<int> status = NotificationNotDue(*state, archive, today)) {
            if (!options.ics && !options.vdir)
                return *status;
            notify = false;
            notified = *status;
        }
    }
    const bool calendars = options.ics || options.vdir;
    if (calendars)
        LockCalendars(options, locks);

    // A save of the archive while the calendars were being written is written too: they are
    // written again, from a new reading, until the archive is as it was read.
    std::optional<Interpretation> records;
    Written written;
    bool ics = true;
    for (;;) {
        ArchiveFingerprint read;
        records = ReadReminders(options.folder, &read);
        if (!records)
            return FAILURE;
        if (!calendars)
            break;
        written = WriteCalendars(options, *records, &ics);
        if (!written.done || written.refused || (!ics && !options.vdir) ||
            StateSince(read, ArchivePath(options.folder)) == ArchiveState::Unchanged)
            break;
    }
    bool done = written.done;
    const std::vector<DueItem> due = DueList(records->reminders, today, options.days);
    if (notify) {
        notified = Notify(due, today, options.days);
        // Delivered, or nothing to deliver: the day is done.
        if (notified == SUCCESS && !state->Record(archive, today)) {
            Complain(PROGRAM_NAME, state->Problem());
            notified = FAILURE;
        }
    } else if (!options.notify && !calendars) {
        Print(DueListText(due, today));
    }
    done = StandardOutputWritten(PROGRAM_NAME) && done;
    // A failure that a later try would meet again outweighs a notification not yet delivered.
    if (!done || notified == FAILURE)
        return FAILURE;
    if (written.refused)
        return BAD_USAGE;
    return notified;
}
