// scadiario-calendario: brings the calendars of the home folder's archive up to date, the
// iCalendar file and the vdir that scadiario-scadenze writes, where the user's calendario.conf
// says. The calendars' systemd service runs it with --watch: it then refreshes them again at every
// change of the archive, until a refresh fails.
#include "ArchiveFile.h"
#include "ArchiveWatch.h"
#include "CalendarSettings.h"
#include "ExitStatus.h"
#include "SystemErrors.h"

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

constexpr char NAME[] = "scadiario-calendario";

void Complain(const std::string &what)
{
    const std::string line = std::string(NAME) + ": " + what + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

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

// scadiario-scadenze, where it is installed from this program's own folder.
std::string ScadenzeProgram()
{
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0 || size_t(length) >= self.size())
        return {};
    self.resize(size_t(length));
    return self.substr(0, self.rfind('/') + 1) + SCADENZE_FROM_LIBDIR;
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
        Complain("non riesco ad avviare " + program + " (" + SystemErrorText(error) + ")");
        return FAILURE;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            Complain("non riesco ad attendere " + program + " (" + SystemErrorText(errno) + ")");
            return FAILURE;
        }
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    Complain(program + " è terminato dal segnale " + std::to_string(WTERMSIG(status)));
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
        Complain(reading.error);
        return BAD_USAGE;
    }
    const CalendarSettings &settings = reading.settings;
    std::vector<std::string> arguments;
    if (!settings.ics.empty()) {
        if (const std::string why = RefusedCalendarFile(settings.ics); !why.empty()) {
            Complain(file + ", ics: " + why);
            return BAD_USAGE;
        }
        std::error_code error;
        std::filesystem::create_directories(FolderOf(settings.ics), error);
        if (error) {
            Complain("non riesco a creare la cartella \"" + FolderOf(settings.ics) + "\" (" +
                     SystemErrorText(error.value()) + ")");
            return FAILURE;
        }
        arguments.insert(arguments.end(), {"--ics", settings.ics});
    }
    if (!settings.vdir.empty())
        arguments.insert(arguments.end(), {"--vdir", settings.vdir});
    if (arguments.empty())
        return SUCCESS;
    arguments.insert(arguments.end(), {"--", home});
    const std::string program = ScadenzeProgram();
    if (program.empty()) {
        Complain("non trovo la cartella del programma (" + SystemErrorText(errno) + ")");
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
    const bool watch = argc == 2 && std::string_view(argv[1]) == "--watch";
    if (argc > 2 || (argc == 2 && !watch)) {
        Complain("uso: scadiario-calendario [--watch]");
        return BAD_USAGE;
    }
    const std::string home = HomeFolder();
    if (!watch)
        return Refresh(home);
    // Watched from before the first refresh, so that a save while one runs, or just after it
    // ends, brings another.
    ArchiveWatch archive(home, ARCHIVE_FILE_NAME);
    if (archive.Error()) {
        Complain("non riesco a seguire i cambiamenti della cartella \"" + home + "\" (" +
                 SystemErrorText(archive.Error()) + ")");
        return FAILURE;
    }
    for (bool first = true;; first = false) {
        archive.Forget();
        if (const int status = Refresh(home); status != SUCCESS)
            return status;
        if (first)
            TellServiceManagerReady();
        if (!archive.Wait()) {
            Complain("la cartella \"" + home + "\" non c'è più, o non si può più seguire");
            return FAILURE;
        }
    }
}
