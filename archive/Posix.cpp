/*
 * Wraps descriptors, folder listings and the program's own path over the system calls. A
 * FileDescriptor owns its number and closes it when destroyed, with -1 for none. Functions that
 * return an int give 0 or an error number, while Open and Read leave the reason in errno, to be
 * read before another call changes it.
 */
#include "Posix.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Makes the call again for as long as a signal interrupts it (EINTR), and only then.
template <typename Call> auto Retried(Call &&call)
{
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

// Must run straight after the call whose result it takes, while errno is still that call's.
int ErrnoOf(int result)
{
    return result == 0 ? 0 : errno;
}

} // namespace

FileDescriptor::~FileDescriptor()
{
    if (fd < 0)
        return;
    // close may change errno, and a caller may still need the value left by an earlier failure
    // when the object goes out of scope.
    const int error = errno;
    ::close(fd);
    errno = error;
}

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    // The descriptor held so far moves into old, which closes it at the end of the block. Without
    // the test, assigning an object to itself would close its own descriptor.
    if (this != &other) {
        FileDescriptor old(std::move(*this));
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

FileDescriptor FileDescriptor::Open(const std::string &path, int flags, mode_t mode)
{
    return FileDescriptor(Retried([&] { return ::open(path.c_str(), flags, mode); }));
}

ssize_t FileDescriptor::Read(char *buffer, std::size_t size) const
{
    return Retried([&] { return ::read(fd, buffer, size); });
}

namespace {

// A write may take fewer bytes than asked: if 4 of 10 go out, the next call gets the remaining 6
// and done = 4, which WriteAllAt adds to its offset. Empty bytes succeed without a call.
template <typename WriteSome> int WriteEvery(std::string_view bytes, WriteSome &&writeSome)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = Retried([&] { return writeSome(bytes.substr(done), off_t(done)); });
        if (wrote < 0)
            return errno;
        // No progress and no error would repeat for ever, so it is reported as an I/O error.
        if (wrote == 0)
            return EIO;
        done += std::size_t(wrote);
    }
    return 0;
}

} // namespace

int FileDescriptor::WriteAll(std::string_view bytes) const
{
    return WriteEvery(bytes, [this](std::string_view left, off_t) {
        return ::write(fd, left.data(), left.size());
    });
}

int FileDescriptor::WriteAllAt(std::string_view bytes, off_t offset) const
{
    return WriteEvery(bytes, [this, offset](std::string_view left, off_t done) {
        return ::pwrite(fd, left.data(), left.size(), offset + done);
    });
}

int FileDescriptor::Sync() const
{
    return ErrnoOf(Retried([this] { return ::fsync(fd); }));
}

int FileDescriptor::LockExclusive() const
{
    return ErrnoOf(Retried([this] { return ::flock(fd, LOCK_EX); }));
}

int FileDescriptor::Close()
{
    const int closing = fd;
    // Cleared before closing, so that the destructor does not close the number again; a second
    // Close returns EBADF.
    fd = -1;
    if (closing < 0)
        return EBADF;
    // Never retried: on Linux the descriptor is gone even when close reports EINTR, and a second
    // close could close another thread's new file.
    if (::close(closing) == 0 || errno == EINTR)
        return 0;
    return errno;
}

int SyncFolder(const std::string &folder)
{
    const FileDescriptor fd = FileDescriptor::Open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!fd.isOpen())
        return errno;
    return fd.Sync();
}

// Names are appended, never cleared, and those read before a failure stay in the vector:
// RemoveLeftTemporaries relies on that.
int ListFolder(const std::string &folder, std::vector<std::string> &names)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> listing(::opendir(folder.c_str()), &::closedir);
    if (!listing)
        return errno;
    for (;;) {
        errno = 0; // readdir tells its end from a failure only by errno
        const dirent *entry = ::readdir(listing.get());
        if (!entry)
            return errno;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
}

int PathFromProgramFolder(std::string_view relative, std::string &path)
{
    std::string program(PATH_MAX, '\0');
    const ssize_t length = ::readlink(PROGRAM_FILE_LINK, program.data(), program.size());
    if (length < 0)
        return errno;
    // readlink cuts a long path without saying so, so a completely filled buffer is treated as
    // cut.
    if (std::size_t(length) >= program.size())
        return ENAMETOOLONG;
    program.resize(std::size_t(length));
    // Keeps the last slash: "/a/b/prog" with "c.txt" gives "/a/b/c.txt". On the failures above,
    // path is left untouched.
    path = program.substr(0, program.rfind('/') + 1);
    path += relative;
    return 0;
}
