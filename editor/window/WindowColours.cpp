#include "WindowColours.h"

namespace {

constexpr QRgb BLACK = qRgb(0, 0, 0);
constexpr QRgb WHITE = qRgb(255, 255, 255);
constexpr QRgb GROUND = qRgb(239, 239, 239);
// Dark enough for 4.5:1 on the ground, on a button's face and on a field's white.
constexpr QRgb GREY_TEXT = qRgb(96, 96, 96);
// Dark enough for the white of the text selected on it to read at 4.5:1.
constexpr QRgb SELECTION = qRgb(38, 112, 160);

struct RoleColours
{
    QPalette::ColorRole role;
    QRgb enabled; // active and inactive alike: without a window manager it is never active
    QRgb disabled;
};

// clang-format off
constexpr RoleColours COLOURS[] = {
    {QPalette::Window,          GROUND,               GROUND},
    {QPalette::WindowText,      BLACK,                GREY_TEXT},
    {QPalette::Base,            WHITE,                GROUND},
    {QPalette::AlternateBase,   qRgb(247, 247, 247),  qRgb(247, 247, 247)},
    {QPalette::Text,            BLACK,                GREY_TEXT},
    {QPalette::PlaceholderText, GREY_TEXT,            GREY_TEXT},
    {QPalette::Button,          GROUND,               GROUND},
    {QPalette::ButtonText,      BLACK,                GREY_TEXT},
    {QPalette::BrightText,      WHITE,                WHITE},
    {QPalette::Highlight,       SELECTION,            SELECTION},
    {QPalette::HighlightedText, WHITE,                WHITE},
    {QPalette::Link,            qRgb(0, 0, 255),      qRgb(0, 0, 255)},
    {QPalette::LinkVisited,     qRgb(255, 0, 255),    qRgb(255, 0, 255)},
    {QPalette::ToolTipBase,     qRgb(255, 255, 220),  qRgb(255, 255, 220)},
    {QPalette::ToolTipText,     BLACK,                BLACK},
    // The shades a style draws frames and bevels with.
    {QPalette::Light,           WHITE,                WHITE},
    {QPalette::Midlight,        qRgb(202, 202, 202),  qRgb(202, 202, 202)},
    {QPalette::Mid,             qRgb(184, 184, 184),  qRgb(184, 184, 184)},
    {QPalette::Dark,            qRgb(159, 159, 159),  qRgb(190, 190, 190)},
    {QPalette::Shadow,          qRgb(118, 118, 118),  qRgb(177, 177, 177)},
};
// clang-format on

} // namespace

QPalette WindowPalette()
{
    QPalette palette;
    for (const RoleColours &colours : COLOURS) {
        palette.setColor(QPalette::Active, colours.role, QColor(colours.enabled));
        palette.setColor(QPalette::Inactive, colours.role, QColor(colours.enabled));
        palette.setColor(QPalette::Disabled, colours.role, QColor(colours.disabled));
    }
    return palette;
}
