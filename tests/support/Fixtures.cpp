/*
 * Converts between Qt's types and the standard ones, and makes the files, tables and bytes that
 * tests start from. The functions share no state; RandomBytes seeds a generator of its own at each
 * call.
 */
#include "Fixtures.h"

#include <QFile>
#include <QRandomGenerator>

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

RecordTable TableOf(const QList<QStringList> &records)
{
    RecordTable table;
    table.BeginLoad();
    table.ForgetRecords();
    // Each record must hold at least four texts, since they are read by place.
    for (const QStringList &r : records)
        table.AddLoadedRecord(r[0].toStdU16String(), r[1].toStdU16String(), r[2].toStdU16String(),
                              r[3].toStdU16String());
    return table;
}

QByteArray RandomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator noise(seed);
    for (char &b : bytes)
        b = char(noise.bounded(256));
    return bytes;
}

QString QText(const std::u16string &text)
{
    return QString::fromStdU16String(text);
}

QByteArray QBytes(const std::string &bytes)
{
    // The size is passed along, so a NUL byte inside does not end the copy.
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

std::string NativePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

std::string_view View(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

QByteArray ArchiveLine(const QByteArray &date, const QByteArray &description,
                       const QByteArray &notice, const QByteArray &renewal)
{
    // The widths add up to 60, so a line whose fields all fit takes 62 bytes with its CR LF.
    return date.leftJustified(10) + description.leftJustified(35) + notice.leftJustified(3) +
           renewal.leftJustified(12) + "\r\n";
}
