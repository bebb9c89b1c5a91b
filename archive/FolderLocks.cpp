#include "FolderLocks.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

struct OpenFolder
{
    int fd;
    dev_t device;
    ino_t inode;
    std::string name;
};

int OpenFolderForLock(const std::string &folder)
{
    for (;;) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

int LockExclusive(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

} // namespace

FolderLocks::~FolderLocks()
{
    for (const int fd : descriptors)
        ::close(fd);
}

std::vector<FolderLocks::Failure> FolderLocks::Lock(const std::vector<std::string> &folders)
{
    std::vector<Failure> failures;
    std::vector<OpenFolder> opened;
    for (const std::string &folder : folders) {
        const int fd = OpenFolderForLock(folder);
        struct stat info
        {
        };
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            if (error != ENOENT)
                failures.push_back({folder, error});
            continue;
        }
        opened.push_back({fd, info.st_dev, info.st_ino, folder});
    }
    const auto identity = [](const OpenFolder &f) { return std::tie(f.device, f.inode); };
    std::sort(opened.begin(), opened.end(),
              [&](const OpenFolder &a, const OpenFolder &b) { return identity(a) < identity(b); });
    for (size_t i = 0; i < opened.size(); ++i) {
        // A second descriptor of a folder already locked would wait for the first for ever.
        if (i > 0 && identity(opened[i]) == identity(opened[i - 1])) {
            ::close(opened[i].fd);
            continue;
        }
        if (const int error = LockExclusive(opened[i].fd)) {
            ::close(opened[i].fd);
            failures.push_back({opened[i].name, error});
            continue;
        }
        descriptors.push_back(opened[i].fd);
    }
    return failures;
}
