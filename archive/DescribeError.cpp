#include "DescribeError.h"

#include "SystemErrors.h"

namespace {

std::string WithSystemWords(const std::string &sentence, int number)
{
    return number == 0 ? sentence : sentence + " (" + SystemErrorText(number) + ")";
}

std::string InPlaceOfTheFile(FileKind kind)
{
    switch (kind) {
    case FileKind::Folder:
        return "Al posto del file c'è una cartella con lo stesso nome.";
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

std::string ReadFailure(int number)
{
    switch (number) {
    case ENOENT:
        return "Il file non esiste.";
    case EACCES:
        return "Accesso negato: manca il permesso di leggere il file.";
    default:
        return WithSystemWords("Errore di lettura.", number);
    }
}

std::string WriteFailure(int number)
{
    switch (number) {
    case ENOSPC:
    case EDQUOT:
        return WithSystemWords("Il disco è pieno.", number);
    case EFBIG:
        return WithSystemWords("Il file supera il limite alla dimensione dei file imposto a questo "
                               "programma.",
                               number);
    default:
        return WithSystemWords("Errore di scrittura.", number);
    }
}

} // namespace

std::string DescribeError(const FileError &error)
{
    if (error.folderGone)
        return "La cartella non esiste.";
    if (error.refusedWhatIsThere())
        return InPlaceOfTheFile(error.kind);
    switch (error.step) {
    case FileError::Step::Read:
        return ReadFailure(error.number);
    case FileError::Step::Open:
        return WithSystemWords("Non è possibile scrivere il file.", error.number);
    case FileError::Step::Write:
        return WriteFailure(error.number);
    case FileError::Step::Create:
        return WithSystemWords("Non è possibile creare il file.", error.number);
    case FileError::Step::Remove:
        return WithSystemWords("Non è possibile togliere il file.", error.number);
    case FileError::Step::ListFolder:
        return WithSystemWords("Non è possibile leggere la cartella.", error.number);
    case FileError::Step::MakeFolder:
        return WithSystemWords("Non è possibile creare la cartella.", error.number);
    case FileError::Step::None:
        break;
    }
    return {};
}
