/*
 * Replaces files through a temporary one beside them and reads small regular files. ReplaceWhole
 * writes, flushes and renames in that order, then has SyncFolder flush the folder holding the new
 * name. ReadSmallFile checks the descriptor it has opened, not the path, so what it checks is what
 * it reads.
 */
#include "WholeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/a/x" gives "/a", while "/x" gives "/" rather than an empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write may take only part of the bytes; the rest goes in the next round.
        bytes.remove_prefix(size_t(n));
    }
    return 0;
}

} // namespace

int SyncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int ReplaceWhole(const std::string &path, std::string_view bytes)
{
    const std::string temporary = path + '.' + std::to_string(::getpid()) + ".tmp";
    // O_EXCL fails with EEXIST when the name is taken, and the return below then leaves that file
    // alone.
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int error = WriteAll(fd, bytes);
    // Flushed before the rename, or a crash could leave the new name on incomplete contents.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // Closed even after a failure, whose errno is kept over that of close.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    return SyncFolder(FolderOf(path));
}

SmallFile ReadSmallFile(const std::string &path, size_t maxBytes)
{
    SmallFile file;
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open; O_NOFOLLOW makes a final
    // link fail with ELOOP.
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
            // A read into no space returns 0 and would pass for the end. A 10-byte file fills its
            // 10 bytes, grows to 4106, reads 0 and is cut back to 10.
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
