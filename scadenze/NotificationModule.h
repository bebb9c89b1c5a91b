#pragma once

#include <stddef.h>

// The entries of the notification module (libscadiario-notify.so), found by these names with
// dlsym. They take and give plain C data only, so that the program and the module share no C++
// type. Texts are UTF-8. Each returns one of the outcomes below and, unless it is SENT, fills
// *failure: which step failed and the error that the bus or the server gave, its D-Bus name and
// its message, as they gave them, in memory that only the module's FreeFailure may free. The
// module has no words of its own: the program says what they mean.
extern "C" {
enum { NOTIFY_SENT = 0, NOTIFY_UNREACHABLE = 1, NOTIFY_FAILED = 2 };
enum { NOTIFY_STEP_BUS = 0, NOTIFY_STEP_SERVER = 1 };
struct NotifyFailure
{
    int step;
    char *errorName; // null when there was none
    char *message;   // null when there was none
};
using InterfaceVersionEntry = int (*)(void);
using CheckSessionBusEntry = int (*)(NotifyFailure *failure);
using SendNotificationEntry = int (*)(const char *summary, size_t summaryLength, const char *body,
                                      size_t bodyLength, NotifyFailure *failure);
using FreeFailureEntry = void (*)(NotifyFailure *failure);
}

// Raised whenever an entry's meaning changes: a module of another version is refused.
inline constexpr int NOTIFY_INTERFACE_VERSION = 3;
inline constexpr char INTERFACE_VERSION_ENTRY[] = "ScadiarioNotifyInterfaceVersion";
inline constexpr char CHECK_SESSION_BUS_ENTRY[] = "ScadiarioNotifyCheckSessionBus";
inline constexpr char SEND_NOTIFICATION_ENTRY[] = "ScadiarioNotifySend";
inline constexpr char FREE_FAILURE_ENTRY[] = "ScadiarioNotifyFreeFailure";
