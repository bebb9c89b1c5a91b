/*
 * Writes a program's answers to the standard streams and turns the outcome into an exit status.
 */
#include "CommandAnswer.h"

#include "ExitStatus.h"

#include <cstdio>
#include <string>

void Complain(std::string_view program, std::string_view text)
{
    std::string line;
    // The 3 is for ": " and the line end. The line is built whole so that it goes out in one
    // write.
    line.reserve(program.size() + text.size() + 3);
    line.append(program).append(": ").append(text).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void Print(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

bool StandardOutputWritten(std::string_view program)
{
    // Buffered text may fail only when flushed; ferror also recalls a write that failed earlier.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    Complain(program, "errore di scrittura sullo standard output");
    return false;
}

int AnswerCommand(std::string_view program, CommandAction action, std::string_view text)
{
    switch (action) {
    case CommandAction::Help:
    case CommandAction::Version:
        Print(text);
        return StandardOutputWritten(program) ? SUCCESS : FAILURE;
    case CommandAction::BadUsage:
        Complain(program, text);
        return BAD_USAGE;
    case CommandAction::Run:
        // Nothing is written for a run.
        break;
    }
    return SUCCESS;
}
