#include "CalendarWriting.h"

#include "Calendar.h"
#include "CommandAnswer.h"
#include "DescribeError.h"
#include "FileReplace.h"
#include "Paths.h"
#include "Vdir.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::chrono::sys_seconds Now()
{
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

// Writes the calendar file; *replaced tells whether it was a file replaced whole, which a later
// reading of the archive may replace again.
bool WriteCalendar(const std::string &path, const std::string &bytes, bool *replaced)
{
    if (path == "-") {
        *replaced = false;
        Print(bytes);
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
    Complain(PROGRAM_NAME,
             "non riesco a scrivere il calendario in \"" + path + "\": " + DescribeError(failed));
    return false;
}

// The folders whose locks a run writing calendars holds: the one that holds the calendar file's
// name (the file is replaced by renaming, so its own inode would lock nothing) and the one that
// holds the vdir's, made when missing as the vdir will be.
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

} // namespace

bool CalendarWouldReplaceArchive(const Options &options)
{
    if (!options.ics)
        return false;
    const std::string archive = CanonicalPath(ArchivePath(options.folder));
    return !archive.empty() && CanonicalPath(*options.ics) == archive;
}

void LockCalendars(const Options &options, FolderLocks &locks)
{
    bool all = true;
    for (const FileError &failure : locks.Lock(FoldersToLock(options))) {
        Complain(PROGRAM_NAME, "non riesco a bloccare la cartella \"" + failure.path +
                                   "\", un'altra esecuzione che scriva gli stessi calendari "
                                   "potrebbe mescolarsi a questa: " +
                                   DescribeError(failure));
        all = false;
    }
    // Only under the lock: another run may be writing its temporary file just then.
    if (!all || !options.ics || *options.ics == "-")
        return;
    if (const FileError failed = RemoveLeftTemporaries(*options.ics); failed.failed())
        Complain(PROGRAM_NAME, "non riesco a togliere i file temporanei rimasti di \"" +
                                   *options.ics + "\": " + DescribeError(failed));
}

Written WriteCalendars(const Options &options, const Interpretation &records, bool *ics)
{
    Written written;
    if (options.ics && *ics)
        written.done = WriteCalendar(*options.ics, CalendarOf(records.reminders, Now()), ics);
    if (options.vdir) {
        const VdirResult kept = KeepVdir(*options.vdir, CalendarEvents(records.reminders, Now()));
        if (kept.outcome != VdirResult::Outcome::Done)
            Complain(PROGRAM_NAME, DescribeVdirResult(kept));
        written.refused = kept.outcome == VdirResult::Outcome::Refused;
        written.done = kept.outcome != VdirResult::Outcome::Failed && written.done;
    }
    return written;
}
