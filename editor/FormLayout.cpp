/*
 * Builds the window's controls from one constant table, with a row for each control and its place
 * and size in twips. BuildForm1Controls walks the table twice: CreateControl first makes each
 * widget as a child of the form, which then owns it, and afterwards each label that names a field
 * lends it its caption as accessible name. Last, the controls that are not labels are chained in
 * tab order. Object names tie the steps together: the second walk finds the fields by them, and so
 * does Form1 once the build returns.
 */
#include "FormLayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int TWIPS_PER_PIXEL = 15;
constexpr char SANS[] = "MS Sans Serif";
constexpr char COMIC[] = "Comic Sans MS";
constexpr QRgb FACE = qRgb(224, 224, 224);
constexpr QRgb NAVY = qRgb(0, 0, 128);
// The system's application-workspace colour, as Windows draws it.
constexpr QRgb WORKSPACE = qRgb(171, 171, 171);

constexpr auto LEFT = Qt::AlignLeft | Qt::AlignTop;
constexpr auto RIGHT = Qt::AlignRight | Qt::AlignTop;
constexpr auto CENTRE = Qt::AlignHCenter | Qt::AlignTop;
// Button rows carry it too, but CreateControl reads the alignment only for text boxes and labels.
constexpr auto BOX = Qt::AlignHCenter | Qt::AlignVCenter;

using K = ControlKind;

// clang-format off
constexpr ControlSpec FORM1_CONTROLS[] = {
    // name       kind       caption or initial text          left   top  width height  font                colour          alignment tab labels
    {"Command5", K::Button,  "A&nnulla",                      6600, 4320, 1215, 735, {SANS, 12, true},  FACE,           BOX,    17, nullptr},
    {"Command4", K::Button,  "&Aggiungi",                     6600, 3240, 1215, 735, {SANS, 12, true},  FACE,           BOX,    16, nullptr},
    {"Text5",    K::TextBox, "Text5",                         1560, 1320,  975, 405, {COMIC, 12, false}, NAVY,          BOX,    12, nullptr},
    {"Command3", K::Button,  "-",                              360, 5400, 2775, 735, {SANS, 36, true},  FACE,           BOX,    10, nullptr},
    {"Command2", K::Button,  "+",                             3360, 5400, 2655, 735, {SANS, 24, true},  FACE,           BOX,     9, nullptr},
    {"Command1", K::Button,  "&Fine",                         6600, 5400, 1215, 735, {SANS, 12, true},  FACE,           BOX,     8, nullptr},
    {"Text4",    K::TextBox, "Text4",                         2160, 4080, 1575, 405, {COMIC, 12, false}, NAVY,          BOX,     7, nullptr},
    {"Text3",    K::TextBox, "Text3",                         2160, 3240, 1215, 495, {COMIC, 12, false}, NAVY,          BOX,     5, nullptr},
    {"Text2",    K::TextBox, "Text2",                         2160, 2400, 5175, 495, {COMIC, 12, false}, NAVY,          BOX,     3, nullptr},
    {"Text1",    K::TextBox, "Text1",                         5400, 1560, 1935, 495, {COMIC, 12, false}, NAVY,          BOX,     1, nullptr},
    {"Label8",   K::Label,   "es.   -5 (preavviso 5 gg)             0 (stesso giorno)              +1(il giorno dopo)",
                                                              3840, 3120, 2175, 735, {SANS, 9.75, false}, WORKSPACE,    LEFT,   15, nullptr},
    {"Label7",   K::Label,   "Gestione Archivio Scadiario",   1560,  240, 4695, 855, {SANS, 18, true},  DEFAULT_COLOUR, CENTRE, 14, nullptr},
    {"Label6",   K::Label,   "es. 5 anni, 1 anno, 6 mesi,  4 settimane, 15 giorni, ecc.",
                                                              3840, 4080, 2415, 615, {SANS, 9.75, false}, WORKSPACE,    LEFT,   13, nullptr},
    {"Label5",   K::Label,   "Record :",                       360, 1440, 1095, 375, {SANS, 12, false}, DEFAULT_COLOUR, LEFT,   11, "Text5"},
    {"Label4",   K::Label,   "Rinnovo di :   ",                480, 4080, 1455, 375, {SANS, 12, false}, DEFAULT_COLOUR, LEFT,    6, "Text4"},
    {"Label3",   K::Label,   "Preavviso in gg. :",             120, 3240, 1815, 495, {SANS, 12, false}, DEFAULT_COLOUR, LEFT,    4, "Text3"},
    {"Label2",   K::Label,   "Descrizione :",                  360, 2520, 1695, 495, {SANS, 12, false}, DEFAULT_COLOUR, LEFT,    2, "Text2"},
    {"Label1",   K::Label,   "Data :",                        4200, 1680,  855, 375, {SANS, 12, false}, DEFAULT_COLOUR, RIGHT,   0, "Text1"},
};
// clang-format on

