// scadiario-scadenze: the reminders of the archive that fall due, as a list, a calendar file or a
// desktop notification. It only ever reads the archive.
#include "CommandAnswer.h"
#include "CommandLine.h"
#include "Run.h"

#include <csignal>
#include <string_view>
#include <vector>

int main(int argc, char *argv[])
{
    // Past a file size limit a write fails, and says so, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string_view> arguments(argv, argv + argc);
    const CommandLine command = ParseCommandLine(arguments);
    if (command.action != CommandAction::Run)
        return AnswerCommand(PROGRAM_NAME, command);
    return Run(command.options);
}
