#pragma once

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

struct Result
{
    Outcome outcome = Outcome::Sent;
    std::string error; // what went wrong, in Italian, UTF-8; empty when sent
};

// Whether the session bus can be reached at all.
Result CheckSessionBus();
// Texts in UTF-8.
Result Send(std::string_view summaryUtf8, std::string_view bodyUtf8);

} // namespace Notification
