#pragma once

#include <string>
#include <string_view>

// What a command line asks for: a run with its options, or an answer given at once.
enum class CommandAction { Run, Help, Version, BadUsage };

template <typename Options> struct Command
{
    using Action = CommandAction;
    Action action = Action::Run;
    Options options{};
    std::string text; // the help, the version or what is wrong, in Italian, UTF-8
};

// Writes text on standard error as one line "program: text".
void Complain(std::string_view program, std::string_view text);
// Writes text on standard output as it is.
void Print(std::string_view text);
// Whether everything written on standard output has reached it; says so on standard error when
// not (a full disk, a closed pipe).
bool StandardOutputWritten(std::string_view program);

// Answers a command line that asks for no run: the help or the version on standard output, or what
// is wrong on standard error. Returns the status to exit with.
int AnswerCommand(std::string_view program, CommandAction action, std::string_view text);
template <typename Options>
int AnswerCommand(std::string_view program, const Command<Options> &command)
{
    return AnswerCommand(program, command.action, command.text);
}
