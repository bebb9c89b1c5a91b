/*
 * Builds the records in a RecordTable and formats them in memory before the file is opened; the
 * result is true only when QFile takes every byte.
 */
#include "BenchArchive.h"

#include "ArchiveFile.h"

#include <QFile>
#include <QString>

bool WriteBenchArchive(int records)
{
    RecordTable table;
    table.BeginLoad();
    table.ForgetRecords();
    for (int n = 1; n <= records; ++n)
        table.AddLoadedRecord(u"01/01/2027", QString("Scadenza numero %1").arg(n).toStdU16String(),
                              u"-5", u"1 anno");
    const std::string bytes = FormatArchive(table);
    QFile file(ARCHIVE_FILE_NAME);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}
