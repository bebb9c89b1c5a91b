#pragma once

#include <string>

// The changes of a file's name in its folder, as inotify tells them: the file written in place and
// closed, renamed over, made, removed, its mode changed. Changes made while nobody waits are kept
// until the next wait, so that none made during a refresh is missed.
class ArchiveWatch
{
public:
    ArchiveWatch(const std::string &folder, std::string name);
    ~ArchiveWatch();
    ArchiveWatch(const ArchiveWatch &) = delete;
    ArchiveWatch &operator=(const ArchiveWatch &) = delete;

    // The errno that kept the watch from being set up, or 0.
    int Error() const { return error; }

    // Forgets the changes made so far: what follows reads the file as they left it.
    void Forget();
    // Waits for a change: true, or false when the folder itself went away (removed, moved, its
    // file system unmounted) or the watch failed.
    bool Wait();

private:
    enum class Seen { Nothing, Change, FolderGone };
    Seen ReadEvents();

    int fd = -1;
    int error = 0;
    bool gone = false; // once the folder went away, no more events come
    std::string name;
};
