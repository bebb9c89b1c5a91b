#include "Fonts.h"

#include <QStringList>

namespace {

constexpr char SANS[] = "MS Sans Serif";
// The design's sans serif is narrower than the faces that stand in for it: at their full width
// "Gestione Archivio Scadiario" and "Preavviso in gg. :" take two lines where the design has one.
constexpr int SANS_STRETCH = 90;

} // namespace

void RegisterFontSubstitutes()
{
    QFont::insertSubstitutions(SANS, QStringList{"Liberation Sans", "DejaVu Sans"});
    QFont::insertSubstitutions("Comic Sans MS", QStringList{"Comic Neue", "DejaVu Sans"});
}

QFont DesignFont(const char *family, qreal points, bool bold)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    if (qstrcmp(family, SANS) == 0)
        font.setStretch(SANS_STRETCH);
    return font;
}
