/*
 * Opens the folders named, sorts them by device and inode, and waits for their locks in that
 * order. A descriptor that gets its lock moves into held, which carries it over to later calls;
 * the others close when Lock returns.
 */
#include "FolderLocks.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>

namespace {

struct OpenFolder
{
    FileDescriptor fd;
    dev_t device;
    ino_t inode;
    std::string name;
};

} // namespace

std::vector<FileError> FolderLocks::Lock(const std::vector<std::string> &folders)
{
    std::vector<FileError> failures;
    std::vector<OpenFolder> opened;
    for (const std::string &folder : folders) {
        FileDescriptor fd = FileDescriptor::Open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat info
        {
        };
        // A failed open skips fstat, so errno below is that of the call that failed.
        if (!fd.isOpen() || ::fstat(fd.get(), &info) != 0) {
            if (errno != ENOENT)
                failures.push_back({FileError::Step::ListFolder, folder, errno});
            continue;
        }
        opened.push_back({std::move(fd), info.st_dev, info.st_ino, folder});
    }
    const auto identity = [](const OpenFolder &f) { return std::tie(f.device, f.inode); };
    // Sorting also puts two names of one folder, such as "." and its full path, side by side, so
    // comparing neighbours finds them.
    std::sort(opened.begin(), opened.end(),
              [&](const OpenFolder &a, const OpenFolder &b) { return identity(a) < identity(b); });
    for (size_t i = 0; i < opened.size(); ++i) {
        // A second descriptor of a folder already locked would wait for the first for ever.
        if (i > 0 && identity(opened[i]) == identity(opened[i - 1]))
            continue;
        if (std::any_of(held.begin(), held.end(), [&](const Held &h) {
                return h.device == opened[i].device && h.inode == opened[i].inode;
            }))
            continue;
        if (const int error = opened[i].fd.LockExclusive()) {
            failures.push_back({FileError::Step::Lock, opened[i].name, error});
            continue;
        }
        // Only the descriptor is moved out: device and inode stay in opened[i] for the next turn's
        // comparison.
        held.push_back({std::move(opened[i].fd), opened[i].device, opened[i].inode});
    }
    return failures;
}
