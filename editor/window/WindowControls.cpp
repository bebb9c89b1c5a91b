#include "WindowControls.h"

#include "AccessKeys.h"
#include "CleanInsert.h"
#include "FieldMenu.h"
#include "Fonts.h"
#include "SingleLine.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

namespace {

constexpr int TWIPS_PER_PIXEL = 15;
constexpr char SANS[] = "MS Sans Serif";
constexpr char COMIC[] = "Comic Sans MS";
constexpr QRgb FACE = qRgb(224, 224, 224);
constexpr QRgb NAVY = qRgb(0, 0, 128);
// The hints' grey. The design's, the application-workspace colour of Windows (171, 171, 171),
// reads at 2:1 on the window's ground: this one is as dark as needed for 4.5:1.
constexpr QRgb HINT_GREY = qRgb(96, 96, 96);

constexpr auto LEFT = Qt::AlignLeft | Qt::AlignTop;
constexpr auto RIGHT = Qt::AlignRight | Qt::AlignTop;
constexpr auto CENTRE = Qt::AlignHCenter | Qt::AlignTop;
constexpr auto BOX = Qt::AlignHCenter | Qt::AlignVCenter;

using K = ControlKind;

// clang-format off
constexpr ControlSpec DESIGN_CONTROLS[] = {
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
                                                              3840, 3120, 2175, 735, {SANS, 9.75, false}, HINT_GREY,    LEFT,   15, nullptr},
    {"Label7",   K::Label,   "Gestione Archivio Scadiario",   1560,  240, 4695, 855, {SANS, 18, true},  DEFAULT_COLOUR, CENTRE, 14, nullptr},
    {"Label6",   K::Label,   "es. 5 anni, 1 anno, 6 mesi,  4 settimane, 15 giorni, ecc.",
                                                              3840, 4080, 2415, 615, {SANS, 9.75, false}, HINT_GREY,    LEFT,   13, nullptr},
    {"Label5",   K::Label,   "Record :",                       360, 1440, 1095, 375, {SANS, 12, false}, DEFAULT_COLOUR, LEFT,   11, "Text5"},
    {"Label4",   K::Label,   "Rinnovo di :   ",                480, 4080, 1455, 375, {SANS, 12, false}, DEFAULT_COLOUR, LEFT,    6, "Text4"},
    {"Label3",   K::Label,   "Preavviso in gg. :",             120, 3240, 1815, 495, {SANS, 12, false}, DEFAULT_COLOUR, LEFT,    4, "Text3"},
    {"Label2",   K::Label,   "Descrizione :",                  360, 2520, 1695, 495, {SANS, 12, false}, DEFAULT_COLOUR, LEFT,    2, "Text2"},
    {"Label1",   K::Label,   "Data :",                        4200, 1680,  855, 375, {SANS, 12, false}, DEFAULT_COLOUR, RIGHT,   0, "Text1"},
};
// clang-format on

// Which control of the design plays which part in the window.
constexpr std::pair<const char *, QLineEdit * WindowControls::*> BOX_ROLES[] = {
    {"Text1", &WindowControls::dateBox},     {"Text2", &WindowControls::descriptionBox},
    {"Text3", &WindowControls::noticeBox},   {"Text4", &WindowControls::renewalBox},
    {"Text5", &WindowControls::positionBox},
};
constexpr std::pair<const char *, QPushButton * WindowControls::*> BUTTON_ROLES[] = {
    {"Command1", &WindowControls::finishButton},   {"Command2", &WindowControls::nextButton},
    {"Command3", &WindowControls::previousButton}, {"Command4", &WindowControls::addButton},
    {"Command5", &WindowControls::deleteButton},
};

// What a screen reader says for a button whose caption is a sign.
constexpr std::pair<QPushButton * WindowControls::*, const char *> SPOKEN_NAMES[] = {
    {&WindowControls::previousButton, "Record precedente"},
    {&WindowControls::nextButton, "Record successivo"},
};

// "Record :" takes the number of a record to show: said to a screen reader as the field's
// description, and shown as its tooltip.
constexpr char RECORD_HINT[] = "Scrivete il numero di un record e premete Invio per mostrarlo.";

// The hint beside a field, read as the field's description: the label itself is tied to nothing.
constexpr std::pair<const char *, QLineEdit * WindowControls::*> HINTS[] = {
    {"Label8", &WindowControls::noticeBox},
    {"Label6", &WindowControls::renewalBox},
};

