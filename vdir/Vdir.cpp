#include "Vdir.h"

#include "DescribeError.h"
#include "EventFile.h"
#include "FileReplace.h"
#include "OwnedEvents.h"
#include "Posix.h"
#include "SmallFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Larger than any event of ours or a phone's edit of one; what is larger is not ours.
constexpr size_t MAX_EVENT_BYTES = 1 << 20;

using Step = FileError::Step;
using File = VdirResult::File;

VdirResult Refused(std::string detail)
{
    VdirResult refused;
    refused.outcome = VdirResult::Outcome::Refused;
    refused.detail = std::move(detail);
    return refused;
}

VdirResult Failed(FileError error, File file)
{
    VdirResult failed;
    failed.outcome = VdirResult::Outcome::Failed;
    failed.error = std::move(error);
    failed.file = file;
    return failed;
}

// The file written whole or not at all, through a temporary file ending in .tmp (which calendar
// tools pass by); a device or a FIFO in its place is refused.
VdirResult Replaced(const std::string &path, std::string_view bytes, File file)
{
    if (FileError failed = ReplaceFileContents(path, bytes, NotRegular::Refuse); failed.failed())
        return Failed(std::move(failed), file);
    return {};
}

// Removes a file of the folder; one already gone is no failure.
VdirResult Removed(const std::string &path, File file)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return Failed({Step::Remove, path, errno}, file);
    return {};
}

std::string Quoted(std::string_view text)
{
    // Built by appends: GCC 12 at -O2 takes "\"" + std::string for an overlapping copy.
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

VdirResult Foreign(const std::string &folder, const std::string &name, std::string_view what)
{
    return Refused("la cartella " + Quoted(folder) + " contiene " + Quoted(name) + ", " +
                   std::string(what) +
                   ": --vdir vuole una cartella tutta sua e non vi tocca nulla");
}

// One of our events as the folder holds it.
struct EventFile
{
    std::string name;
    std::string bytes;
};

// The folder as found: which of our events it holds, in which files.
struct Found
{
    bool marked = false;
    std::set<std::string> owned;                        // the UIDs listed in the mark
    std::map<std::string, std::vector<EventFile>> ours; // UID -> its files
    std::vector<std::string> leftTemporaries;           // of our files, by runs cut short
};

// A temporary file of one of our files (an event or the mark) that ReplaceFileContents names.
bool IsOurTemporary(std::string_view name)
{
    const std::optional<std::string_view> of = TemporaryFileOf(name);
    return of && (of->ends_with(".ics") || *of == OWNED_EVENTS_FILE_NAME);
}

VdirResult ReadMark(const std::string &folder, Found *found)
{
    const std::string path = folder + "/" + OWNED_EVENTS_FILE_NAME;
    std::string bytes;
    const FileError read = ReadSmallFile(path, MAX_EVENT_BYTES * 16, &bytes, Links::Refuse);
    if (read.nothingThere())
        return {};
    if (read.refusedWhatIsThere() || read.number == EFBIG)
        return Foreign(folder, OWNED_EVENTS_FILE_NAME, "che non è un elenco di eventi");
    if (read.failed())
        return Failed(read, File::Any);
    if (!ReadOwnedEvents(bytes, &found->owned))
        return Foreign(folder, OWNED_EVENTS_FILE_NAME,
                       "che non è l'elenco degli eventi di scadiario-scadenze");
    found->marked = true;
    return {};
}

// Every entry of the folder but the mark and temporary files must be an event of ours: one of the
// events to keep (the same event brought back by a sync, or the copy of an earlier export), or
// one listed in the mark that the program wrote; the mark alone makes no other program's file
// ours.
VdirResult ReadFolder(const std::string &folder, const std::map<std::string, std::string> &wanted,
                      Found *found)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (IsOurTemporary(name))
            found->leftTemporaries.push_back(name);
        if (name == OWNED_EVENTS_FILE_NAME || name.ends_with(".tmp"))
            continue;
        if (!name.ends_with(".ics"))
            return Foreign(folder, name, "che non è un file di calendario");
        const std::string path = folder + "/" + name;
        std::string bytes;
        if (const FileError read = ReadSmallFile(path, MAX_EVENT_BYTES, &bytes, Links::Refuse);
            read.failed()) {
            if (read.refusedWhatIsThere())
                return Foreign(folder, name, "che non è un file");
            if (read.number == EFBIG)
                return Foreign(folder, name, "troppo grande per un evento");
            return Failed(read, File::Any);
        }
        const std::optional<std::string> uid = EventUidOf(bytes);
        const bool ours = uid && (wanted.contains(*uid) ||
                                  (found->owned.contains(*uid) && WrittenByScadiario(bytes)));
        if (!ours)
            return Foreign(folder, name, "un evento che non viene da questo archivio");
        found->ours[*uid].push_back({name, std::move(bytes)});
    }
    if (error)
        return Failed({Step::ListFolder, folder, error.value()}, File::Folder);
    return {};
}

VdirResult MakeFolder(const std::string &folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return Refused(Quoted(folder) + " non è una cartella");
        return {};
    }
    if (errno != ENOENT)
        return Failed({Step::ListFolder, folder, errno}, File::Folder);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return Failed({Step::MakeFolder, folder, error.value()}, File::Folder);
    return {};
}

