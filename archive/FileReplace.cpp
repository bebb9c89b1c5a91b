#include "FileReplace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string SystemWords(int error)
{
    return std::strerror(error);
}

ReplaceResult Failure(ReplaceError error, int number, FileKind kind = FileKind::Regular)
{
    return {error, number, kind, number ? SystemWords(number) : std::string()};
}

// A failed write, flush or allocation, by what the system says of it.
ReplaceResult WriteFailure(int number)
{
    switch (number) {
    case ENOSPC:
    case EDQUOT:
        return Failure(ReplaceError::DiskFull, number);
    case EFBIG:
        return Failure(ReplaceError::FileTooLarge, number);
    default:
        return Failure(ReplaceError::WriteFailed, number);
    }
}

// Writes every byte from offset on; false with errno set where the system takes no more.
bool WriteAll(int fd, std::string_view bytes, off_t offset, bool positioned)
{
    const char *data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t wrote =
            positioned ? ::pwrite(fd, data, left, offset) : ::write(fd, data, left);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return false;
        if (wrote == 0) {
            errno = EIO;
            return false;
        }
        data += wrote;
        left -= std::size_t(wrote);
        offset += wrote;
    }
    return true;
}

// Closes fd and tells whether it closed cleanly, keeping the first errno of a failure.
bool Close(int fd)
{
    return ::close(fd) == 0 || errno == EINTR;
}

// A close that follows a failure, which must not change its errno.
void CloseQuietly(int fd)
{
    const int error = errno;
    ::close(fd);
    errno = error;
}

// A rename lives in the folder: until the folder itself is on the disk, a power cut can bring the
// old file back.
bool SyncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    CloseQuietly(fd);
    return synced;
}

// The new file takes the old one's owner, group and mode; false where it cannot be given them.
bool GiveOwnerAndMode(int fd, const struct stat &old)
{
    struct stat now
    {
    };
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

std::string BaseName(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary names: the target's own name, six hexadecimal digits and ".tmp".
constexpr std::size_t TEMPORARY_DIGITS = 6;
constexpr std::string_view TEMPORARY_END = ".tmp";

// Gives a name of its own beside target, ending in ".tmp" so that programs that watch the folder
// pass it by, to what make(name) creates there (a descriptor, or -1 with errno set).
template <typename Make> int CreateNamed(const std::string &target, std::string &name, Make &&make)
{
    static std::atomic<unsigned> serial{0};
    const std::string folder = FolderOf(target);
    const std::string prefix =
        (folder == "/" ? std::string() : folder) + "/" + BaseName(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const unsigned long long seed = (unsigned long long)now.tv_nsec * 2654435761ULL ^
                                        (unsigned long long)getpid() << 20 ^
                                        serial.fetch_add(1) * 40503ULL;
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%0*llx", int(TEMPORARY_DIGITS), seed & 0xFFFFFF);
        name = prefix + suffix + std::string(TEMPORARY_END);
        const int result = make(name);
        if (result >= 0 || errno != EEXIST)
            return result;
    }
    errno = EEXIST;
    return -1;
}

// A temporary file of its own beside target, named at once. Returns its descriptor, or -1 with
// errno set.
int CreateTemporary(const std::string &target, int mode, std::string &name)
{
    return CreateNamed(target, name, [mode](const std::string &candidate) {
        return ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                      mode);
    });
}

// A file without a name in target's folder, where the file system makes one (O_TMPFILE): nothing
// is added to the folder until the file is whole and on the disk, and a save cut short leaves
// nothing behind. Returns its descriptor, or -1.
int CreateUnnamed(const std::string &target, int mode)
{
    return ::open(FolderOf(target).c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, mode);
}

// Gives the unnamed file its temporary name beside target; false with errno set.
bool NameUnnamed(int fd, const std::string &target, std::string &name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return CreateNamed(target, name, [&self](const std::string &candidate) {
               return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(),
                               AT_SYMLINK_FOLLOW);
           }) == 0;
}

// For a folder that takes no new file, or a new file that cannot be given the old one's owner:
// the file is written over in place. It is first given room for the new bytes, so that a full
// disk fails before any old byte is overwritten (emptying the file first, as a plain rewrite does,
// would lose it there).
ReplaceResult WriteRegularInPlace(const std::string &target, std::string_view bytes)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Failure(ReplaceError::CannotCreate, errno);
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0) {
        CloseQuietly(fd);
        return Failure(ReplaceError::WriteFailed, errno);
    }
    const off_t size = off_t(bytes.size());
    if (size > info.st_size) {
        if (const int error = ::posix_fallocate(fd, 0, size)) {
            ::close(fd);
            return WriteFailure(error);
        }
    }
    if (!WriteAll(fd, bytes, 0, true) || ::ftruncate(fd, size) != 0 || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return WriteFailure(error);
    }
    if (!Close(fd))
        return WriteFailure(errno);
    SyncFolder(FolderOf(target)); // the file's own flush is what counts; its folder is unchanged
    return {};
}

// A device, a FIFO or the like: opened and written to, as cp does; never replaced.
ReplaceResult WriteOther(const std::string &path, std::string_view bytes, FileKind kind)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Failure(ReplaceError::CannotCreate, errno, kind);
    // Only what can keep bytes can be flushed: a FIFO or a terminal answers EINVAL.
    if (!WriteAll(fd, bytes, 0, false) || (::fsync(fd) != 0 && errno != EINVAL)) {
        ReplaceResult failed = WriteFailure(errno);
        ::close(fd);
        failed.kind = kind;
        return failed;
    }
    if (!Close(fd)) {
        ReplaceResult failed = WriteFailure(errno);
        failed.kind = kind;
        return failed;
    }
    return {ReplaceError::None, 0, kind, {}};
}

