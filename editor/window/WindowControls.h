#pragma once

#include "RecordTable.h"

#include <QRect>
#include <QRgb>

#include <array>

class QLineEdit;
class QPushButton;
class QWidget;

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

inline constexpr char WINDOW_CAPTION[] = "Scadiario   by Valtrenza  ";
inline constexpr QRect WINDOW_CLIENT_TWIPS{6885, 4245, 8040, 6450};

int FromTwips(int twips);
QRect FromTwips(const QRect &twips);

// The window's controls by what they do.
struct WindowControls
{
    QLineEdit *dateBox, *descriptionBox, *noticeBox, *renewalBox;
    QLineEdit *positionBox;      // "Record :", where the record on show stands among them all
    QPushButton *finishButton;   // "&Fine"
    QPushButton *nextButton;     // "+"
    QPushButton *previousButton; // "-"
    QPushButton *addButton;      // "&Aggiungi"
    QPushButton *deleteButton;   // "A&nnulla"

    // The four fields of a record, in the order of the archive's columns.
    std::array<QLineEdit *, COLUMN_COUNT> Fields() const
    {
        return {dateBox, descriptionBox, noticeBox, renewalBox};
    }
};

// Creates the controls of the design as children of the window, given the design's names as
// their object names (what screen readers and the window system see), chained in the design's
// focus order.
WindowControls BuildWindowControls(QWidget *window);
