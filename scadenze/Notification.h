#pragma once

#include <QString>

// The desktop notification, through the notification server of the session bus
// (org.freedesktop.Notifications). It lives in a module of its own, loaded only when a
// notification is asked for: linking Qt D-Bus into the program would cost every run of the due
// list about a third more start-up time.
//
// Each returns what went wrong, in Italian, or the empty text.
namespace Notification {

// Whether the session bus can be reached at all.
QString CheckSessionBus();
QString Send(const QString &summary, const QString &body);

} // namespace Notification
