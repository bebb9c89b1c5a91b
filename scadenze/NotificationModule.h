#pragma once

#include <stddef.h>

// The entries of the notification module (libscadiario-notify.so), found by these names with
// dlsym. They take and give plain C data only, so that the program and the module share no C++
// type. Texts are UTF-8. Each returns one of the outcomes below and, unless it is SENT, sets
// *error to what went wrong, in Italian, in memory that only the module's FreeText may free.
extern "C" {
enum { NOTIFY_SENT = 0, NOTIFY_UNREACHABLE = 1, NOTIFY_FAILED = 2 };
using InterfaceVersionEntry = int (*)(void);
using CheckSessionBusEntry = int (*)(char **error);
using SendNotificationEntry = int (*)(const char *summary, size_t summaryLength, const char *body,
                                      size_t bodyLength, char **error);
using FreeTextEntry = void (*)(char *text);
}

// Raised whenever an entry's meaning changes: a module of another version is refused.
inline constexpr int NOTIFY_INTERFACE_VERSION = 2;
inline constexpr char INTERFACE_VERSION_ENTRY[] = "ScadiarioNotifyInterfaceVersion";
inline constexpr char CHECK_SESSION_BUS_ENTRY[] = "ScadiarioNotifyCheckSessionBus";
inline constexpr char SEND_NOTIFICATION_ENTRY[] = "ScadiarioNotifySend";
inline constexpr char FREE_TEXT_ENTRY[] = "ScadiarioNotifyFreeText";
