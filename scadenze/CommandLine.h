#pragma once

#include "Occurrences.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Options
{
    std::string folder = "."; // a path: the file system's bytes
    std::optional<Day> today; // the system's today when not given
    int days = 0;
    std::optional<std::string> ics; // "-" for standard output
    bool notify = false;
};

struct CommandLine
{
    enum class Action { Run, Help, Version, BadUsage } action = Action::Run;
    Options options;
    std::string text; // the help, the version or what is wrong, in Italian, UTF-8
};

// GNU-style options, in Italian: "--days 5" or "--days=5", "-hv", "--" before folders that start
// with a dash. arguments[0] is the program as started.
CommandLine ParseCommandLine(const std::vector<std::string_view> &arguments);

inline constexpr int MAX_DAYS = 36500;
inline constexpr char PROGRAM_NAME[] = "scadiario-scadenze";
