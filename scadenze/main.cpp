// scadiario-scadenze: the reminders of the archive that fall due, as a list, a calendar file or a
// desktop notification. It only ever reads the archive.
#include "ArchiveFile.h"
#include "Calendar.h"
#include "CommandLine.h"
#include "DescribeError.h"
#include "Display.h"
#include "DueList.h"
#include "ExitStatus.h"
#include "FileReplace.h"
#include "FolderLocks.h"
#include "Notification.h"
#include "NotifiedDays.h"
#include "Paths.h"
#include "Reminders.h"
#include "SystemErrors.h"
#include "Vdir.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

int StatusOf(const Notification::Result &result)
{
    switch (result.outcome) {
    case Notification::Outcome::Sent:
        return SUCCESS;
    case Notification::Outcome::Unreachable:
        return NOT_YET_DELIVERABLE;
    case Notification::Outcome::Failed:
        break;
    }
    return FAILURE;
}

void Print(std::FILE *to, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), to);
}

void Complain(const std::string &what)
{
    Print(stderr, std::string(PROGRAM_NAME) + ": " + what + "\n");
}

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

std::chrono::sys_seconds Now()
{
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

std::string NotificationSummary(size_t count, int days)
{
    const std::string what = days == 0
                                 ? std::string("Scadenze di oggi")
                                 : "Scadenze dei prossimi " + std::to_string(days) + " giorni";
    return what + " (" + std::to_string(count) + ")";
}

// Writes the calendar file; *replaced tells whether it was a file replaced whole, which a later
// reading of the archive may replace again.
bool WriteCalendar(const std::string &path, const std::string &bytes, bool *replaced)
{
    if (path == "-") {
        *replaced = false;
        Print(stdout, bytes);
        return true;
    }
    struct stat there
    {
    };
    *replaced = ::stat(path.c_str(), &there) != 0 || S_ISREG(there.st_mode);
    // A device or a FIFO (/dev/stdout, a pipe to another program) is written to, never replaced.
    const FileError failed = ReplaceFileContents(path, bytes, NotRegular::WriteInPlace);
    if (!failed.failed())
        return true;
    Complain("non riesco a scrivere il calendario in \"" + path + "\": " + DescribeError(failed));
    return false;
}

// The folders whose locks a run writing calendars holds, so that two runs writing the same ones
// take turns and never mix: the one that holds the calendar file's name (the file is replaced by
// renaming, so its own inode would lock nothing) and the one that holds the vdir's, made when
// missing as the vdir will be.
std::vector<std::string> FoldersToLock(const Options &options)
{
    std::vector<std::string> folders;
    if (options.ics && *options.ics != "-")
        folders.push_back(FolderHolding(*options.ics));
    if (options.vdir) {
        folders.push_back(FolderHolding(*options.vdir));
        std::error_code ignored; // a folder that cannot be made fails the vdir, which says why
        std::filesystem::create_directories(folders.back(), ignored);
    }
    return folders;
}

// Takes the locks; false when one could not be taken, which is said, and the run goes on without
// it.
bool LockTargets(const Options &options, FolderLocks &locks)
{
    bool all = true;
    for (const FolderLocks::Failure &failure : locks.Lock(FoldersToLock(options))) {
        Complain("non riesco a bloccare la cartella \"" + failure.folder + "\" (" +
                 SystemErrorText(failure.errorNumber) +
                 "): un'altra esecuzione che scriva gli stessi calendari potrebbe mescolarsi a "
                 "questa");
        all = false;
    }
    return all;
}

bool CalendarWouldReplaceArchive(const Options &options)
{
    if (!options.ics)
        return false;
    const std::string archive = CanonicalPath(ArchivePath(options.folder));
    return !archive.empty() && CanonicalPath(*options.ics) == archive;
}

// The archive's reminders, with what is wrong in it said on standard error; nothing when the
// archive cannot be read.
std::optional<Interpretation> ReadReminders(const std::string &folder,
                                            ArchiveFingerprint *fingerprint)
{
    // Let go with the process rather than text by text: freeing its 4000 texts one by one would
    // add 7% to a run.
    static RecordTable *const table = new RecordTable;
    const LoadResult loaded = LoadArchive(*table, ArchivePath(folder));
    if (loaded.error.failed()) {
        Complain(std::string("non riesco ad aprire l'archivio \"") + ARCHIVE_FILE_NAME +
                 "\" nella cartella " + AbsolutePath(folder) + ": " + DescribeError(loaded.error));
        return std::nullopt;
    }
    if (loaded.recordsLeftOut > 0) {
        const std::string most = std::to_string(RecordTable::MAX_RECORDS);
        Complain("l'archivio contiene più di " + most + " record: sono letti solo i primi " + most +
                 ", gli altri " + std::to_string(loaded.recordsLeftOut) + " no");
    }
    *fingerprint = loaded.fingerprint;
    Interpretation records = InterpretRecords(*table);
    for (const RecordProblem &problem : records.problems)
        Complain(DescribeProblem(problem));
    return records;
}

std::string Listing(const std::vector<DueItem> &due, Day today)
{
    std::string listing;
    listing.reserve(due.size() * 80);
    for (const DueItem &item : due) {
        AppendDueLine(listing, item, today);
        listing += '\n';
    }
    return listing;
}

// Nothing is sent when nothing is due, and then no Qt is loaded.
int Notify(const std::vector<DueItem> &due, Day today, int days)
{
    if (due.empty())
        return SUCCESS;
    if (const Notification::Result bus = Notification::CheckSessionBus();
        bus.outcome != Notification::Outcome::Sent) {
        Complain(bus.error);
        return StatusOf(bus);
    }
    std::string body = Listing(due, today);
    body.pop_back();
    const Notification::Result sent =
        Notification::Send(NotificationSummary(due.size(), days), body);
    if (sent.outcome != Notification::Outcome::Sent)
        Complain(sent.error);
    return StatusOf(sent);
}

bool StandardOutputWritten()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    Complain("errore di scrittura sullo standard output");
    return false;
}

