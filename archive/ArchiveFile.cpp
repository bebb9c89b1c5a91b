#include "ArchiveFile.h"

#include "ArchiveParser.h"
#include "CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

FileKind KindOf(mode_t mode)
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

// A deleted working folder still answers to ".", with no link left to it.
bool FolderGone(const QString &path)
{
    struct stat folder
    {
    };
    if (stat(QFile::encodeName(QFileInfo(path).path()).constData(), &folder) != 0)
        return errno == ENOENT;
    return folder.st_nlink == 0;
}

LoadResult LoadFailure(LoadError error, const QString &detail = QString(),
                       FileKind kind = FileKind::Regular)
{
    LoadResult result;
    result.error = error;
    result.detail = detail;
    result.kind = kind;
    return result;
}

// The archive open for reading. Only a regular file is opened at all, so that a FIFO cannot block
// the program and a device cannot feed it without end; the open itself does not wait either, and
// what was opened is looked at again, in case the name was given to something else meanwhile.
class ArchiveInput
{
    int fd = -1; // before result, which the constructor's Open fills

public:
    explicit ArchiveInput(const QString &path) : result(Open(QFile::encodeName(path), path)) {}
    ~ArchiveInput()
    {
        if (fd >= 0)
            ::close(fd);
    }
    ArchiveInput(const ArchiveInput &) = delete;
    ArchiveInput &operator=(const ArchiveInput &) = delete;

    bool IsOpen() const { return fd >= 0; }

    // Reads the file to its end in pieces of a fixed size, handing each to consume, and puts the
    // fingerprint of what was read, or the error, into result.
    template <typename Consume> void ReadAll(Consume &&consume)
    {
        // Aligned to a page: the kernel copies into an unaligned buffer several times slower.
        constexpr qsizetype PIECE = 1 << 20;
        const std::unique_ptr<char, decltype(&std::free)> buffer(
            static_cast<char *>(std::aligned_alloc(4096, PIECE)), &std::free);
        if (!buffer) {
            result = LoadFailure(LoadError::ReadFailed, SystemWords(ENOMEM));
            return;
        }
        XXH3_state_t hash;
        XXH3_INITSTATE(&hash);
        XXH3_128bits_reset(&hash);
        qint64 size = 0;
        for (;;) {
            const ssize_t got = ::read(fd, buffer.get(), PIECE);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                result = LoadFailure(LoadError::ReadFailed, SystemWords(errno));
                return;
            }
            if (got == 0)
                break;
            XXH3_128bits_update(&hash, buffer.get(), size_t(got));
            size += got;
            consume(buffer.get(), qsizetype(got));
        }
        const XXH128_hash_t digest = XXH3_128bits_digest(&hash);
        result.fingerprint = {size, {digest.low64, digest.high64}};
    }

    LoadResult result;

private:
    LoadResult Open(const QByteArray &name, const QString &path)
    {
        struct stat info
        {
        };
        if (stat(name.constData(), &info) != 0) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR)
                return LoadFailure(FolderGone(path) ? LoadError::FolderGone : LoadError::NotFound);
            return LoadFailure(error == EACCES ? LoadError::AccessDenied : LoadError::ReadFailed,
                               SystemWords(error));
        }
        if (S_ISDIR(info.st_mode))
            return LoadFailure(LoadError::IsFolder);
        if (!S_ISREG(info.st_mode))
            return LoadFailure(LoadError::NotRegularFile, QString(), KindOf(info.st_mode));
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            return LoadFailure(error == EACCES   ? LoadError::AccessDenied
                               : error == ENOENT ? LoadError::NotFound
                                                 : LoadError::ReadFailed,
                               SystemWords(error));
        }
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            const LoadResult failed =
                LoadFailure(LoadError::NotRegularFile, QString(), KindOf(info.st_mode));
            ::close(fd);
            fd = -1;
            return failed;
        }
        return LoadResult();
    }
};

// Qt reports a full disk as a plain write error, so the disk itself is asked.
SaveError ErrorOf(const QFileDevice &file, const QString &path, qsizetype needed)
{
    const bool full = file.error() == QFileDevice::ResourceError ||
                      QStorageInfo(QFileInfo(path).absolutePath()).bytesAvailable() < needed;
    return full ? SaveError::DiskFull : SaveError::WriteFailed;
}

