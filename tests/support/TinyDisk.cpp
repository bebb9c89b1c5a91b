/*
 * Mounts a tmpfs of a given size over a folder, fills it on request down to a chosen amount of
 * free space, and detaches it at the end.
 */
#include "TinyDisk.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <sys/mount.h>

TinyDisk::TinyDisk(const QString &folder, int kibibytes) : folder(folder)
{
    const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0755";
    isMounted =
        mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

TinyDisk::~TinyDisk()
{
    // MNT_DETACH takes the disk off the folder even while a file on it is open.
    if (isMounted)
        umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

bool TinyDisk::Fill(const QString &name, qint64 leftBytes) const
{
    QFile filler(QDir(folder).filePath(name));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(512, 'f');
    while (QStorageInfo(folder).bytesAvailable() >= leftBytes) {
        // A short write means a full disk.
        if (filler.write(block) != block.size())
            break;
    }
    return QStorageInfo(folder).bytesAvailable() < leftBytes;
}
