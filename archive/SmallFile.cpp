/*
 * Opens the path, checks through the open descriptor what it got, then reads to the end into a
 * string of its own, which reaches the caller's only on success.
 */
#include "SmallFile.h"

#include "Posix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

FileError ReadSmallFile(const std::string &path, std::size_t maxBytes, std::string *bytes,
                        Links links)
{
    using Step = FileError::Step;
    bytes->clear();
    // Opened without blocking, so that a FIFO with no writer is refused rather than waited on.
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    const FileDescriptor fd =
        FileDescriptor::Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | noFollow);
    if (!fd.isOpen()) {
        if (errno == ELOOP && links == Links::Refuse)
            return {Step::Read, path, 0, FileKind::Other};
        return {Step::Read, path, errno};
    }
    struct stat st
    {
    };
    // Asked of the descriptor, not the path, so the answer is about the very file that will be
    // read.
    if (::fstat(fd.get(), &st) != 0)
        return {Step::Read, path, errno};
    if (!S_ISREG(st.st_mode))
        return {Step::Read, path, 0, KindOf(st.st_mode)};
    if (std::size_t(st.st_size) > maxBytes)
        return {Step::Read, path, EFBIG};
    std::string read(std::size_t(st.st_size), '\0');
    std::size_t got = 0;
    for (;;) {
        // A full buffer must grow, since a read of 0 bytes would look like the end. A 10-byte file
        // fills it, it grows to 4106, the next read returns 0, and the result is cut to 10.
        if (got == read.size())
            read.resize(got + 4096); // the file may have grown since
        const ssize_t n = fd.Read(read.data() + got, read.size() - got);
        if (n < 0)
            return {Step::Read, path, errno};
        if (n == 0)
            break;
        got += std::size_t(n);
        // Checked again, because a file can yield more than the size it reported.
        if (got > maxBytes)
            return {Step::Read, path, EFBIG};
    }
    read.resize(got);
    *bytes = std::move(read);
    return {};
}
