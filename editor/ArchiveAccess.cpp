/*
 * Creates the archive or tries opening it; each QFile closes when its function returns.
 */
#include "ArchiveAccess.h"

#include "ArchiveFile.h"

#include <QFile>

QString CreateEmptyArchive()
{
    QFile file(QString::fromLatin1(ARCHIVE_FILE_NAME));
    // NewOnly makes the existence check and the creation one step.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.errorString();
    return QString();
}

bool ArchiveReadable()
{
    QFile file(QString::fromLatin1(ARCHIVE_FILE_NAME));
    return file.open(QIODevice::ReadOnly);
}
