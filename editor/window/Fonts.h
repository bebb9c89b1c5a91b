#pragma once

#include <QFont>

// The design's fonts are not found on a Linux desktop: this picks, once, the fonts that stand in
// for those that are absent, so that the design's names can stay as they are.
void RegisterFontSubstitutes();

// A font of the design, as it is drawn here: the design's face if it is installed, else its
// stand-in asked for by its own name, with the stand-in's width brought to the design's.
QFont DesignFont(const char *family, qreal points, bool bold);

// For as long as it lives, the application's font is the one given; then the one before it comes
// back. A line edit lays out its empty text as soon as it is made, in the application's font
// whatever its own: made meanwhile, it sets up no face that the window never shows.
class ApplicationFontMeanwhile
{
public:
    explicit ApplicationFontMeanwhile(const QFont &font);
    ~ApplicationFontMeanwhile();
    ApplicationFontMeanwhile(const ApplicationFontMeanwhile &) = delete;
    ApplicationFontMeanwhile &operator=(const ApplicationFontMeanwhile &) = delete;

private:
    const QFont before;
};
