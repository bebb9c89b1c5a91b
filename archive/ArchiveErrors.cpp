/*
 * Turns the outcome of a failed load, save or replacement into Italian text. Each public function
 * picks a fixed wording by the kind of error, then adds the system's detail where that wording
 * leaves room for it. Loading and saving give whole sentences and share the one that names what
 * stands in the file's place; replacing gives a fragment in lower case, without a full stop, for
 * the caller's own sentence.
 */
#include "ArchiveErrors.h"

#include "SystemErrors.h"

namespace {

// With a detail, "Il disco è pieno." becomes "Il disco è pieno. (detail)"; an empty one adds no
// brackets.
std::string WithDetail(const std::string &reason, const std::string &detail)
{
    return detail.empty() ? reason : reason + " (" + detail + ")";
}

std::string InPlaceOfTheFile(FileKind kind)
{
    // No default case, so that a compiler can warn when a new kind is not handled. Regular and
    // Other share the general sentence after the switch.
    switch (kind) {
    case FileKind::Fifo:
        return "Al posto del file c'è una pipe con nome (FIFO), non un file.";
    case FileKind::CharacterDevice:
        return "Al posto del file c'è un dispositivo a caratteri (come /dev/zero o /dev/urandom), "
               "non un file.";
    case FileKind::BlockDevice:
        return "Al posto del file c'è un dispositivo a blocchi (un disco), non un file.";
    case FileKind::Socket:
        return "Al posto del file c'è un socket, non un file.";
    case FileKind::Regular:
    case FileKind::Other:
        break;
    }
    return "Al posto del file c'è qualcosa che non è un file normale.";
}

} // namespace

std::string DescribeLoadError(const LoadResult &result)
{
    // Meant for a load that failed: None gets the general reading error, just as ReadFailed does.
    // Only that sentence carries the detail; the others leave it out.
    switch (result.error) {
    case LoadError::NotFound:
        return "Il file non esiste.";
    case LoadError::IsFolder:
        return "Al posto del file c'è una cartella con lo stesso nome.";
    case LoadError::NotRegularFile:
        return InPlaceOfTheFile(result.kind);
    case LoadError::FolderGone:
        return "La cartella non esiste.";
    case LoadError::AccessDenied:
        return "Accesso negato: manca il permesso di leggere il file.";
    case LoadError::ReadFailed:
    case LoadError::None:
        break;
    }
    return WithDetail("Errore di lettura.", result.detail);
}

std::string DescribeSaveError(const SaveResult &result)
{
    // None falls to the general writing error here too, so success must be ruled out before the
    // call.
    switch (result.error) {
    case SaveError::CannotCreate:
        return WithDetail("Non è possibile scrivere il file.", result.detail);
    case SaveError::NotRegularFile:
        return InPlaceOfTheFile(result.kind);
    case SaveError::FolderGone:
        return "La cartella dell'archivio non esiste più: è stata cancellata o spostata mentre il "
               "programma era aperto.";
    case SaveError::DiskFull:
        return WithDetail("Il disco è pieno.", result.detail);
    case SaveError::FileTooLarge:
        return WithDetail("Il file supera il limite alla dimensione dei file imposto a questo "
                          "programma.",
                          result.detail);
    case SaveError::WriteFailed:
    case SaveError::None:
        break;
    }
    return WithDetail("Errore di scrittura.", result.detail);
}

std::string DescribeReplaceError(const ReplaceResult &result)
{
    // Stands for WriteFailed and None, which leave it as it is.
    std::string reason = "errore di scrittura";
    switch (result.error) {
    case ReplaceError::CannotCreate:
        reason = "non si può creare il file";
        break;
    case ReplaceError::NotRegularFile:
        reason = "al suo posto c'è qualcosa che non è un file normale";
        break;
    case ReplaceError::FolderGone:
        reason = "la cartella non esiste";
        break;
    case ReplaceError::DiskFull:
        reason = "il disco è pieno";
        break;
    case ReplaceError::FileTooLarge:
        reason =
            "il file supererebbe il limite alla dimensione dei file imposto a questo programma";
        break;
    case ReplaceError::WriteFailed:
    case ReplaceError::None:
        break;
    }
    // The error number comes before the detail: when both are set, only the number's text is
    // added. With neither, the reason stands alone, as in "il disco è pieno".
    if (result.errorNumber != 0)
        return reason + ": " + SystemErrorText(result.errorNumber);
    return result.detail.empty() ? reason : reason + ": " + SystemTextInItalian(result.detail);
}
