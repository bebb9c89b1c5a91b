#pragma once

#include <QStringList>

#include <optional>

// The program takes no arguments of its own but --help and --version, which are answered before
// any window opens, so that they work without a display.
// Returns the exit status when the command line has been answered.
std::optional<int> AnswerHelpOrVersion(int argc, char *argv[]);

// Anything but Qt's own options (-platform, -style...) is refused before Qt opens the display, so
// that a mistyped option is told as such without one. Returns the exit status when refused.
std::optional<int> RefuseNonQtArguments(int argc, char *argv[]);

// Qt has taken its own options (-platform, -style...) out of the arguments by now: whatever is left
// is refused with one line on standard error. Returns the exit status when refused.
std::optional<int> RefuseOtherArguments(const QStringList &arguments);
