#pragma once

#include <QString>

// The entries of the notification module (libscadiario-notify.so), found by these names.
// Each sets error to what went wrong, in Italian, and leaves it empty on success.
extern "C" {
using CheckSessionBusEntry = void (*)(QString *error);
using SendNotificationEntry = void (*)(const QString *summary, const QString *body, QString *error);
}
inline constexpr char CHECK_SESSION_BUS_ENTRY[] = "ScadiarioCheckSessionBus";
inline constexpr char SEND_NOTIFICATION_ENTRY[] = "ScadiarioSendNotification";
