#pragma once

#include "FileError.h"

#include <string>
#include <string_view>

// The desktop notification, through the notification server of the session bus
// (org.freedesktop.Notifications). It lives in a module of its own, loaded only when a
// notification is asked for: linking Qt D-Bus into the program would cost every run of the due
// list about a third more start-up time.
namespace Notification {

enum class Outcome {
    Sent,
    // No session bus, or no notification server on it yet: worth trying again later.
    Unreachable,
    // The server answered with an error, or the module is missing or of another version.
    Failed,
};

// How sending went, one value from the module to the screen. It holds no Italian: Describe gives
// the words when they are shown.
struct Result
{
    enum class Step {
        None,          // sent
        ProgramFolder, // finding the program's own folder, where the module is found from
        Module,        // loading the module
        ModuleVersion, // the module loaded is of another version
        Bus,           // reaching the session bus
        Server,        // asking the notification server
        NoReason,      // the module failed without saying why
    };

    Outcome outcome = Outcome::Sent;
    Step step = Step::None;
    FileError file;     // the file that could not be read, for ProgramFolder and Module
    std::string module; // the module's path, for Module and ModuleVersion
    // For Bus and Server, the error's D-Bus name (org.freedesktop.DBus.Error.NoReply) and its
    // message, as the bus or the server gave them; for Module, the dynamic loader's message.
    std::string errorName, message;
};

// Whether the session bus can be reached at all.
Result CheckSessionBus();
// Texts in UTF-8.
Result Send(std::string_view summaryUtf8, std::string_view bodyUtf8);

// Why the notification was not sent, in Italian (UTF-8), in the shape of DescribeError: what
// could not be done, then a sentence and, in brackets, the words of the part that failed: the
// standard errors of D-Bus in Italian, a server's own error as it gave it.
std::string Describe(const Result &result);

} // namespace Notification
