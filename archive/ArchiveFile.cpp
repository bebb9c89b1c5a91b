#include "ArchiveFile.h"

#include "CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Splits the data into lines. The next CR and the next LF are each searched for once and kept,
// so that a file with only one kind of line end is not searched to its end for every line.
class LineReader
{
public:
    LineReader(const char *begin, const char *end)
        : pos(begin), end(end), nextCr(Find(begin, '\r')), nextLf(Find(begin, '\n'))
    {
    }

    // The next line without its end (CR LF, LF or a lone CR); false at the end of the data.
    bool next(const char *&lineStart, qsizetype &lineSize)
    {
        if (pos == end)
            return false;
        if (nextCr < pos)
            nextCr = Find(pos, '\r');
        if (nextLf < pos)
            nextLf = Find(pos, '\n');
        const char *lineEnd = std::min(nextCr, nextLf);
        lineStart = pos;
        lineSize = lineEnd - pos;
        pos = lineEnd;
        if (pos != end && *pos++ == '\r' && pos != end && *pos == '\n')
            ++pos;
        return lineSize > 0;
    }

private:
    const char *Find(const char *from, char c) const
    {
        const void *found = std::memchr(from, c, size_t(end - from));
        return found ? static_cast<const char *>(found) : end;
    }

    const char *pos;
    const char *end;
    const char *nextCr;
    const char *nextLf;
};

QString FieldOf(const char *line, qsizetype size, const FieldLayout &field, bool toLineEnd)
{
    if (field.start >= size)
        return QString();
    const qsizetype available = size - field.start;
    return CodePage::Decode(line + field.start,
                            toLineEnd ? available : std::min(available, field.width));
}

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
                    QString::fromLocal8Bit(std::strerror(error))};
    }
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.resize(bytes.size()) ||
        fsync(file.handle()) != 0)
        return {ErrorOf(file, path, bytes.size()), file.errorString()};
    return {};
}

} // namespace

qsizetype ParseArchive(const QByteArray &bytes, RecordTable &table)
{
    LineReader reader{bytes.constData(), bytes.constData() + bytes.size()};
    const char *line = nullptr;
    qsizetype size = 0;
    qsizetype leftOut = 0;
    while (reader.next(line, size)) {
        if (table.Count() >= RecordTable::MAX_RECORDS) {
            ++leftOut;
            continue;
        }
        table.AddLoadedRecord(FieldOf(line, size, FIELD_LAYOUT[0], false),
                              FieldOf(line, size, FIELD_LAYOUT[1], false),
                              FieldOf(line, size, FIELD_LAYOUT[2], false),
                              FieldOf(line, size, FIELD_LAYOUT[3], true));
    }
    return leftOut;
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
    const QFileInfo info(path);
    if (!info.exists())
        return {LoadError::NotFound, QString(), 0};
    if (info.isDir())
        return {LoadError::IsFolder, QString(), 0};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {info.isReadable() ? LoadError::ReadFailed : LoadError::AccessDenied,
                file.errorString(), 0};
    table.ForgetRecords();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {LoadError::ReadFailed, file.errorString(), 0};
    file.close();
    return {LoadError::None, QString(), ParseArchive(bytes, table)};
}

SaveResult SaveArchive(const RecordTable &table, const QString &path)
{
    const QByteArray bytes = FormatArchive(table);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (QFileInfo(path).isFile() && QFileInfo(path).isWritable())
            return WriteInPlace(path, bytes);
        return {SaveError::CannotCreate, file.errorString()};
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
    return {};
}
