#pragma once

#include "FileError.h"
#include "Posix.h"

#include <string>
#include <vector>

// The changes of a file's name in its folder, as inotify tells them: the file written in place and
// closed, renamed over, made, removed, its mode changed. Where the name is a symbolic link, the
// same for the file it leads to, in that file's own folder (where the editor replaces it). Changes
// made while nobody waits are kept until the next wait, so that none made during a refresh is
// missed.
class ArchiveWatch
{
public:
    ArchiveWatch(const std::string &folder, std::string name);

    // What kept the watch from being set up, if anything.
    const FileError &Error() const { return error; }

    // Forgets the changes made so far, and follows the link to where it leads now: what follows
    // reads the file as they left it.
    void Forget();
    // Waits for a change: true, or false when the folder itself went away (removed, moved, its
    // file system unmounted) or the watch failed.
    bool Wait();

private:
    enum class Seen { Nothing, Change, FolderGone };
    Seen ReadEvents();
    int Watch(const std::string &folder, const std::string &file);
    void FollowLink();

    struct Watched
    {
        int descriptor; // inotify's, of the folder
        std::string name;
    };

    FileDescriptor fd;
    FileError error;
    bool gone = false; // once the folder went away, no more events come
    std::string folder, name;
    std::vector<Watched> watched; // the name in its folder first, then where a link leads
};
