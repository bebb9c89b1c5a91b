#include "ArchiveFile.h"

#include "ArchiveParser.h"
#include "CodePage.h"
#include "Posix.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ArchiveFingerprint Fingerprint(std::int64_t size, XXH128_hash_t digest)
{
    return {size, {digest.low64, digest.high64}};
}

using Step = FileError::Step;

LoadResult LoadFailure(const std::string &path, int number, FileKind kind = FileKind::Regular)
{
    LoadResult result;
    result.error = {Step::Read, path, number, kind, false};
    return result;
}

// The archive open for reading. Only a regular file is opened at all, so that a FIFO cannot block
// the program and a device cannot feed it without end; the open itself does not wait either, and
// what was opened is looked at again, in case the name was given to something else meanwhile.
class ArchiveInput
{
    FileDescriptor fd; // before result, which the constructor's Open fills
    std::string path;

public:
    explicit ArchiveInput(const std::string &path) : path(path), result(Open()) {}

    bool IsOpen() const { return fd.isOpen(); }

    // Reads the file to its end in pieces of a fixed size, handing each to consume, and puts the
    // fingerprint of what was read, or the error, into result.
    template <typename Consume> void ReadAll(Consume &&consume)
    {
        // Aligned to a page: the kernel copies into an unaligned buffer several times slower.
        constexpr std::size_t PIECE = 1 << 20;
        const std::unique_ptr<char, decltype(&std::free)> buffer(
            static_cast<char *>(std::aligned_alloc(4096, PIECE)), &std::free);
        if (!buffer) {
            result = LoadFailure(path, ENOMEM);
            return;
        }
        XXH3_state_t hash;
        XXH3_INITSTATE(&hash);
        XXH3_128bits_reset(&hash);
        std::int64_t size = 0;
        for (;;) {
            const ssize_t got = fd.Read(buffer.get(), PIECE);
            if (got < 0) {
                result = LoadFailure(path, errno);
                return;
            }
            if (got == 0)
                break;
            XXH3_128bits_update(&hash, buffer.get(), size_t(got));
            size += got;
            consume(buffer.get(), std::size_t(got));
        }
        const XXH128_hash_t digest = XXH3_128bits_digest(&hash);
        result.fingerprint = Fingerprint(size, digest);
    }

    LoadResult result;

private:
    LoadResult Open()
    {
        struct stat info
        {
        };
        if (stat(path.c_str(), &info) != 0) {
            const int error = errno;
            // A path through something that is no folder names no file either.
            if (error == ENOENT || error == ENOTDIR) {
                LoadResult missing = LoadFailure(path, ENOENT);
                missing.error.folderGone = FolderGone(path);
                return missing;
            }
            return LoadFailure(path, error);
        }
        if (!S_ISREG(info.st_mode))
            return LoadFailure(path, 0, KindOf(info.st_mode));
        fd = FileDescriptor::Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (!fd.isOpen())
            return LoadFailure(path, errno);
        if (fstat(fd.get(), &info) != 0) {
            const LoadResult failed = LoadFailure(path, errno);
            fd = FileDescriptor();
            return failed;
        }
        if (!S_ISREG(info.st_mode)) {
            fd = FileDescriptor();
            return LoadFailure(path, 0, KindOf(info.st_mode));
        }
        return LoadResult();
    }
};

} // namespace

std::ptrdiff_t ParseArchive(std::string_view bytes, RecordTable &table)
{
    ArchiveParser parser(table);
    parser.Feed(bytes.data(), bytes.size());
    return parser.Finish();
}

static_assert(FIELD_LAYOUT[1].start == FIELD_LAYOUT[0].start + FIELD_LAYOUT[0].width &&
                  FIELD_LAYOUT[2].start == FIELD_LAYOUT[1].start + FIELD_LAYOUT[1].width &&
                  FIELD_LAYOUT[3].start == FIELD_LAYOUT[2].start + FIELD_LAYOUT[2].width &&
                  FIELD_LAYOUT[3].start + FIELD_LAYOUT[3].width == LINE_WIDTH,
              "the fields fill their line, one after another");

std::string FormatArchive(const RecordTable &table)
{
    // Every byte is written once, into room made for all of them at the start.
    std::string out(std::size_t(table.Count()) * (LINE_WIDTH + 2), '\0');
    char *line = out.data();
    for (std::int16_t n = 1; n <= table.Count(); ++n, line += LINE_WIDTH + 2) {
        for (const FieldLayout &field : FIELD_LAYOUT)
            CodePage::EncodeField(line + field.start, table.Field(field.column, n), field.width);
        line[LINE_WIDTH] = '\r';
        line[LINE_WIDTH + 1] = '\n';
    }
    return out;
}

LoadResult LoadArchive(RecordTable &table, const std::string &path)
{
    table.BeginLoad();
    ArchiveInput input(path);
    if (!input.IsOpen())
        return input.result;
    table.ForgetRecords();
    ArchiveParser parser(table);
    input.ReadAll([&parser](const char *data, std::size_t size) { parser.Feed(data, size); });
    if (!input.result.error.failed())
        input.result.recordsLeftOut = parser.Finish();
    return input.result;
}

ArchiveState StateSince(const ArchiveFingerprint &loaded, const std::string &path)
{
    ArchiveInput input(path);
    const FileError &opened = input.result.error;
    // No file there any more, or something else in its place; one that cannot be read has changed.
    if (opened.folderGone || opened.refusedWhatIsThere() || opened.number == ENOENT)
        return ArchiveState::Gone;
    if (opened.failed())
        return ArchiveState::Changed;
    input.ReadAll([](const char *, std::size_t) {});
    return !input.result.error.failed() && input.result.fingerprint == loaded
               ? ArchiveState::Unchanged
               : ArchiveState::Changed;
}

FileError SaveArchive(const RecordTable &table, const std::string &path, ArchiveFingerprint *stored)
{
    const std::string bytes = FormatArchive(table);
    const FileError failed = ReplaceFileContents(path, bytes, NotRegular::Refuse);
    if (stored && !failed.failed()) {
        *stored = Fingerprint(std::int64_t(bytes.size()), XXH3_128bits(bytes.data(), bytes.size()));
    }
    return failed;
}

FileError CreateEmptyArchive(const std::string &path)
{
    FileDescriptor fd = FileDescriptor::Open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (!fd.isOpen())
        return {FileError::Step::Create, path, errno};
    if (const int error = fd.Close())
        return {FileError::Step::Create, path, error};
    return {};
}

bool ArchiveReadable(const std::string &path)
{
    return FileDescriptor::Open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC).isOpen();
}
