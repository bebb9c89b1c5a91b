/*
 * Turns a FileError into one Italian message, chosen first by what stood at the path, then by the
 * step that failed, then, for some steps, by the error number. DescribeError settles the two cases
 * that need no number before it looks at the step, and hands reading, writing, watching and
 * starting to helpers that give certain numbers a sentence of their own. Everything else goes
 * through DescribeFailure, which joins the sentence and the system's words in one shape.
 */
#include "DescribeError.h"

#include "SystemErrors.h"

namespace {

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
    // DescribeError comes here only for a kind other than Regular. It is listed beside Other, with
    // no default, so that a compiler can point out a kind added later and left without a sentence.
    case FileKind::Regular:
    case FileKind::Other:
        break;
    }
    return "Al posto del file c'è qualcosa che non è un file normale.";
}

// ENOENT and EACCES get sentences that already hold the whole reason, so no system words follow
// them; any other number, such as EIO, keeps the general sentence and adds its words in brackets.
std::string ReadFailure(int number)
{
    switch (number) {
    case ENOENT:
        return "Il file non esiste.";
    case EACCES:
        return "Accesso negato: manca il permesso di leggere il file.";
    default:
        return DescribeFailure("Errore di lettura.", number);
    }
}

std::string WriteFailure(int number)
{
    switch (number) {
    // A used-up quota shares the full disk's sentence; the number is passed on so that the words
    // in brackets can still tell the two apart.
    case ENOSPC:
    case EDQUOT:
        return DescribeFailure("Il disco è pieno.", number);
    case EFBIG:
        return DescribeFailure("Il file supera il limite alla dimensione dei file imposto a questo "
                               "programma.",
                               number);
    default:
        return DescribeFailure("Errore di scrittura.", number);
    }
}

// inotify(7) reports its own limits, on the watches and the instances a user may have, as ENOSPC
// and EMFILE, whose system words would speak of a full disk or of open files.
std::string WatchFailure(int number)
{
    if (number == ENOSPC || number == EMFILE)
        return "Il sistema segue già i cambiamenti di tutte le cartelle che può.";
    return DescribeFailure("Non è possibile seguire i cambiamenti della cartella.", number);
}

std::string StartFailure(int number)
{
    switch (number) {
    case ENOENT:
        return "Il programma non c'è.";
    case EACCES:
        return "Manca il permesso di eseguire il programma.";
    default:
        return DescribeFailure("Non è possibile avviare il programma.", number);
    }
}

} // namespace

std::string DescribeError(const FileError &error)
{
    // Comes before the step: a missing folder can be reported as Step::Open with number 0, which
    // would otherwise read as a file that cannot be written, with no reason given.
    if (error.folderGone)
        return "La cartella non esiste.";
    // Holds only while number is 0. A FIFO that was opened and then failed with EPIPE keeps its
    // kind but has a number, so it goes on to the sentence of its step.
    if (error.refusedWhatIsThere())
        return InPlaceOfTheFile(error.kind);
    switch (error.step) {
    case FileError::Step::Read:
        return ReadFailure(error.number);
    case FileError::Step::Open:
        return DescribeFailure("Non è possibile scrivere il file.", error.number);
    case FileError::Step::Write:
        return WriteFailure(error.number);
    case FileError::Step::Create:
        return DescribeFailure("Non è possibile creare il file.", error.number);
    case FileError::Step::Remove:
        return DescribeFailure("Non è possibile togliere il file.", error.number);
    case FileError::Step::ListFolder:
        return DescribeFailure("Non è possibile leggere la cartella.", error.number);
    case FileError::Step::MakeFolder:
        return DescribeFailure("Non è possibile creare la cartella.", error.number);
    case FileError::Step::Lock:
        return DescribeFailure("Non è possibile bloccare la cartella.", error.number);
    case FileError::Step::Watch:
        return WatchFailure(error.number);
    case FileError::Step::Start:
        return StartFailure(error.number);
    // An error that holds no failure ends here and gives an empty string.
    case FileError::Step::None:
        break;
    }
    return {};
}

std::string DescribeFailure(std::string_view sentence, int number)
{
    // Number 0 means the system gave no reason, so it becomes empty words and the sentence stands
    // alone, rather than followed by a text for "no error".
    return DescribeFailure(sentence, number == 0 ? std::string() : SystemErrorText(number));
}

std::string DescribeFailure(std::string_view sentence, std::string_view words)
{
    std::string described(sentence);
    // "Errore di scrittura." with the words "abc" gives "Errore di scrittura. (abc)"; the test
    // avoids a trailing pair of empty brackets.
    if (!words.empty())
        described.append(" (").append(words).append(")");
    return described;
}