// Gives the control of that design name its part in controls, if it has one.
void TakeRole(WindowControls &controls, const char *name, QWidget *control)
{
    for (const auto &[design, role] : BOX_ROLES)
        if (std::strcmp(design, name) == 0)
            controls.*role = static_cast<QLineEdit *>(control);
    for (const auto &[design, role] : BUTTON_ROLES)
        if (std::strcmp(design, name) == 0)
            controls.*role = static_cast<QPushButton *>(control);
}

QWidget *CreateControl(const ControlSpec &row, QWidget *window)
{
    QPalette::ColorRole colourRole = QPalette::WindowText;
    QWidget *control = nullptr;
    switch (row.kind) {
    case ControlKind::Button: {
        auto *button = new QPushButton(row.caption, window);
        button->setAutoDefault(true); // Return and Enter click the button with the focus
        ClickAtOnceOnAccessKey(button);
        control = button;
        colourRole = QPalette::Button;
        break;
    }
    case ControlKind::TextBox: {
        // The text comes once the box has its font: a box made with its text would lay it out at
        // once in the application's font, only to lay it out again in its own.
        auto *box = new QLineEdit(window);
        box->setMaxLength(std::numeric_limits<int>::max());
        box->setAlignment(row.alignment);
        box->setValidator(new SingleLine(box));
        CleanBeforeInsert(box);
        GiveFieldMenu(box);
        control = box;
        colourRole = QPalette::Text;
        break;
    }
    case ControlKind::Label: {
        auto *label = new QLabel(row.caption, window);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(row.alignment);
        control = label;
        break;
    }
    }
    control->setObjectName(row.name);
    control->setGeometry(FromTwips(QRect(row.left, row.top, row.width, row.height)));
    control->setFont(DesignFont(row.font.family, row.font.points, row.font.bold));
    if (auto *box = qobject_cast<QLineEdit *>(control))
        box->setText(row.caption);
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
    QString name = QString::fromLatin1(caption).trimmed();
    if (name.endsWith(':'))
        name.chop(1);
    return name.trimmed();
}

} // namespace

int FromTwips(int twips)
{
    return twips / TWIPS_PER_PIXEL;
}

QRect FromTwips(const QRect &twips)
{
    return {FromTwips(twips.left()), FromTwips(twips.top()), FromTwips(twips.width()),
            FromTwips(twips.height())};
}

WindowControls BuildWindowControls(QWidget *window)
{
    // A line edit lays out its empty text as it is made, first in the application's font, then in
    // the one it inherits: in the boxes' own face both times, not in one the window never shows.
    // Every control sets its own font over the window's, and the boxes opened over the window are
    // windows of their own that do not inherit it.
    const FontSpec &boxes =
        std::find_if(std::begin(DESIGN_CONTROLS), std::end(DESIGN_CONTROLS),
                     [](const ControlSpec &row) { return row.kind == ControlKind::TextBox; })
            ->font;
    const QFont boxesFont = DesignFont(boxes.family, boxes.points, boxes.bold);
    window->setFont(boxesFont);
    const ApplicationFontMeanwhile madeInBoxesFont(boxesFont);
    // Created in the focus order, labels in their places, so that a screen reader lists the
    // controls in the order Tab visits them, each label just before the field it names.
    std::vector<const ControlSpec *> rows;
    for (const ControlSpec &row : DESIGN_CONTROLS)
        rows.push_back(&row);
    std::sort(rows.begin(), rows.end(), [](auto *a, auto *b) { return a->tab < b->tab; });
    WindowControls controls{};
    std::map<std::string_view, QWidget *> made;
    QWidget *previous = nullptr;
    for (const ControlSpec *row : rows) {
        QWidget *control = CreateControl(*row, window);
        made[row->name] = control;
        TakeRole(controls, row->name, control);
        if (row->kind == ControlKind::Label)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
    for (const ControlSpec &row : DESIGN_CONTROLS) {
        if (!row.labels)
            continue;
        QWidget *field = made.at(row.labels);
        field->setAccessibleName(AccessibleNameOf(row.caption));
        static_cast<QLabel *>(made.at(row.name))->setBuddy(field);
    }
    for (const auto &[role, spoken] : SPOKEN_NAMES)
        (controls.*role)->setAccessibleName(spoken);
    controls.positionBox->setAccessibleDescription(RECORD_HINT);
    controls.positionBox->setToolTip(RECORD_HINT);
    for (const auto &[label, role] : HINTS)
        (controls.*role)
            ->setAccessibleDescription(static_cast<QLabel *>(made.at(label))->text().simplified());
    return controls;
}
