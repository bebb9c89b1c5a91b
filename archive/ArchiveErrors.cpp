#include "ArchiveErrors.h"

namespace {

QString WithDetail(const QString &reason, const QString &detail)
{
    return detail.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, detail);
}

} // namespace

QString DescribeLoadError(const LoadResult &result)
{
    switch (result.error) {
    case LoadError::NotFound:
        return QStringLiteral("Il file non esiste.");
    case LoadError::IsFolder:
        return QStringLiteral("Al posto del file c'è una cartella con lo stesso nome.");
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
    case SaveError::DiskFull:
        return WithDetail(QStringLiteral("Il disco è pieno."), result.detail);
    case SaveError::WriteFailed:
    case SaveError::None:
        break;
    }
    return WithDetail(QStringLiteral("Errore di scrittura."), result.detail);
}
