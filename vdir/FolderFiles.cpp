/*
 * Reads a whole file into memory under a size limit, reporting each failure as a kind in the
 * result.
 */
#include "FolderFiles.h"

#include "Posix.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

SmallFile ReadSmallFile(const std::string &path, size_t maxBytes)
{
    SmallFile file;
    // O_NOFOLLOW makes a symbolic link at the end of the path fail with ELOOP, and O_NONBLOCK
    // keeps a FIFO without a writer from blocking the open.
    const FileDescriptor fd =
        FileDescriptor::Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (!fd.isOpen()) {
        file.kind = errno == ELOOP ? SmallFile::Kind::NotRegular : SmallFile::Kind::Unreadable;
        file.errorNumber = errno;
        return file;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return {SmallFile::Kind::Unreadable, {}, errno};
    if (!S_ISREG(st.st_mode))
        return {SmallFile::Kind::NotRegular, {}, 0};
    if (size_t(st.st_size) > maxBytes)
        return {SmallFile::Kind::TooLarge, {}, 0};
    file.bytes.resize(size_t(st.st_size));
    size_t got = 0;
    for (;;) {
        // A zero-length read would return 0 and pass for the end of the file. A 10-byte file thus
        // grows the buffer to 4106, reads 0 and is cut back to 10.
        if (got == file.bytes.size())
            file.bytes.resize(got + 4096); // the file may have grown since
        const ssize_t n = fd.Read(file.bytes.data() + got, file.bytes.size() - got);
        if (n < 0)
            return {SmallFile::Kind::Unreadable, {}, errno};
        if (n == 0) {
            file.bytes.resize(got);
            return file;
        }
        got += size_t(n);
        if (got > maxBytes)
            return {SmallFile::Kind::TooLarge, {}, 0};
    }
}
