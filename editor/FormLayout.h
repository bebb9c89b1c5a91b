#pragma once

#include <QRect>
#include <QRgb>
#include <QWidget>

// The window's design: every control with its place, size, font, colours and focus place.
// Places and sizes are in twips, as the design gives them.
enum class ControlKind { Button, TextBox, Label };

struct FontSpec
{
    const char *family;
    qreal points;
    bool bold;
};

inline constexpr QRgb DEFAULT_COLOUR = 0; // no alpha: never a colour of the design

struct ControlSpec
{
    const char *name;
    ControlKind kind;
    const char *caption;
    int left, top, width, height;
    FontSpec font;
    QRgb colour; // the text's colour, or a button's face
    Qt::Alignment alignment;
    int tab;
    const char *labels; // for a label: the text box it names, for screen readers
};

inline constexpr char FORM1_CAPTION[] = "Scadiario   by Valtrenza  ";
inline constexpr QRect FORM1_CLIENT_TWIPS{6885, 4245, 8040, 6450};

int FromTwips(int twips);
QRect FromTwips(const QRect &twips);

// Creates the controls of the design as children of the form, named as the design names them,
// chained in the design's focus order.
void BuildForm1Controls(QWidget *form);
