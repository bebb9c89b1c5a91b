#pragma once

#include "CommandAnswer.h"

#include <string_view>
#include <variant>
#include <vector>

inline constexpr char PROGRAM_NAME[] = "scadiario";

// The editor takes no options of its own but --help and --version, which are answered before any
// window opens, so that they work without a display.
using EditorCommand = Command<std::monostate>;

// Qt's own options (-platform, -style...) come out of the command line when Qt starts: before,
// they are let through, and anything else is refused, so that a mistyped option is told as such
// without a display; after, whatever is left is refused.
enum class QtOptions { NotYetTaken, Taken };

// arguments[0] is the program as started.
EditorCommand ParseEditorCommandLine(const std::vector<std::string_view> &arguments, QtOptions);