// For a folder that takes no new file, where the archive itself may be written: the archive is
// written over in place. It is first given room for the new bytes, so that a full disk fails
// before any old byte is overwritten (emptying the file first, as a plain rewrite does, would lose
// the archive there).
SaveResult WriteInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return {SaveError::CannotCreate, file.errorString()};
    if (bytes.size() > file.size()) {
        if (const int error = posix_fallocate(file.handle(), 0, bytes.size()))
            return {error == ENOSPC ? SaveError::DiskFull : SaveError::WriteFailed,
                    SystemWords(error)};
    }
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.resize(bytes.size()) ||
        fsync(file.handle()) != 0)
        return {ErrorOf(file, path, bytes.size()), file.errorString()};
    return {};
}

// The new file takes the old one's owner, group and mode; false where it cannot be given them.
bool GiveOwnerAndMode(int fd, const struct stat &old)
{
    struct stat now
    {
    };
    if (fstat(fd, &now) != 0)
        return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    return fchmod(fd, old.st_mode & 07777) == 0;
}

// A rename lives in the folder: until the folder itself is on the disk, a power cut can bring the
// old file back.
bool SyncFolderOf(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QString folder = QFileInfo(target.isEmpty() ? path : target).path();
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

} // namespace

qsizetype ParseArchive(const QByteArray &bytes, RecordTable &table)
{
    ArchiveParser parser(table);
    parser.Feed(bytes.constData(), bytes.size());
    return parser.Finish();
}

QByteArray FormatArchive(const RecordTable &table)
{
    QByteArray out;
    out.reserve(qsizetype(table.Count()) * (LINE_WIDTH + 2));
    for (qint16 n = 1; n <= table.Count(); ++n) {
        for (const FieldLayout &field : FIELD_LAYOUT)
            CodePage::AppendField(out, table.Field(field.column, n), field.width);
        out.append("\r\n", 2);
    }
    return out;
}

LoadResult LoadArchive(RecordTable &table, const QString &path)
{
    table.BeginLoad();
    ArchiveInput input(path);
    if (!input.IsOpen())
        return input.result;
    table.ForgetRecords();
    ArchiveParser parser(table);
    input.ReadAll([&parser](const char *data, qsizetype size) { parser.Feed(data, size); });
    if (input.result.error == LoadError::None)
        input.result.recordsLeftOut = parser.Finish();
    return input.result;
}

ArchiveState StateSince(const ArchiveFingerprint &loaded, const QString &path)
{
    ArchiveInput input(path);
    switch (input.result.error) {
    case LoadError::None:
        break;
    case LoadError::AccessDenied:
    case LoadError::ReadFailed:
        return ArchiveState::Changed;
    default:
        return ArchiveState::Gone;
    }
    input.ReadAll([](const char *, qsizetype) {});
    return input.result.error == LoadError::None && input.result.fingerprint == loaded
               ? ArchiveState::Unchanged
               : ArchiveState::Changed;
}

SaveResult SaveArchive(const RecordTable &table, const QString &path)
{
    const QByteArray bytes = FormatArchive(table);
    struct stat old
    {
    };
    const bool exists = stat(QFile::encodeName(path).constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode))
        return {SaveError::NotRegularFile, QString(), KindOf(old.st_mode)};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (FolderGone(path))
            return {SaveError::FolderGone, QString()};
        if (exists && S_ISREG(old.st_mode) && QFileInfo(path).isWritable())
            return WriteInPlace(path, bytes);
        return {SaveError::CannotCreate, file.errorString()};
    }
    if (exists && !GiveOwnerAndMode(file.handle(), old)) {
        file.cancelWriting();
        return WriteInPlace(path, bytes);
    }
    // Qt 6.4's commit() renames the temporary file even when its last flush failed, so a short
    // write (a full disk, a file size limit) is caught here, before commit can hide it.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const SaveResult failed{ErrorOf(file, path, bytes.size()), file.errorString()};
        file.cancelWriting();
        return failed;
    }
    if (!file.commit())
        return {ErrorOf(file, path, bytes.size()), file.errorString()};
    if (!SyncFolderOf(path))
        return {SaveError::WriteFailed, SystemWords(errno)};
    return {};
}
