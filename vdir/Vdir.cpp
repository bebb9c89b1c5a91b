#include "Vdir.h"

#include "DescribeError.h"
#include "EventFile.h"
#include "FileReplace.h"
#include "FolderFiles.h"
#include "OwnedEvents.h"
#include "Posix.h"
#include "SystemErrors.h"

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

// The file written whole or not at all, through a temporary file ending in .tmp (which calendar
// tools pass by); a device or a FIFO in its place is refused.
std::string Replaced(const std::string &path, std::string_view bytes)
{
    const FileError failed = ReplaceFileContents(path, bytes, NotRegular::Refuse);
    return failed.failed() ? DescribeError(failed) : std::string();
}

VdirResult Refused(std::string detail)
{
    return {VdirResult::Outcome::Refused, std::move(detail)};
}

VdirResult Failed(std::string detail)
{
    return {VdirResult::Outcome::Failed, std::move(detail)};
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
    const SmallFile mark = ReadSmallFile(path, MAX_EVENT_BYTES * 16);
    switch (mark.kind) {
    case SmallFile::Kind::Read:
        if (!ReadOwnedEvents(mark.bytes, &found->owned))
            return Foreign(folder, OWNED_EVENTS_FILE_NAME,
                           "che non è l'elenco degli eventi di scadiario-scadenze");
        found->marked = true;
        return {};
    case SmallFile::Kind::Unreadable:
        if (mark.errorNumber == ENOENT)
            return {};
        return Failed("non riesco a leggere " + Quoted(path) + " (" +
                      SystemErrorText(mark.errorNumber) + ")");
    case SmallFile::Kind::NotRegular:
    case SmallFile::Kind::TooLarge:
        break;
    }
    return Foreign(folder, OWNED_EVENTS_FILE_NAME, "che non è un elenco di eventi");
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
        const SmallFile file = ReadSmallFile(path, MAX_EVENT_BYTES);
        switch (file.kind) {
        case SmallFile::Kind::Read:
            break;
        case SmallFile::Kind::NotRegular:
            return Foreign(folder, name, "che non è un file");
        case SmallFile::Kind::TooLarge:
            return Foreign(folder, name, "troppo grande per un evento");
        case SmallFile::Kind::Unreadable:
            return Failed("non riesco a leggere " + Quoted(path) + " (" +
                          SystemErrorText(file.errorNumber) + ")");
        }
        const std::optional<std::string> uid = EventUidOf(file.bytes);
        const bool ours = uid && (wanted.contains(*uid) ||
                                  (found->owned.contains(*uid) && WrittenByScadiario(file.bytes)));
        if (!ours)
            return Foreign(folder, name, "un evento che non viene da questo archivio");
        found->ours[*uid].push_back({name, file.bytes});
    }
    if (error)
        return Failed("non riesco a leggere la cartella " + Quoted(folder) + " (" +
                      SystemErrorText(error.value()) + ")");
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
    if (const int error = errno; error != ENOENT)
        return Failed("non riesco a leggere la cartella " + Quoted(folder) + " (" +
                      SystemErrorText(error) + ")");
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return Failed("non riesco a creare la cartella " + Quoted(folder) + " (" +
                      SystemErrorText(error.value()) + ")");
    return {};
}

VdirResult WriteMark(const std::string &folder, const std::set<std::string> &uids)
{
    const std::string path = folder + "/" + OWNED_EVENTS_FILE_NAME;
    if (const std::string error = Replaced(path, OwnedEventsText(uids)); !error.empty())
        return Failed("non riesco a scrivere " + Quoted(path) + ": " + error);
    return {};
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
        if (!UidNamesFile(event.uid))
            return Failed("l'evento " + Quoted(event.uid) +
                          " ha una UID che non può dare il "
                          "nome a un file");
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
        const std::string path = folder + "/" + name;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            const int error = errno;
            return Failed("non riesco a togliere il file temporaneo " + Quoted(path) + " (" +
                          SystemErrorText(error) + ")");
        }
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
        const std::string path = folder + "/" + name;
        if (const std::string error = Replaced(path, *bytes); !error.empty())
            return Failed("non riesco a scrivere l'evento " + Quoted(path) + ": " + error);
    }
    for (const std::string &name : plan.removals) {
        const std::string path = folder + "/" + name;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            const int error = errno;
            return Failed("non riesco a togliere l'evento " + Quoted(path) + " (" +
                          SystemErrorText(error) + ")");
        }
        ++plan.counts.removed;
    }
    if (!plan.removals.empty()) {
        if (const int error = SyncFolder(folder))
            return Failed("non riesco a scrivere la cartella " + Quoted(folder) + " (" +
                          SystemErrorText(error) + ")");
    }
    if (listed != kept) {
        if (VdirResult r = WriteMark(folder, kept); !Ok(r))
            return r;
    }
    return plan.counts;
}
