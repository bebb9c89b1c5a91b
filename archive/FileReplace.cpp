#include "FileReplace.h"

#include "Posix.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Step = FileError::Step;

FileError Failed(Step step, const std::string &path, int number, FileKind kind = FileKind::Regular)
{
    return {step, path, number, kind, false};
}

// The folder is gone: nothing can be written there any more.
FileError Gone(const std::string &path)
{
    return {Step::Open, path, 0, FileKind::Regular, true};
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
// pass it by, to what make(name) creates there; false, with errno set, where it creates nothing.
template <typename Make> bool NameBeside(const std::string &target, std::string &name, Make &&make)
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
        if (make(name))
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// A temporary file of its own beside target, named at once; not open, with errno set, on failure.
FileDescriptor CreateTemporary(const std::string &target, int mode, std::string &name)
{
    FileDescriptor fd;
    NameBeside(target, name, [&](const std::string &candidate) {
        fd = FileDescriptor::Open(candidate, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                  mode_t(mode));
        return fd.isOpen();
    });
    return fd;
}

// A file without a name in target's folder, where the file system makes one (O_TMPFILE): nothing
// is added to the folder until the file is whole and on the disk, and a save cut short leaves
// nothing behind.
FileDescriptor CreateUnnamed(const std::string &target, int mode)
{
    return FileDescriptor::Open(FolderOf(target), O_WRONLY | O_TMPFILE | O_CLOEXEC, mode_t(mode));
}

// Gives the unnamed file its temporary name beside target, through /proc; false with errno set.
bool NameUnnamed(const FileDescriptor &fd, const std::string &target, std::string &name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    return NameBeside(target, name, [&self](const std::string &candidate) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) ==
               0;
    });
}

// For a folder that takes no new file, or a new file that cannot be given the old one's owner:
// the file is written over in place. It is first given room for the new bytes, so that a full
// disk fails before any old byte is overwritten (emptying the file first, as a plain rewrite does,
// would lose it there).
FileError WriteRegularInPlace(const std::string &path, const std::string &target,
                              std::string_view bytes)
{
    FileDescriptor fd = FileDescriptor::Open(target, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (!fd.isOpen())
        return Failed(Step::Open, path, errno);
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0)
        return Failed(Step::Write, path, errno);
    const off_t size = off_t(bytes.size());
    if (size > info.st_size) {
        if (const int error = ::posix_fallocate(fd.get(), 0, size))
            return Failed(Step::Write, path, error);
    }
    if (const int error = fd.WriteAllAt(bytes, 0))
        return Failed(Step::Write, path, error);
    if (::ftruncate(fd.get(), size) != 0)
        return Failed(Step::Write, path, errno);
    if (const int error = fd.Sync())
        return Failed(Step::Write, path, error);
    if (const int error = fd.Close())
        return Failed(Step::Write, path, error);
    SyncFolder(FolderOf(target)); // the file's own flush is what counts; its folder is unchanged
    return {};
}

// A device, a FIFO or the like: opened and written to, as cp does; never replaced.
FileError WriteOther(const std::string &path, std::string_view bytes, FileKind kind)
{
    FileDescriptor fd = FileDescriptor::Open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (!fd.isOpen())
        return Failed(Step::Open, path, errno, kind);
    if (const int error = fd.WriteAll(bytes))
        return Failed(Step::Write, path, error, kind);
    // Only what can keep bytes can be flushed: a FIFO or a terminal answers EINVAL.
    if (const int error = fd.Sync(); error != 0 && error != EINVAL)
        return Failed(Step::Write, path, error, kind);
    if (const int error = fd.Close())
        return Failed(Step::Write, path, error, kind);
    return {};
}

// Replaces the regular file target (or makes it, where old is null) through a new file in its
// folder: unnamed where the file system allows, named only once it is whole and on the disk.
FileError ReplaceRegular(const std::string &path, const std::string &target, std::string_view bytes,
                         const struct stat *old, bool tryUnnamed)
{
    const int mode = old ? 0600 : 0666;
    std::string temporary;
    // A file system without unnamed files gets a temporary file named from the start.
    FileDescriptor fd = tryUnnamed ? CreateUnnamed(target, mode) : FileDescriptor();
    const bool unnamed = fd.isOpen();
    if (!unnamed)
        fd = CreateTemporary(target, mode, temporary);
    if (!fd.isOpen()) {
        const int error = errno;
        if (FolderGone(path))
            return Gone(path);
        if (old)
            return WriteRegularInPlace(path, target, bytes);
        return Failed(Step::Open, path, error);
    }
    const auto abandon = [&](FileError failed) {
        fd = FileDescriptor();
        if (!unnamed)
            ::unlink(temporary.c_str());
        return failed;
    };
    if (old && !GiveOwnerAndMode(fd.get(), *old)) {
        abandon({});
        return WriteRegularInPlace(path, target, bytes);
    }
    if (const int error = fd.WriteAll(bytes))
        return abandon(Failed(Step::Write, path, error));
    if (const int error = fd.Sync())
        return abandon(Failed(Step::Write, path, error));
    if (unnamed && !NameUnnamed(fd, target, temporary)) {
        // No /proc to name the file through, say: written again, under a name from the start.
        abandon({});
        return ReplaceRegular(path, target, bytes, old, false);
    }
    if (const int error = fd.Close()) {
        ::unlink(temporary.c_str());
        return Failed(Step::Write, path, error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Failed(Step::Write, path, error);
    }
    if (const int error = SyncFolder(FolderOf(target)))
        return Failed(Step::Write, path, error);
    return {};
}

} // namespace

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

FileError RemoveLeftTemporaries(const std::string &file)
{
    const std::string target = ReplacedFile(file);
    const std::string folder = FolderOf(target);
    const std::string base = BaseName(target);
    std::vector<std::string> names;
    const int listed = ListFolder(folder, names);
    if (listed == ENOENT)
        return {};
    // Those listed before a failure to read on are removed all the same.
    FileError first = listed ? Failed(Step::ListFolder, folder, listed) : FileError();
    for (const std::string &name : names) {
        if (TemporaryFileOf(name) != base)
            continue;
        const std::string path = (folder == "/" ? std::string() : folder) + "/" + name;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT && !first.failed())
            first = Failed(Step::Remove, path, errno);
    }
    return first;
}

FileError ReplaceFileContents(const std::string &path, std::string_view bytes,
                              NotRegular notRegular)
{
    struct stat old
    {
    };
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        if (FolderGone(path))
            return Gone(path);
        return Failed(Step::Open, path, 0, FileKind::Folder);
    }
    if (exists && !S_ISREG(old.st_mode)) {
        if (notRegular == NotRegular::Refuse)
            return Failed(Step::Open, path, 0, KindOf(old.st_mode));
        return WriteOther(path, bytes, KindOf(old.st_mode));
    }
    const std::string target = exists ? ReplacedFile(path) : path;
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        const int error = errno;
        if (FolderGone(path))
            return Gone(path);
        return Failed(Step::Open, path, error);
    }

    return ReplaceRegular(path, target, bytes, exists ? &old : nullptr, true);
}
