#pragma once

#include "CommandAnswer.h"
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
    std::optional<std::string> vdir;
    bool notify = false;
};

using CommandLine = Command<Options>;

// GNU-style options, in Italian: "--days 5" or "--days=5", "-hv", "--" before folders that start
// with a dash. arguments[0] is the program as started.
CommandLine ParseCommandLine(const std::vector<std::string_view> &arguments);

inline constexpr int MAX_DAYS = 36500;
inline constexpr char PROGRAM_NAME[] = "scadiario-scadenze";
