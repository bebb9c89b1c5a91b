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
    for (const QStringList &r : records)
        table.AddLoadedRecord(r[0], r[1], r[2], r[3]);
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