// Replaces the regular file target (or makes it, where old is null) through a new file in its
// folder: unnamed where the file system allows, named only once it is whole and on the disk.
ReplaceResult ReplaceRegular(const std::string &path, const std::string &target,
                             std::string_view bytes, const struct stat *old, bool tryUnnamed)
{
    const int mode = old ? 0600 : 0666;
    std::string temporary;
    // A file system without unnamed files gets a temporary file named from the start.
    int fd = tryUnnamed ? CreateUnnamed(target, mode) : -1;
    const bool unnamed = fd >= 0;
    if (!unnamed)
        fd = CreateTemporary(target, mode, temporary);
    if (fd < 0) {
        const int error = errno;
        if (FolderGone(path))
            return Failure(ReplaceError::FolderGone, 0);
        if (old)
            return WriteRegularInPlace(target, bytes);
        return Failure(ReplaceError::CannotCreate, error);
    }
    const auto abandon = [&](ReplaceResult failed) {
        CloseQuietly(fd);
        if (!unnamed)
            ::unlink(temporary.c_str());
        return failed;
    };
    if (old && !GiveOwnerAndMode(fd, *old)) {
        abandon({});
        return WriteRegularInPlace(target, bytes);
    }
    if (!WriteAll(fd, bytes, 0, false) || ::fsync(fd) != 0)
        return abandon(WriteFailure(errno));
    if (unnamed && !NameUnnamed(fd, target, temporary)) {
        // No /proc to name the file through, say: written again, under a name from the start.
        abandon({});
        return ReplaceRegular(path, target, bytes, old, false);
    }
    if (!Close(fd)) {
        const ReplaceResult failed = WriteFailure(errno);
        ::unlink(temporary.c_str());
        return failed;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const ReplaceResult failed = WriteFailure(errno);
        ::unlink(temporary.c_str());
        return failed;
    }
    if (!SyncFolder(FolderOf(target)))
        return Failure(ReplaceError::WriteFailed, errno);
    return {};
}

} // namespace

FileKind KindOf(unsigned mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISFIFO(mode))
        return FileKind::Fifo;
    if (S_ISCHR(mode))
        return FileKind::CharacterDevice;
    if (S_ISBLK(mode))
        return FileKind::BlockDevice;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    return FileKind::Other;
}

std::string FolderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A deleted working folder still answers to ".", with no link left to it.
bool FolderGone(const std::string &path)
{
    struct stat folder
    {
    };
    if (::stat(FolderOf(path).c_str(), &folder) != 0)
        return errno == ENOENT;
    return folder.st_nlink == 0;
}

std::string ReplacedFile(const std::string &path)
{
    struct stat link
    {
    };
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    char *const real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string target = real;
    std::free(real);
    return target;
}

std::optional<std::string_view> TemporaryFileOf(std::string_view name)
{
    constexpr std::size_t tail = 1 + TEMPORARY_DIGITS + TEMPORARY_END.size();
    if (name.size() <= tail || !name.ends_with(TEMPORARY_END) || name[name.size() - tail] != '.')
        return std::nullopt;
    const std::string_view digits = name.substr(name.size() - tail + 1, TEMPORARY_DIGITS);
    for (const char c : digits) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    }
    return name.substr(0, name.size() - tail);
}

int RemoveLeftTemporaries(const std::string &file)
{
    const std::string target = ReplacedFile(file);
    const std::string folder = FolderOf(target);
    const std::string base = BaseName(target);
    DIR *const entries = ::opendir(folder.c_str());
    if (!entries)
        return errno == ENOENT ? 0 : errno;
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent *const entry = ::readdir(entries);
        if (!entry) {
            if (errno != 0 && error == 0)
                error = errno;
            break;
        }
        const std::string_view name = entry->d_name;
        if (TemporaryFileOf(name) != base)
            continue;
        const std::string path = (folder == "/" ? std::string() : folder) + "/" + std::string(name);
        if (::unlink(path.c_str()) != 0 && errno != ENOENT && error == 0)
            error = errno;
    }
    ::closedir(entries);
    return error;
}

ReplaceResult ReplaceFileContents(const std::string &path, std::string_view bytes,
                                  NotRegular notRegular)
{
    struct stat old
    {
    };
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        if (FolderGone(path))
            return Failure(ReplaceError::FolderGone, 0);
        return {ReplaceError::CannotCreate, EISDIR, FileKind::Other,
                "Il nome di file fa riferimento ad una cartella"};
    }
    if (exists && !S_ISREG(old.st_mode)) {
        if (notRegular == NotRegular::Refuse)
            return Failure(ReplaceError::NotRegularFile, 0, KindOf(old.st_mode));
        return WriteOther(path, bytes, KindOf(old.st_mode));
    }
    const std::string target = exists ? ReplacedFile(path) : path;
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        const int error = errno;
        if (FolderGone(path))
            return Failure(ReplaceError::FolderGone, 0);
        return Failure(ReplaceError::CannotCreate, error);
    }

    return ReplaceRegular(path, target, bytes, exists ? &old : nullptr, true);
}
