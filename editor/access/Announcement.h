#pragma once

#include <QString>

class QWidget;

// Tells a screen reader news, as a notification of the window: what changed where the user is not
// reading, or what a screen reader would otherwise leave unsaid. Nothing is told while the window
// is not on screen: when it appears, the screen reader reads it anyway.
void Announce(QWidget *window, const QString &news);
