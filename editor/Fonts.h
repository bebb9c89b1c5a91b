#pragma once

#include <QFont>

// The design's fonts are not found on a Linux desktop: this names the fonts that stand in for
// them, so that the design's names can stay as they are.
void RegisterFontSubstitutes();

// A font of the design, as it is drawn here: with the stand-in's width brought to the design's.
QFont DesignFont(const char *family, qreal points, bool bold);
