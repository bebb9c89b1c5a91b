// scadiario-calendario: brings the calendars of the home folder's archive up to date, the
// iCalendar file and the vdir that scadiario-scadenze writes, where the user's calendario.conf
// says. The calendars' systemd service runs it with --watch: it then refreshes them again at every
// change of the archive, until a refresh fails.
#include "ArchiveFile.h"
#include "ArchiveWatch.h"
#include "CalendarSettings.h"
#include "CommandAnswer.h"
#include "DescribeError.h"
#include "ExitStatus.h"
#include "FileReplace.h"
#include "Posix.h"
#include "RefreshCommandLine.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// A folder named by a variable of the environment, which counts only when it is a path from the
// root.
std::string FolderFromEnvironment(const char *variable, const std::string &otherwise)
{
    const char *const value = std::getenv(variable);
    return value && value[0] == '/' ? std::string(value) : otherwise;
}

std::string HomeFolder()
{
    const char *const home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    const passwd *const user = ::getpwuid(::getuid());
    return user && user->pw_dir ? user->pw_dir : "/";
}

int RunAndWait(const std::string &program, const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (const int error =
            ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ)) {
        Complain(REFRESH_PROGRAM_NAME, "non riesco ad avviare " + program + ": " +
                                           DescribeError({FileError::Step::Start, program, error}));
        return FAILURE;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            Complain(REFRESH_PROGRAM_NAME,
                     "non riesco ad attendere " + program + ": " +
                         DescribeFailure("Il sistema non dice come è finito.", errno));
            return FAILURE;
        }
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    Complain(REFRESH_PROGRAM_NAME,
             program + " è terminato dal segnale " + std::to_string(WTERMSIG(status)));
    return FAILURE;
}

// One refresh: the settings read again (an edit of them counts from the next save), the
// calendars written by scadiario-scadenze. Its status.
int Refresh(const std::string &home)
{
    const std::string data =
        FolderFromEnvironment("XDG_DATA_HOME", home + "/.local/share") + "/scadiario";
    const std::string file =
        FolderFromEnvironment("XDG_CONFIG_HOME", home + "/.config") + "/scadiario/calendario.conf";
    const SettingsReading reading =
        ReadCalendarSettings(file, home, {data + "/scadenze.ics", data + "/vdir"});
    if (!reading.error.empty()) {
        Complain(REFRESH_PROGRAM_NAME, reading.error);
        return BAD_USAGE;
    }
    const CalendarSettings &settings = reading.settings;
    std::vector<std::string> arguments;
    if (!settings.ics.empty()) {
        if (const std::string why = RefusedCalendarFile(settings.ics); !why.empty()) {
            Complain(REFRESH_PROGRAM_NAME, file + ", ics: " + why);
            return BAD_USAGE;
        }
        const std::string folder = FolderOf(settings.ics);
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            Complain(REFRESH_PROGRAM_NAME,
                     "non riesco a creare la cartella \"" + folder + "\": " +
                         DescribeError({FileError::Step::MakeFolder, folder, error.value()}));
            return FAILURE;
        }
        arguments.insert(arguments.end(), {"--ics", settings.ics});
    }
    if (!settings.vdir.empty())
        arguments.insert(arguments.end(), {"--vdir", settings.vdir});
    if (arguments.empty())
        return SUCCESS;
    arguments.insert(arguments.end(), {"--", home});
    // scadiario-scadenze, where it is installed from this program's own folder.
    std::string program;
    if (const int error = PathFromProgramFolder(SCADENZE_FROM_LIBDIR, program)) {
        Complain(REFRESH_PROGRAM_NAME,
                 std::string("non trovo la cartella del programma in \"") + PROGRAM_FILE_LINK +
                     "\": " + DescribeError({FileError::Step::Read, PROGRAM_FILE_LINK, error}));
        return FAILURE;
    }
    return RunAndWait(program, arguments);
}

// Tells systemd, when it started the program as a service of Type=notify, that the first refresh
// is done: `systemctl --user start` returns then, with the calendars written, or fails with it.
void TellServiceManagerReady()
{
    const char *const socketPath = std::getenv("NOTIFY_SOCKET");
    if (!socketPath || (socketPath[0] != '/' && socketPath[0] != '@'))
        return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t length = std::strlen(socketPath);
    if (length >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, socketPath, length);
    if (address.sun_path[0] == '@')
        address.sun_path[0] = '\0'; // an abstract socket
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    constexpr char READY[] = "READY=1";
    ::sendto(fd, READY, sizeof READY - 1, MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&address),
             socklen_t(offsetof(sockaddr_un, sun_path) + length));
    ::close(fd);
    ::unsetenv("NOTIFY_SOCKET");
}

} // namespace

int main(int argc, char *argv[])
{
    const RefreshCommandLine command =
        ParseRefreshCommandLine(std::vector<std::string_view>(argv, argv + argc));
    if (command.action != CommandAction::Run)
        return AnswerCommand(REFRESH_PROGRAM_NAME, command);
    const std::string home = HomeFolder();
    if (!command.options.watch)
        return Refresh(home);
    // Watched from before the first refresh, so that a save while one runs, or just after it
    // ends, brings another.
    ArchiveWatch archive(home, ARCHIVE_FILE_NAME);
    if (archive.Error().failed()) {
        Complain(REFRESH_PROGRAM_NAME, "non riesco a seguire i cambiamenti della cartella \"" +
                                           home + "\": " + DescribeError(archive.Error()));
        return FAILURE;
    }
    for (bool first = true;; first = false) {
        archive.Forget();
        if (const int status = Refresh(home); status != SUCCESS)
            return status;
        if (first)
            TellServiceManagerReady();
        if (!archive.Wait()) {
            Complain(REFRESH_PROGRAM_NAME,
                     "la cartella \"" + home + "\" non c'è più, o non si può più seguire");
            return FAILURE;
        }
    }
}
