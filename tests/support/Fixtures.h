#pragma once

#include "FileError.h"
#include "RecordTable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

// A file operation's error as a child process's exit status: 0 for none, else its errno, or 255
// for a failure the system reported no number for.
inline int ExitStatusOf(const FileError &error)
{
    return !error.failed() ? 0 : error.number != 0 ? error.number : 255;
}

// A record as the archive file holds it: date, description, notice and renewal, each padded with
// spaces to its width (a longer text is kept whole), and the line's CR LF.
QByteArray ArchiveLine(const QByteArray &date, const QByteArray &description,
                       const QByteArray &notice, const QByteArray &renewal);

// A file's bytes, or "<unreadable>" when it cannot be read.
QByteArray ReadBytes(const QString &path);
bool WriteBytes(const QString &path, const QByteArray &bytes);

// Bytes of no kind at all, the same for the same seed.
QByteArray RandomBytes(qsizetype size, quint32 seed);

// A table loaded with these records, each as date, description, notice and renewal.
RecordTable TableOf(const QList<QStringList> &records);

// The archive's own types, as Qt's for the comparisons of Qt Test.
QString QText(const std::u16string &text);
QByteArray QBytes(const std::string &bytes);
// A path in the file system's bytes, as the archive takes it.
std::string NativePath(const QString &path);
// A QByteArray's bytes as the archive reads them: a view, valid while bytes is.
std::string_view View(const QByteArray &bytes);
