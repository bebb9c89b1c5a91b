/*
 * Looks an errno value up in a small table of Italian texts, and leaves a number that is not there
 * to strerror.
 */
#include "SystemErrors.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Searched from the top, so a number entered twice would answer with its first text. Order matters
// in no other way.
constexpr std::pair<int, const char *> SYSTEM_ERRORS[] = {
    {EACCES, "Permesso negato"},
    {EPERM, "Operazione non permessa"},
    {ENOENT, "File o cartella inesistente"},
    {ENOSPC, "Spazio esaurito sul dispositivo"},
    {EDQUOT, "Quota del disco superata"},
    {EROFS, "Il disco è in sola lettura"},
    {EIO, "Errore di input/output"},
    {EFBIG, "File troppo grande"},
    {EISDIR, "È una cartella"},
    {ENOTDIR, "Non è una cartella"},
    {EEXIST, "Il file esiste già"},
    {EMFILE, "Troppi file aperti"},
    {ENFILE, "Troppi file aperti nel sistema"},
    {ENAMETOOLONG, "Nome del file troppo lungo"},
    {ELOOP, "Troppi livelli di collegamenti simbolici"},
    {ETXTBSY, "File occupato"},
    {EBUSY, "Dispositivo o risorsa occupati"},
    {ENOMEM, "Memoria esaurita"},
    {ESTALE, "Riferimento scaduto a un file di rete"},
    {ENXIO, "Dispositivo inesistente"},
    {ENODEV, "Dispositivo inesistente"},
    {EINVAL, "Argomento non valido"},
    {EAGAIN, "Risorsa momentaneamente non disponibile"},
    {EINTR, "Operazione interrotta"},
};

} // namespace

std::string SystemErrorText(int errorNumber)
{
    for (const auto &[number, text] : SYSTEM_ERRORS)
        if (number == errorNumber)
            return text;
    // Reached by 0 too, which is no errno constant. The words are copied into the returned string
    // at once, because a later strerror call may overwrite the buffer they stand in.
    return std::strerror(errorNumber);
}
