/*
 * Puts a failed file replacement into words for the user: Reason picks the phrase for the error,
 * and DescribeCalendarError adds the detail when there is one.
 */
#include "CalendarFile.h"

namespace {

std::string Reason(const ReplaceResult &result)
{
    switch (result.error) {
    case ReplaceError::CannotCreate:
        return "non si può creare il file";
    case ReplaceError::NotRegularFile:
        return "al suo posto c'è qualcosa che non è un file normale";
    case ReplaceError::FolderGone:
        return "la cartella non esiste";
    case ReplaceError::DiskFull:
        return "il disco è pieno";
    case ReplaceError::FileTooLarge:
        return "il file supererebbe il limite alla dimensione dei file imposto a questo programma";
    // Shares the general words below with None, which keeps the switch complete without a default.
    case ReplaceError::WriteFailed:
    case ReplaceError::None:
        break;
    }
    return "errore di scrittura";
}

} // namespace

std::string DescribeCalendarError(const ReplaceResult &result)
{
    const std::string reason = Reason(result);
    return result.detail.empty() ? reason : reason + ": " + result.detail;
}
