#pragma once

#include <QString>

// Shows a desktop notification through the notification server of the session bus
// (org.freedesktop.Notifications). Returns what went wrong, in Italian, or the empty text.
QString SendNotification(const QString &summary, const QString &body);
// Whether the session bus can be reached at all; what is wrong, or the empty text.
QString CheckSessionBus();