// The run's status when the day's notification is not to be sent now: it was already (the run
// says so), or there is no display to show it on (not yet deliverable). Nothing while it is due.
std::optional<int> NotificationNotDue(const NotifiedDays &state, const std::string &archive,
                                      Day today)
{
    if (!state.Problem().empty())
        Complain(state.Problem());
    if (state.Done(archive, today)) {
        Complain("le scadenze del " + FormatDate(Date(today)) + " sono già state notificate");
        return SUCCESS;
    }
    if (!SessionHasDisplay()) {
        Complain("non c'è un display (né DISPLAY né WAYLAND_DISPLAY): la notifica aspetta una "
                 "sessione grafica");
        return NOT_YET_DELIVERABLE;
    }
    return std::nullopt;
}

// The calendars of one reading of the archive. ics is false once the calendar file needs no
// writing again (standard output, a FIFO or a device, written once).
struct Written
{
    bool done = true;
    bool refused = false;
};
Written WriteCalendars(const Options &options, const Interpretation &records, bool *ics)
{
    Written written;
    if (options.ics && *ics)
        written.done = WriteCalendar(*options.ics, CalendarOf(records.reminders, Now()), ics);
    if (options.vdir) {
        const VdirResult kept = KeepVdir(*options.vdir, CalendarEvents(records.reminders, Now()));
        if (kept.outcome != VdirResult::Outcome::Done)
            Complain(kept.detail);
        written.refused = kept.outcome == VdirResult::Outcome::Refused;
        written.done = kept.outcome != VdirResult::Outcome::Failed && written.done;
    }
    return written;
}

int Run(const Options &options)
{
    if (CalendarWouldReplaceArchive(options)) {
        Complain("il calendario non può prendere il posto dell'archivio \"" +
                 ArchivePath(options.folder) + "\"");
        return BAD_USAGE;
    }
    const Day today = options.today ? *options.today : SystemToday();
    // Held from the check to the record: a second run at once waits, then finds the day done.
    std::optional<NotifiedDays> state;
    const std::string archive = options.notify ? ArchiveIdentity(options.folder) : std::string();
    bool notify = options.notify;
    int notified = SUCCESS;
    if (notify) {
        state.emplace(StateFolder());
        if (const std::optional<int> status = NotificationNotDue(*state, archive, today)) {
            if (!options.ics && !options.vdir)
                return *status;
            notify = false;
            notified = *status;
        }
    }
    // Held from before the archive is read to the end: a second run waits, then writes the
    // archive as it reads it then.
    FolderLocks locks;
    const bool calendars = options.ics || options.vdir;
    if (calendars && LockTargets(options, locks) && options.ics && *options.ics != "-") {
        if (const int error = RemoveLeftTemporaries(*options.ics))
            Complain("non riesco a togliere i file temporanei rimasti di \"" + *options.ics +
                     "\" (" + SystemErrorText(error) + ")");
    }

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
            Complain(state->Problem());
            notified = FAILURE;
        }
    } else if (!options.notify && !calendars) {
        Print(stdout, Listing(due, today));
    }
    done = StandardOutputWritten() && done;
    // A failure that a later try would meet again outweighs a notification not yet delivered.
    if (!done || notified == FAILURE)
        return FAILURE;
    if (written.refused)
        return BAD_USAGE;
    return notified;
}

} // namespace

int main(int argc, char *argv[])
{
    // Past a file size limit a write fails, and says so, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string_view> arguments(argv, argv + argc);
    const CommandLine command = ParseCommandLine(arguments);
    if (command.action != CommandAction::Run)
        return AnswerCommand(PROGRAM_NAME, command);
    return Run(command.options);
}
