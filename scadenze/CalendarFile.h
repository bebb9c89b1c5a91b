#pragma once

#include "FileReplace.h"

#include <string>

// Why a calendar file could not be written, in Italian (UTF-8), with the system's words after a
// colon where there are any: "il disco è pieno: No space left on device".
std::string DescribeCalendarError(const ReplaceResult &result);
