#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The few system calls the core makes on files, each wrapped once: a call interrupted by a signal
// (EINTR) is made again here and nowhere else, and every failure comes back as the errno it set
// (0 for none), so that no caller reads errno after another call may have changed it.

// A file descriptor, closed exactly once: by Close, which says how the close went, or by the
// destructor after a failure, which leaves errno as the failure set it.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    ~FileDescriptor();
    FileDescriptor(FileDescriptor &&other) noexcept : fd(other.fd) { other.fd = -1; }
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    // open(2) of a path (a folder's, with O_TMPFILE); not open, with errno set, on failure.
    static FileDescriptor Open(const std::string &path, int flags, mode_t mode = 0);
    // Holds a descriptor that another call made (inotify_init1, socket); not open for -1.
    static FileDescriptor Take(int fd) { return FileDescriptor(fd < 0 ? -1 : fd); }

    bool isOpen() const { return fd >= 0; }
    int get() const { return fd; }

    // Up to size bytes, fewer at the end of the file; -1 with errno set on failure.
    ssize_t Read(char *buffer, std::size_t size) const;
    // Every byte, from the file's position or, positioned, from offset. A write that takes no byte
    // fails with EIO rather than loop.
    int WriteAll(std::string_view bytes) const;
    int WriteAllAt(std::string_view bytes, off_t offset) const;
    // fsync(2): the bytes on the disk.
    int Sync() const;
    // flock(2) with LOCK_EX: waits until no other descriptor holds the file's lock, and takes it.
    int LockExclusive() const;
    // Closes now. A failed close can mean that the bytes never reached the file (a network file
    // system sends them then), so a writer must look at it; EINTR is no failure on Linux, where
    // the descriptor is closed all the same.
    int Close();

private:
    explicit FileDescriptor(int fd) : fd(fd) {}
    int fd = -1;
};

// Flushes a folder's entries (names added, renamed and removed) to the disk: a rename lives in its
// folder, and until the folder is on the disk a power cut can bring the old name back.
int SyncFolder(const std::string &folder);

// The names of a folder's entries, "." and ".." left out, in the folder's own order, into names;
// the errno of a failure to open or read the folder, 0 for none.
int ListFolder(const std::string &folder, std::vector<std::string> &names);

// Where the kernel tells a program the file it runs from.
inline constexpr char PROGRAM_FILE_LINK[] = "/proc/self/exe";
// The path of a file named from the running program's own folder (such as "../lib/x.so", as an
// install lays them out), into path; the errno of a failure to read PROGRAM_FILE_LINK,
// ENAMETOOLONG for a program's path past PATH_MAX.
int PathFromProgramFolder(std::string_view relative, std::string &path);
