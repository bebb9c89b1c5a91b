#pragma once

#include <QString>

// A field as the window shows it: without the spaces that the archive pads it with to its width.
// Storing it pads it again, so the file is written as it was read.
QString WithoutPadding(const QString &held);