VdirResult WriteMark(const std::string &folder, const std::set<std::string> &uids)
{
    return Replaced(folder + "/" + OWNED_EVENTS_FILE_NAME, OwnedEventsText(uids), File::Any);
}

bool Ok(const VdirResult &r)
{
    return r.outcome == VdirResult::Outcome::Done;
}

// What a run changes: the files to write (by name) and to remove, counted.
struct Plan
{
    std::vector<std::pair<std::string, const std::string *>> writes; // name, bytes
    std::set<std::string> removals;
    VdirResult counts;
};

// Each event keeps the file it is in, the one named after it first, unless that file's name
// belongs to another event; the files of events gone, and second copies, are removed.
Plan PlanOf(Found &found, const std::map<std::string, std::string> &wanted)
{
    std::set<std::string> namesOfWanted;
    for (const auto &[uid, bytes] : wanted)
        namesOfWanted.insert(uid + ".ics");
    Plan plan;
    for (auto &[uid, files] : found.ours) {
        const auto w = wanted.find(uid);
        const std::string own = uid + ".ics";
        std::stable_partition(files.begin(), files.end(),
                              [&](const EventFile &f) { return f.name == own; });
        bool kept = false;
        for (const EventFile &file : files) {
            const bool mayKeep = file.name == own || !namesOfWanted.contains(file.name);
            if (w == wanted.end() || kept || !mayKeep) {
                plan.removals.insert(file.name);
                continue;
            }
            kept = true;
            if (SameEvent(file.bytes, w->second)) {
                ++plan.counts.unchanged;
            } else {
                plan.writes.emplace_back(file.name, &w->second);
                ++plan.counts.rewritten;
            }
        }
        if (w != wanted.end() && !kept) {
            plan.writes.emplace_back(own, &w->second);
            ++plan.counts.rewritten;
        }
    }
    for (const auto &[uid, bytes] : wanted) {
        if (!found.ours.contains(uid)) {
            plan.writes.emplace_back(uid + ".ics", &bytes);
            ++plan.counts.added;
        }
    }
    // A name written over needs no removing.
    for (const auto &[name, bytes] : plan.writes)
        plan.removals.erase(name);
    return plan;
}

} // namespace

VdirResult KeepVdir(const std::string &folder, const std::vector<CalendarEvent> &events)
{
    std::map<std::string, std::string> wanted; // UID -> the file's bytes
    for (const CalendarEvent &event : events) {
        if (!UidNamesFile(event.uid)) {
            VdirResult failed;
            failed.outcome = VdirResult::Outcome::Failed;
            failed.detail =
                "l'evento " + Quoted(event.uid) + " ha una UID che non può dare il nome a un file";
            return failed;
        }
        wanted.emplace(event.uid, event.calendar);
    }
    if (VdirResult r = MakeFolder(folder); !Ok(r))
        return r;
    Found found;
    if (VdirResult r = ReadMark(folder, &found); !Ok(r))
        return r;
    if (VdirResult r = ReadFolder(folder, wanted, &found); !Ok(r))
        return r;
    Plan plan = PlanOf(found, wanted);
    for (const std::string &name : found.leftTemporaries) {
        if (VdirResult r = Removed(folder + "/" + name, File::Temporary); !Ok(r))
            return r;
    }

    // The mark lists every event before its file is written, and lets go of one only after its
    // file is gone: whatever stops the run, the next one knows all of its files.
    std::set<std::string> kept;
    for (const auto &[uid, bytes] : wanted)
        kept.insert(uid);
    std::set<std::string> listed = found.owned;
    listed.insert(kept.begin(), kept.end());
    if (!found.marked || listed != found.owned) {
        if (VdirResult r = WriteMark(folder, listed); !Ok(r))
            return r;
    }
    for (const auto &[name, bytes] : plan.writes) {
        if (VdirResult r = Replaced(folder + "/" + name, *bytes, File::Event); !Ok(r))
            return r;
    }
    for (const std::string &name : plan.removals) {
        if (VdirResult r = Removed(folder + "/" + name, File::Event); !Ok(r))
            return r;
        ++plan.counts.removed;
    }
    if (!plan.removals.empty()) {
        if (const int error = SyncFolder(folder))
            return Failed({Step::Write, folder, error}, File::Folder);
    }
    if (listed != kept) {
        if (VdirResult r = WriteMark(folder, kept); !Ok(r))
            return r;
    }
    return plan.counts;
}

std::string DescribeVdirResult(const VdirResult &result)
{
    const FileError &error = result.error;
    if (!error.failed())
        return result.detail;
    const char *doing = "scrivere";
    switch (error.step) {
    case Step::Read:
    case Step::ListFolder:
        doing = "leggere";
        break;
    case Step::MakeFolder:
        doing = "creare";
        break;
    case Step::Remove:
        doing = "togliere";
        break;
    default:
        break;
    }
    const char *what = "";
    switch (result.file) {
    case File::Any:
        break;
    case File::Event:
        what = "l'evento ";
        break;
    case File::Temporary:
        what = "il file temporaneo ";
        break;
    case File::Folder:
        what = "la cartella ";
        break;
    }
    return std::string("non riesco a ") + doing + " " + what + Quoted(error.path) + ": " +
           DescribeError(error);
}
