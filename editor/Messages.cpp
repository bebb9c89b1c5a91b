/*
 * Composes the Italian texts for failed loads and saves, records left out, a full archive and
 * nothing to delete. The functions hold no state and show nothing: each returns a finished string
 * for its caller. The reason inside a failure text comes from DescribeLoadError() or
 * DescribeSaveError(), and the record limit from RecordTable::MAX_RECORDS.
 */
#include "Messages.h"

#include "ArchiveErrors.h"

namespace Messages {

QString LoadFailed(const LoadResult &result, const QString &folder)
{
    // One arg() call fills all three places at once, so a "%1" inside the folder's name stays as
    // it is.
    const QString failed =
        QStringLiteral("Non riesco ad aprire l'archivio \"%1\" nella cartella\n"
                       "%2\n\n%3")
            .arg(QLatin1String(ARCHIVE_FILE_NAME), folder, DescribeLoadError(result));
    // Only where there is no file: an empty one made in place of an archive would replace it.
    if (result.error != LoadError::NotFound && result.error != LoadError::IsFolder)
        return failed;
    // arg() binds to the new literal before the + is applied, so this "%1" is filled without
    // touching the text already in failed.
    return failed + QStringLiteral("\n\nPer iniziare un nuovo archivio, create in questa cartella "
                                   "un file vuoto di nome \"%1\".")
                        .arg(QLatin1String(ARCHIVE_FILE_NAME));
}

QString RecordsLeftOut(qsizetype count)
{
    // One arg() fills every place with the same number, so the limit and the count are each passed
    // once though each appears twice.
    return QStringLiteral("L'archivio contiene più di %1 record: sono stati caricati solo i primi "
                          "%1, gli altri %2 no.\n\n"
                          "Se memorizzate i dati, quei %2 record andranno persi.")
        .arg(RecordTable::MAX_RECORDS)
        .arg(count);
}

QString SaveFailed(const SaveResult &result, const QString &folder)
{
    // The program's folder is gone for good: a new one of the same name is not the one it is in.
    if (result.error == SaveError::FolderGone)
        return QStringLiteral("Non riesco a memorizzare i dati in \"%1\".\n\n%2\n\n"
                              "I dati di questa finestra non si possono più memorizzare: "
                              "chiudendo la finestra le modifiche andranno perse.")
            .arg(QLatin1String(ARCHIVE_FILE_NAME), DescribeSaveError(result));
    return QStringLiteral("Non riesco a memorizzare i dati in \"%1\" nella cartella\n%2\n\n%3\n\n"
                          "Le modifiche non sono perse: sono ancora qui. Rimuovete la causa e "
                          "premete di nuovo \"Fine\", oppure chiudete la finestra per rinunciare.")
        .arg(QLatin1String(ARCHIVE_FILE_NAME), folder, DescribeSaveError(result));
}

QString ArchiveFull()
{
    return QStringLiteral("L'archivio è pieno: può contenere al massimo %1 record.")
        .arg(RecordTable::MAX_RECORDS);
}

QString NothingToDelete()
{
    return QStringLiteral("Non c'è nessun record da annullare.");
}

} // namespace Messages
