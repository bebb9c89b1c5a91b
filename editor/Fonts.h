#pragma once

#include <QFont>

// The design's fonts are not found on a Linux desktop: this picks, once, the fonts that stand in
// for those that are absent, so that the design's names can stay as they are.
void RegisterFontSubstitutes();

// A font of the design, as it is drawn here: the design's face if it is installed, else its
// stand-in asked for by its own name, with the stand-in's width brought to the design's.
QFont DesignFont(const char *family, qreal points, bool bold);
