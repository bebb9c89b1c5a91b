/*
 * Watches a folder through inotify and picks out the events that concern one file name in it. The
 * watch is on the folder, not on the file, so a file replaced by renaming is still followed.
 * ReadEvents drains the queue without blocking; Forget drops what it finds, and Wait alternates it
 * with poll until a change or the loss of the folder turns up.
 */
#include "ArchiveWatch.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

ArchiveWatch::ArchiveWatch(const std::string &folder, std::string watched)
    : name(std::move(watched))
{
    // ReadEvents reads until EAGAIN, so a blocking descriptor would hang it once the queue is
    // empty.
    fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return;
    }
    // The events that systemd's PathChanged= watches, for the one name.
    const uint32_t mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE |
                          IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (::inotify_add_watch(fd, folder.c_str(), mask) < 0) {
        // Saved before close, which may itself change errno.
        error = errno;
        ::close(fd);
        fd = -1;
    }
}

ArchiveWatch::~ArchiveWatch()
{
    if (fd >= 0)
        ::close(fd);
}

ArchiveWatch::Seen ArchiveWatch::ReadEvents()
{
    Seen seen = Seen::Nothing;
    // Room for 16 events with the longest names; a buffer too small for the next event would make
    // read fail.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Also reached when the set-up failed: reading descriptor -1 fails with EBADF, so Wait
        // returns false at once.
        if (got < 0 && errno != EAGAIN)
            gone = true;
        // Tested before seen, so the loss of the folder outweighs a change found in the same
        // drain.
        if (gone)
            return Seen::FolderGone;
        if (got <= 0)
            return seen;
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char *const eventName = buffer + at + sizeof event;
            // len counts the name with its padding of zeros, so this lands on the next event.
            at += ssize_t(sizeof event + event.len);
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED))
                gone = true;
            // Events lost to a full queue may have been the file's.
            if ((event.mask & IN_Q_OVERFLOW) || (event.len > 0 && name == eventName))
                seen = Seen::Change;
        }
    }
}

void ArchiveWatch::Forget()
{
    ReadEvents();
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
        // An event that arrives between the reading and this call makes poll return at once, so
        // none is slept through.
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, -1) < 0 && errno != EINTR)
            return false;
    }
}
