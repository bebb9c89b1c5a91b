/*
 * Creates the archive as a zero-byte file; NewOnly makes open() itself refuse an existing one.
 */
#include "NewArchive.h"

#include "ArchiveFile.h"

#include <QFile>

QString CreateEmptyArchive()
{
    QFile file(QString::fromLatin1(ARCHIVE_FILE_NAME));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.errorString();
    return QString();
}
