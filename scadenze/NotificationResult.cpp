/*
 * Turns a Result into the Italian sentence that says why a notification was not sent. Describe
 * picks the wording by the step that failed and takes the details from the fields filled for that
 * step: a file error, the loader's message or the bus's error. For the last, BusWords translates
 * the standard D-Bus names by table and by prefix, and falls back on the words received.
 */
#include "DescribeError.h"
#include "Notification.h"

#include <string_view>
#include <utility>

namespace {

// The standard errors of D-Bus that a notification meets, in Italian, whatever the system's
// language; any other (a server's own) in the words it came with.
constexpr std::pair<std::string_view, const char *> BUS_ERRORS[] = {
    {"org.freedesktop.DBus.Error.ServiceUnknown", "Nessun programma offre il servizio"},
    {"org.freedesktop.DBus.Error.NameHasNoOwner", "Nessun programma offre il servizio"},
    {"org.freedesktop.DBus.Error.NoReply", "Nessuna risposta"},
    {"org.freedesktop.DBus.Error.Timeout", "Tempo scaduto"},
    {"org.freedesktop.DBus.Error.TimedOut", "Tempo scaduto"},
    {"org.freedesktop.DBus.Error.Disconnected", "Collegamento al bus interrotto"},
    {"org.freedesktop.DBus.Error.NoServer", "Nessun bus a cui collegarsi"},
    {"org.freedesktop.DBus.Error.FileNotFound", "File o cartella inesistente"},
    {"org.freedesktop.DBus.Error.BadAddress", "Indirizzo del bus non valido"},
    {"org.freedesktop.DBus.Error.NotSupported", "Operazione non supportata"},
    {"org.freedesktop.DBus.Error.AccessDenied", "Accesso negato"},
    {"org.freedesktop.DBus.Error.NoMemory", "Memoria esaurita"},
};
// The bus's failures to start a service have names of their own, all under this one.
constexpr std::string_view SPAWN_ERRORS = "org.freedesktop.DBus.Error.Spawn.";

// The view returned may point into result, so it must not outlive it.
std::string_view BusWords(const Notification::Result &result)
{
    for (const auto &[name, words] : BUS_ERRORS)
        if (result.errorName == name)
            return words;
    // Tried after the exact names: org.freedesktop.DBus.Error.Spawn.ChildExited, for one, matches
    // by this prefix alone.
    if (result.errorName.starts_with(SPAWN_ERRORS))
        return "Il servizio non si è avviato";
    // An error without a message is shown by its D-Bus name.
    return result.message.empty() ? result.errorName : result.message;
}

std::string Quoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

} // namespace

namespace Notification {

std::string Describe(const Result &result)
{
    constexpr char NOT_SENT[] = "non posso inviare la notifica: ";
    const std::string loading =
        "non riesco a caricare il modulo delle notifiche " + Quoted(result.module) + ": ";
    switch (result.step) {
    case Result::Step::None:
        break;
    case Result::Step::ProgramFolder:
        return "non trovo la cartella del programma in " + Quoted(result.file.path) + ": " +
               DescribeError(result.file);
    case Result::Step::Module:
        // A failed file means the module's own file could not be examined; otherwise the loader
        // refused it and message holds its words.
        if (result.file.failed())
            return loading + DescribeError(result.file);
        return loading + DescribeFailure("Il sistema non lo carica.", result.message);
    case Result::Step::ModuleVersion:
        return "il modulo delle notifiche " + Quoted(result.module) + " non è di questa versione";
    case Result::Step::Bus:
        return NOT_SENT + DescribeFailure("Non trovo il bus di sessione D-Bus.", BusWords(result));
    case Result::Step::Server:
        return NOT_SENT +
               DescribeFailure("Il servizio delle notifiche non ha risposto.", BusWords(result));
    case Result::Step::NoReason:
        // The conversion is needed: two character arrays cannot be joined with +.
        return std::string(NOT_SENT) + "Il modulo delle notifiche non ha detto perché.";
    }
    // Reached for None: a notification that was sent has nothing to explain.
    return {};
}

} // namespace Notification
