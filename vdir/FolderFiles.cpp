#include "FolderFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int SyncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

SmallFile ReadSmallFile(const std::string &path, size_t maxBytes)
{
    SmallFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        file.kind = errno == ELOOP ? SmallFile::Kind::NotRegular : SmallFile::Kind::Unreadable;
        file.errorNumber = errno;
        return file;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        file = {SmallFile::Kind::Unreadable, {}, errno};
    } else if (!S_ISREG(st.st_mode)) {
        file.kind = SmallFile::Kind::NotRegular;
    } else if (size_t(st.st_size) > maxBytes) {
        file.kind = SmallFile::Kind::TooLarge;
    } else {
        file.bytes.resize(size_t(st.st_size));
        size_t got = 0;
        for (;;) {
            if (got == file.bytes.size())
                file.bytes.resize(got + 4096); // the file may have grown since
            const ssize_t n = ::read(fd, file.bytes.data() + got, file.bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                file = {SmallFile::Kind::Unreadable, {}, errno};
                break;
            }
            if (n == 0) {
                file.bytes.resize(got);
                break;
            }
            got += size_t(n);
            if (got > maxBytes) {
                file = {SmallFile::Kind::TooLarge, {}, 0};
                break;
            }
        }
    }
    ::close(fd);
    return file;
}
