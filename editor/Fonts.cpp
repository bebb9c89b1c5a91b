#include "Fonts.h"

#include <QFont>
#include <QStringList>

void RegisterFontSubstitutes()
{
    QFont::insertSubstitutions("MS Sans Serif", QStringList{"Liberation Sans", "DejaVu Sans"});
    QFont::insertSubstitutions("Comic Sans MS", QStringList{"Comic Neue", "DejaVu Sans"});
}
