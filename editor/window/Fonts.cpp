#include "Fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

#include <cstring>

namespace {

constexpr char SANS[] = "MS Sans Serif";
// The design's sans serif is narrower than the faces that stand in for it: at their full width
// "Gestione Archivio Scadiario" and "Preavviso in gg. :" take two lines where the design has one.
constexpr int SANS_STRETCH = 90;

struct DesignFamily
{
    const char *name;
    const char *standIns[2];
    QStringList requested; // what DesignFont asks for: the design's name until the check is made
};

DesignFamily DESIGN_FAMILIES[] = {
    {SANS, {"Liberation Sans", "DejaVu Sans"}, {}},
    {"Comic Sans MS", {"Comic Neue", "DejaVu Sans"}, {}},
};

} // namespace

// An absent face asked for by the design's name would be looked up under that name before every
// stand-in, and each size of it set up with fallbacks of its own: asking for the stand-ins by their
// names finds the same faces at once.
void RegisterFontSubstitutes()
{
    const QStringList installed = QFontDatabase::families();
    for (DesignFamily &family : DESIGN_FAMILIES) {
        if (installed.contains(family.name, Qt::CaseInsensitive))
            family.requested = QStringList{family.name};
        else
            family.requested = QStringList{family.standIns[0], family.standIns[1]};
    }
}

QFont DesignFont(const char *family, qreal points, bool bold)
{
    QFont font;
    for (const DesignFamily &design : DESIGN_FAMILIES) {
        if (std::strcmp(design.name, family) == 0 && !design.requested.isEmpty())
            font.setFamilies(design.requested);
    }
    if (font.families().isEmpty())
        font.setFamily(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    if (std::strcmp(family, SANS) == 0)
        font.setStretch(SANS_STRETCH);
    return font;
}

ApplicationFontMeanwhile::ApplicationFontMeanwhile(const QFont &font) : before(QApplication::font())
{
    QApplication::setFont(font);
}

ApplicationFontMeanwhile::~ApplicationFontMeanwhile()
{
    QApplication::setFont(before);
}
