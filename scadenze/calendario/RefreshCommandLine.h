#pragma once

#include "CommandAnswer.h"

#include <string_view>
#include <vector>

// The calendars' refresh, scadiario-calendario: one refresh, or with --watch one at every change
// of the archive too. Nothing else is taken.
struct RefreshOptions
{
    bool watch = false;
};

using RefreshCommandLine = Command<RefreshOptions>;

// arguments[0] is the program as started.
RefreshCommandLine ParseRefreshCommandLine(const std::vector<std::string_view> &arguments);

inline constexpr char REFRESH_PROGRAM_NAME[] = "scadiario-calendario";
