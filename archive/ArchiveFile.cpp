#include "ArchiveFile.h"

#include "ArchiveParser.h"
#include "CodePage.h"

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

std::string SystemWords(int error)
{
    return std::strerror(error);
}

LoadResult LoadFailure(LoadError error, const std::string &detail = std::string(),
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
    explicit ArchiveInput(const std::string &path) : result(Open(path)) {}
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
        constexpr std::size_t PIECE = 1 << 20;
        const std::unique_ptr<char, decltype(&std::free)> buffer(
            static_cast<char *>(std::aligned_alloc(4096, PIECE)), &std::free);
        if (!buffer) {
            result = LoadFailure(LoadError::ReadFailed, SystemWords(ENOMEM));
            return;
        }
        XXH3_state_t hash;
        XXH3_INITSTATE(&hash);
        XXH3_128bits_reset(&hash);
        std::int64_t size = 0;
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
            consume(buffer.get(), std::size_t(got));
        }
        const XXH128_hash_t digest = XXH3_128bits_digest(&hash);
        result.fingerprint = {size, {digest.low64, digest.high64}};
    }

    LoadResult result;

private:
    LoadResult Open(const std::string &path)
    {
        struct stat info
        {
        };
        if (stat(path.c_str(), &info) != 0) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR)
                return LoadFailure(FolderGone(path) ? LoadError::FolderGone : LoadError::NotFound);
            return LoadFailure(error == EACCES ? LoadError::AccessDenied : LoadError::ReadFailed,
                               SystemWords(error));
        }
        if (S_ISDIR(info.st_mode))
            return LoadFailure(LoadError::IsFolder);
        if (!S_ISREG(info.st_mode))
            return LoadFailure(LoadError::NotRegularFile, std::string(), KindOf(info.st_mode));
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            return LoadFailure(error == EACCES   ? LoadError::AccessDenied
                               : error == ENOENT ? LoadError::NotFound
                                                 : LoadError::ReadFailed,
                               SystemWords(error));
        }
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            const LoadResult failed =
                LoadFailure(LoadError::NotRegularFile, std::string(), KindOf(info.st_mode));
            ::close(fd);
            fd = -1;
            return failed;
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
    if (input.result.error == LoadError::None)
        input.result.recordsLeftOut = parser.Finish();
    return input.result;
}

ArchiveState StateSince(const ArchiveFingerprint &loaded, const std::string &path)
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
    input.ReadAll([](const char *, std::size_t) {});
    return input.result.error == LoadError::None && input.result.fingerprint == loaded
               ? ArchiveState::Unchanged
               : ArchiveState::Changed;
}

SaveResult SaveArchive(const RecordTable &table, const std::string &path)
{
    ReplaceResult replaced = ReplaceFileContents(path, FormatArchive(table), NotRegular::Refuse);
    return {replaced.error, std::move(replaced.detail), replaced.kind};
}

std::string CreateEmptyArchive(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::strerror(errno);
    if (::close(fd) != 0)
        return std::strerror(errno);
    return {};
}

bool ArchiveReadable(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
