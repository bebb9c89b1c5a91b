#include "ArchiveErrors.h"

namespace {

QString WithDetail(const QString &reason, const QString &detail)
{
    return detail.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, detail);
}

QString InPlaceOfTheFile(FileKind kind)
{
    switch (kind) {
    case FileKind::Fifo:
        return QStringLiteral("Al posto del file c'è una pipe con nome (FIFO), non un file.");
    case FileKind::CharacterDevice:
        return QStringLiteral("Al posto del file c'è un dispositivo a caratteri (come /dev/zero o "
                              "/dev/urandom), non un file.");
    case FileKind::BlockDevice:
        return QStringLiteral("Al posto del file c'è un dispositivo a blocchi (un disco), non un "
                              "file.");
    case FileKind::Socket:
        return QStringLiteral("Al posto del file c'è un socket, non un file.");
    case FileKind::Regular:
    case FileKind::Other:
        break;
    }
    return QStringLiteral("Al posto del file c'è qualcosa che non è un file normale.");
}

} // namespace

QString DescribeLoadError(const LoadResult &result)
{
    switch (result.error) {
    case LoadError::NotFound:
        return QStringLiteral("Il file non esiste.");
    case LoadError::IsFolder:
        return QStringLiteral("Al posto del file c'è una cartella con lo stesso nome.");
    case LoadError::NotRegularFile:
        return InPlaceOfTheFile(result.kind);
    case LoadError::FolderGone:
        return QStringLiteral("La cartella non esiste.");
    case LoadError::AccessDenied:
        return QStringLiteral("Accesso negato: manca il permesso di leggere il file.");
    case LoadError::ReadFailed:
    case LoadError::None:
        break;
    }
    return WithDetail(QStringLiteral("Errore di lettura."), result.detail);
}

QString DescribeSaveError(const SaveResult &result)
{
    switch (result.error) {
    case SaveError::CannotCreate:
        return WithDetail(QStringLiteral("Non è possibile scrivere il file."), result.detail);
    case SaveError::NotRegularFile:
        return InPlaceOfTheFile(result.kind);
    case SaveError::FolderGone:
        return QStringLiteral("La cartella dell'archivio non esiste più: è stata cancellata o "
                              "spostata mentre il programma era aperto.");
    case SaveError::DiskFull:
        return WithDetail(QStringLiteral("Il disco è pieno."), result.detail);
    case SaveError::WriteFailed:
    case SaveError::None:
        break;
    }
    return WithDetail(QStringLiteral("Errore di scrittura."), result.detail);
}
