/*
 * Reads the settings text into two paths, and checks on disk whether a path can serve as the
 * iCalendar file. ReadCalendarSettings fetches the bytes, ParseCalendarSettings takes them line by
 * line, and PathOf turns each value into a path; an error gains the key, the line number and the
 * file's name on its way back out. The first bad line ends the parse, and the defaults come back
 * beside the error, so a caller must test error before using the settings.
 */
#include "CalendarSettings.h"

#include "DescribeError.h"
#include "SmallFile.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {

// More than any settings file needs; a larger one is no settings file.
constexpr size_t MAX_SETTINGS_BYTES = 64 * 1024;

bool IsBlank(char c)
{
    // \r is a blank here so that a file with CRLF line ends reads the same as one with plain \n.
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Quoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

// The text as it can be shown in a message: control characters as "?".
std::string Shown(std::string_view text)
{
    // The cast below keeps UTF-8 whole: where char is signed, bytes from 0x80 up are negative and
    // would otherwise fall under 0x20 and become "?".
    std::string shown(text);
    for (char &c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return shown;
}

// A value as a path: its quotes taken off, ~ made the home folder, a relative path taken from it.
// Nothing, with *why set, when it is refused.
std::optional<std::string> PathOf(std::string_view value, const std::string &home, std::string *why)
{
    if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
        const char quote = value.front();
        const size_t close = value.find(quote, 1);
        if (close == std::string_view::npos) {
            *why = std::string("manca la virgoletta che chiude il valore (") + quote + ")";
            return std::nullopt;
        }
        // The value comes trimmed, so the closing quote must be its last character. For "~/a#b"
        // with its quotes, 7 characters, close is 6, and substr(1, 5) leaves ~/a#b.
        if (close + 1 != value.size()) {
            *why = "dopo la virgoletta che chiude il valore c'è dell'altro (un commento va su una "
                   "riga a sé)";
            return std::nullopt;
        }
        value = value.substr(1, close - 1);
    } else if (value.find('#') != std::string_view::npos) {
        *why = "un # nel valore: un commento va su una riga a sé, un nome con # va tra virgolette";
        return std::nullopt;
    }
    // An empty value, bare or between quotes, is a valid answer that turns the calendar off;
    // nullopt is kept for refusals. The checks from here on apply to quoted values too.
    if (value.empty())
        return std::string();
    // A null would cut the path short wherever it is passed on as a C string, and so name another
    // file.
    if (value.find('\0') != std::string_view::npos) {
        *why = "il valore contiene un carattere nullo";
        return std::nullopt;
    }
    if (value == "-") {
        *why = "- non vale: i calendari vanno in un file o in una cartella, non sullo standard "
               "output";
        return std::nullopt;
    }
    if (value.front() == '$') {
        *why = "le variabili come $HOME non sono espanse: per la cartella home si scrive ~/";
        return std::nullopt;
    }
    if (value == "~")
        return home;
    // Only the ~ is dropped and the slash stays: with home /home/u, ~/a.ics gives /home/u/a.ics.
    if (value.starts_with("~/"))
        return home + std::string(value.substr(1));
    // Must follow the two tests above, which take the accepted forms of ~.
    if (value.front() == '~') {
        *why = "~utente non vale: per la propria cartella home si scrive ~/";
        return std::nullopt;
    }
    if (value.front() == '/')
        return std::string(value);
    return home + "/" + std::string(value);
}

} // namespace

SettingsReading ParseCalendarSettings(std::string_view text, const std::string &home,
                                      const CalendarSettings &defaults)
{
    // Starts from the defaults, so a key that the text doesn't mention keeps its default path.
    SettingsReading reading{defaults, {}};
    int icsLine = 0, vdirLine = 0;
    int number = 0;
    while (!text.empty()) {
        // Blank and comment lines are counted too, so that the number in a message is the one an
        // editor shows.
        ++number;
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // With "ics=a\nvdir=b" end is 5 and 6 bytes go, the line and its \n. A last line without
        // \n gives npos, and emptying the text ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::string_view content = Trimmed(line);
        if (content.empty() || content.front() == '#')
            continue;
        const auto refuse = [&](const std::string &why) {
            // Returns the defaults rather than reading.settings, so keys accepted on earlier lines
            // are not half applied.
            return SettingsReading{defaults, "riga " + std::to_string(number) + ": " + why};
        };
        const size_t equals = content.find('=');
        if (equals == std::string_view::npos)
            return refuse("manca \"chiave = valore\": " + Shown(content));
        const std::string_view key = Trimmed(content.substr(0, equals));
        int *seen = key == "ics" ? &icsLine : key == "vdir" ? &vdirLine : nullptr;
        if (!seen)
            return refuse("chiave sconosciuta " + Quoted(Shown(key)) + " (valgono ics e vdir)");
        // Lines count from 1, so 0 means that the key has not been met yet.
        if (*seen)
            return refuse("la chiave " + std::string(key) + " c'è già alla riga " +
                          std::to_string(*seen));
        *seen = number;
        std::string why;
        const std::optional<std::string> path =
            PathOf(Trimmed(content.substr(equals + 1)), home, &why);
        if (!path)
            return refuse(std::string(key) + ": " + why);
        (key == "ics" ? reading.settings.ics : reading.settings.vdir) = *path;
    }
    return reading;
}

SettingsReading ReadCalendarSettings(const std::string &file, const std::string &home,
                                     const CalendarSettings &defaults)
{
    std::string bytes;
    // A link is followed (settings kept with the user's other dotfiles); a FIFO is not waited on.
    const FileError read = ReadSmallFile(file, MAX_SETTINGS_BYTES, &bytes, Links::Follow);
    // A missing file leaves here with an empty error, before the failures below are told apart.
    if (read.nothingThere())
        return {defaults, {}};
    if (read.failed()) {
        std::string why;
        if (read.kind == FileKind::Folder)
            why = "è una cartella, non un file di impostazioni";
        else if (read.refusedWhatIsThere())
            why = "non è un file normale (una FIFO, un dispositivo o un socket), non lo leggo";
        else if (read.number == EFBIG)
            why = "è troppo grande per un file di impostazioni";
        else
            why = DescribeError(read);
        return {defaults, file + ": " + why};
    }
    SettingsReading reading = ParseCalendarSettings(bytes, home, defaults);
    // The parser's message already starts with the line, so the whole reads like "calendario.conf,
    // riga 3: ics: ...", after the file's path.
    if (!reading.error.empty())
        reading.error = file + ", " + reading.error;
    return reading;
}

std::string RefusedCalendarFile(const std::string &path)
{
    // Tested before stat, since a folder name that does not exist yet would otherwise be accepted
    // below.
    if (path.ends_with('/'))
        return Quoted(path) + " è il nome di una cartella, non di un file";
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return {}; // written when it can be; a folder missing fails the writing, which says why
    // stat looks through links, so a link that leads to a regular file is accepted.
    if (S_ISREG(info.st_mode))
        return {};
    if (S_ISDIR(info.st_mode))
        return Quoted(path) + " è una cartella, non un file";
    if (S_ISFIFO(info.st_mode))
        return Quoted(path) + " è una FIFO, non un file: il rinnovo vi resterebbe in attesa";
    return Quoted(path) + " non è un file normale (un dispositivo o un socket)";
}
