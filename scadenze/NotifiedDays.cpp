#include "NotifiedDays.h"

#include "DescribeError.h"
#include "FileReplace.h"
#include "Paths.h"
#include "SmallFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char FILE_NAME[] = "notifiche";
// Far more than the lines of every archive a user could notify from.
constexpr size_t MOST_BYTES = 1 << 20;

std::string Quoted(const std::string &path)
{
    return "\"" + path + "\"";
}

// The folder and those above it that are missing, each private to the user as the XDG base
// directories want.
FileError MakeFolders(const std::string &folder)
{
    // For /a/b this makes /a, then /a/b: the search starts at 1 to skip the root's slash, and on
    // the last turn npos makes substr take the whole path.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        // A folder already there is no error, and keeps the permissions it has.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return {FileError::Step::MakeFolder, part, errno};
        if (end == std::string::npos)
            return {};
    }
}

std::string DayText(Day day)
{
    const std::chrono::year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()));
    return text;
}

// Accepts the shape DayText writes, such as 2024-03-05; a date of that shape that is not in the
// calendar, such as 2024-02-30, is turned down by ok().
std::optional<Day> DayOf(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i) {
        for (const char c : text.substr(starts[i], lengths[i])) {
            if (c < '0' || c > '9')
                return std::nullopt;
            parts[i] = parts[i] * 10 + (c - '0');
        }
    }
    const std::chrono::year_month_day date{std::chrono::year(parts[0]),
                                           std::chrono::month(unsigned(parts[1])),
                                           std::chrono::day(unsigned(parts[2]))};
    if (!date.ok())
        return std::nullopt;
    return Day(date);
}

// Keeps each path on one line, as a line end in it would split the record. The backslash is
// doubled so that a real one followed by n is not read back as a line end.
std::string Escaped(const std::string &path)
{
    std::string out;
    for (const char c : path) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> Unescaped(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end, or before anything but a backslash or n, makes the whole
        // path invalid.
        if (++i == text.size())
            return std::nullopt;
        if (text[i] == '\\')
            out += '\\';
        else if (text[i] == 'n')
            out += '\n';
        else
            return std::nullopt;
    }
    return out;
}

// The lines that read as a day and a path; any other (a file cut short, edited by hand) is left
// out, and dropped at the next record.
std::map<std::string, Day> DaysOf(std::string_view bytes)
{
    std::map<std::string, Day> days;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        const std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        // Ten characters of date, a space and at least one of path make 12.
        if (line.size() < 12 || line[10] != ' ')
            continue;
        const std::optional<Day> day = DayOf(line.substr(0, 10));
        const std::optional<std::string> archive = Unescaped(line.substr(11));
        // A later line for the same archive replaces an earlier one.
        if (day && archive && !archive->empty())
            days[*archive] = *day;
    }
    return days;
}

} // namespace

NotifiedDays::NotifiedDays(std::string stateFolder, FolderLocks &locks)
    : folder(std::move(stateFolder))
{
    if (const FileError made = MakeFolders(folder); made.failed()) {
        problem = "non riesco a creare la cartella dei giorni notificati " + Quoted(made.path) +
                  ": " + DescribeError(made);
        return;
    }
    // The folder itself is locked: the file in it is replaced by a new one at each record, and a
    // lock on the old one would not hold a second run back.
    if (const std::vector<FileError> failed = locks.Lock({folder}); !failed.empty()) {
        problem = "non riesco a riservarmi la cartella dei giorni notificati " + Quoted(folder) +
                  ": " + DescribeError(failed.front());
        return;
    }
    const std::string path = folder + "/" + FILE_NAME;
    std::string bytes;
    // A link is followed, as the record is written through it: else the day done would never be
    // seen done, and every trigger would notify it again.
    const FileError read = ReadSmallFile(path, MOST_BYTES, &bytes, Links::Follow);
    if (read.nothingThere())
        return;
    if (!read.failed()) {
        days = DaysOf(bytes);
        return;
    }
    problem = "non riesco a leggere i giorni notificati in " + Quoted(path) + ": " +
              (read.number == EFBIG
                   ? std::string("Il file è troppo grande per essere quello dei giorni notificati.")
                   : DescribeError(read));
}

bool NotifiedDays::Done(const std::string &archive, Day day) const
{
    const auto found = days.find(archive);
    // The very same day has to match: with 5 March recorded, 4 and 6 March are both not done.
    return found != days.end() && found->second == day;
}

bool NotifiedDays::Record(const std::string &archive, Day day)
{
    days[archive] = day;
    std::string bytes;
    // Each archive's line is written again, since the file is replaced whole; leaving the others
    // out would forget their days.
    for (const auto &[path, done] : days)
        bytes += DayText(done) + " " + Escaped(path) + "\n";
    const std::string path = folder + "/" + FILE_NAME;
    const FileError failed = ReplaceFileContents(path, bytes, NotRegular::Refuse);
    if (!failed.failed())
        return true;
    problem = "non riesco a scrivere il giorno notificato in " + Quoted(path) +
              ", la notifica di oggi potrà ripetersi: " + DescribeError(failed);
    return false;
}

std::string StateFolder()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    // An empty or relative value is passed over, as the XDG rules ask.
    if (state && state[0] == '/')
        return std::string(state) + "/scadiario";
    const char *home = std::getenv("HOME");
    std::string folder = home && home[0] ? home : "";
    if (folder.empty()) {
        if (const passwd *user = ::getpwuid(::getuid()); user && user->pw_dir)
            folder = user->pw_dir;
    }
    return folder + "/.local/state/scadiario";
}

std::string ArchiveIdentity(const std::string &folder)
{
    const std::string archive = ArchivePath(folder);
    // Different links to the same archive thus give the same key.
    if (std::string path = CanonicalPath(archive); !path.empty())
        return path;
    return AbsolutePath(archive);
}
