#pragma once

#include "FileError.h"
#include "Posix.h"

#include <string>
#include <sys/types.h>
#include <vector>

// Exclusive locks (flock) on folders, by which runs that write the same files take turns. Each is
// held through a descriptor of the folder itself, so that nothing is added to the folder, and it
// is let go when its holder ends, however it ends.
class FolderLocks
{
public:
    // Waits for the lock of each folder named and takes it. Each folder is locked once, however it
    // is named and in however many calls (a second lock of it would wait for the first for ever),
    // and all of one call's in one order (by device and inode), so that two holders never wait for
    // each other. A folder that does not exist is passed by; every other one that could not
    // be locked goes unlocked, and its failure is returned: ListFolder where the folder could not
    // be opened, Lock where its lock could not be taken.
    std::vector<FileError> Lock(const std::vector<std::string> &folders);

private:
    struct Held
    {
        FileDescriptor fd;
        dev_t device;
        ino_t inode;
    };
    std::vector<Held> held;
};