QWidget *CreateControl(const ControlSpec &row, QWidget *form)
{
    // The part of the control that the row's colour paints: the face of a button, but the text of
    // a text box or a label.
    QPalette::ColorRole colourRole = QPalette::WindowText;
    QWidget *control = nullptr;
    switch (row.kind) {
    case ControlKind::Button:
        // An ampersand in the caption makes the next letter a shortcut: "&Fine" answers to Alt+F.
        control = new QPushButton(row.caption, form);
        colourRole = QPalette::Button;
        break;
    case ControlKind::TextBox: {
        auto *box = new QLineEdit(row.caption, form);
        // QLineEdit otherwise stops at 32767 characters and would cut a longer text put into it.
        box->setMaxLength(std::numeric_limits<int>::max());
        box->setAlignment(row.alignment);
        control = box;
        colourRole = QPalette::Text;
        break;
    }
    case ControlKind::Label: {
        auto *label = new QLabel(row.caption, form);
        label->setTextFormat(Qt::PlainText);
        // Long captions need it: Label8 is 2175 twips wide, or 145 pixels, and its three examples
        // must share that width.
        label->setWordWrap(true);
        label->setAlignment(row.alignment);
        control = label;
        break;
    }
    }
    // Must be set before the labels are matched to their fields, which findChild looks up by this
    // name.
    control->setObjectName(row.name);
    control->setGeometry(FromTwips(QRect(row.left, row.top, row.width, row.height)));
    QFont font(row.font.family);
    font.setPointSizeF(row.font.points);
    font.setBold(row.font.bold);
    control->setFont(font);
    // A row with DEFAULT_COLOUR keeps the palette it has; otherwise a copy is changed in one role
    // and set back, leaving the other colours alone.
    if (row.colour != DEFAULT_COLOUR) {
        QPalette palette = control->palette();
        palette.setColor(colourRole, QColor::fromRgb(row.colour));
        control->setPalette(palette);
    }
    return control;
}

// "Rinnovo di :   " names its field "Rinnovo di".
QString AccessibleNameOf(const char *caption)
{
    // The first trim brings the colon to the end, where it can be cut, and the last one drops the
    // space that stood before it: "Preavviso in gg. :" gives "Preavviso in gg.".
    QString name = QString::fromLatin1(caption).trimmed();
    if (name.endsWith(':'))
        name.chop(1);
    return name.trimmed();
}

} // namespace

int FromTwips(int twips)
{
    // Whole pixels, the remainder dropped: 1215 twips give 81, and 100 would give 6.
    return twips / TWIPS_PER_PIXEL;
}

QRect FromTwips(const QRect &twips)
{
    // Converts width and height, not the right and bottom edges, which QRect counts as one less
    // than left plus width. Command5, at 6600, 4320 and 1215 by 735, comes out at 440, 288 and 81
    // by 49.
    return {FromTwips(twips.left()), FromTwips(twips.top()), FromTwips(twips.width()),
            FromTwips(twips.height())};
}

void BuildForm1Controls(QWidget *form)
{
    std::vector<std::pair<int, QWidget *>> focusOrder;
    for (const ControlSpec &row : FORM1_CONTROLS) {
        QWidget *control = CreateControl(row, form);
        if (row.kind != ControlKind::Label)
            focusOrder.emplace_back(row.tab, control);
    }
    // A second walk, so that a label may stand before or after its field in the table. The name in
    // labels must be that of a control in the table, because the result of findChild is used
    // without a check for null.
    for (const ControlSpec &row : FORM1_CONTROLS) {
        if (row.labels)
            form->findChild<QWidget *>(row.labels)
                ->setAccessibleName(AccessibleNameOf(row.caption));
    }
    // Pairs compare by tab number first, so the order of the rows does not matter: Text1 has 1 and
    // comes first, Command5 has 17 and comes last. Gaps left by the labels' numbers do no harm.
    std::sort(focusOrder.begin(), focusOrder.end());
    // Starts at 1 because each step links a control to the one before it.
    for (size_t i = 1; i < focusOrder.size(); ++i)
        QWidget::setTabOrder(focusOrder[i - 1].second, focusOrder[i].second);
}
