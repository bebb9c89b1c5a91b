/*
 * Turns inotify's raw events into one answer: the file changed, or it can no longer be watched.
 * The watches sit on folders rather than on the file, so a save that renames a new file into place
 * is still seen. The watched list pairs a folder's descriptor with the name that matters there,
 * and events about other names are passed over. Call Forget before reading the file and Wait after
 * it: a save made in between stays queued on fd.
 */
#include "ArchiveWatch.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>

namespace {

// The events that systemd's PathChanged= watches.
constexpr uint32_t MASK = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE |
                          IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::string RealPath(const std::string &path)
{
    char *const real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string out = real;
    std::free(real);
    return out;
}

} // namespace

ArchiveWatch::ArchiveWatch(const std::string &watchedFolder, std::string watchedName)
    : folder(watchedFolder), name(std::move(watchedName))
{
    fd = FileDescriptor::Take(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    // The name's own folder has to go in first: ReadEvents takes watched.front() as the folder
    // whose loss ends the watch.
    if (!fd.isOpen() || Watch(folder, name) < 0) {
        error = {FileError::Step::Watch, folder, errno};
        return;
    }
    FollowLink();
}

int ArchiveWatch::Watch(const std::string &where, const std::string &file)
{
    const int descriptor = ::inotify_add_watch(fd.get(), where.c_str(), MASK);
    // inotify gives the same descriptor again for a folder already watched, so repeated calls add
    // no duplicate, while a link to another name in that folder gets its own entry.
    if (descriptor >= 0 && std::none_of(watched.begin(), watched.end(), [&](const Watched &w) {
            return w.descriptor == descriptor && w.name == file;
        }))
        watched.push_back({descriptor, file});
    return descriptor;
}

// A link's file is replaced in its own folder, where the name's folder sees nothing of it.
void ArchiveWatch::FollowLink()
{
    const std::string target = RealPath(folder + "/" + name);
    if (target.empty())
        return;
    const size_t slash = target.rfind('/');
    const std::string targetFolder = slash == 0 ? "/" : target.substr(0, slash);
    const std::string targetName = target.substr(slash + 1);
    // Both folders are compared resolved, so a folder that is itself reached through a link does
    // not count as a different one.
    if (targetName != name || targetFolder != RealPath(folder))
        Watch(targetFolder, targetName); // a folder that cannot be watched: the name's still is
}

ArchiveWatch::Seen ArchiveWatch::ReadEvents()
{
    Seen seen = Seen::Nothing;
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t got = fd.Read(buffer, sizeof buffer);
        // EAGAIN only means that the queue is drained; any other error ends the watch for good,
        // through gone.
        if (got < 0 && errno != EAGAIN)
            gone = true;
        if (gone)
            return Seen::FolderGone;
        if (got <= 0)
            return seen;
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char *const eventName = buffer + at + sizeof event;
            at += ssize_t(sizeof event + event.len);
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
                if (event.wd == watched.front().descriptor)
                    gone = true;
                // Else the folder a link led to, which Forget watches again where it is there.
                else
                    std::erase_if(watched,
                                  [&](const Watched &w) { return w.descriptor == event.wd; });
                seen = Seen::Change;
            }
            const bool named =
                event.len > 0 && std::any_of(watched.begin(), watched.end(), [&](const Watched &w) {
                    return w.descriptor == event.wd && w.name == eventName;
                });
            // Events lost to a full queue may have been the file's.
            if ((event.mask & IN_Q_OVERFLOW) || named)
                seen = Seen::Change;
        }
    }
}

void ArchiveWatch::Forget()
{
    // The changes are dropped but a lost folder is not: gone stays set, and the next Wait returns
    // false.
    ReadEvents();
    FollowLink();
}

bool ArchiveWatch::Wait()
{
    for (;;) {
        switch (ReadEvents()) {
        case Seen::Change:
            return true;
        case Seen::FolderGone:
            return false;
        case Seen::Nothing:
            break;
        }
        // An event that comes after ReadEvents found nothing makes poll return at once; a signal
        // just leads to another reading.
        pollfd readable{fd.get(), POLLIN, 0};
        if (::poll(&readable, 1, -1) < 0 && errno != EINTR)
            return false;
    }
}
