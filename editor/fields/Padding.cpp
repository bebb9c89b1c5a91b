/*
 * Drops spaces, and no other whitespace, from a text's end only.
 */
#include "Padding.h"

QString WithoutPadding(const QString &held)
{
    qsizetype end = held.size();
    while (end > 0 && held[end - 1] == QLatin1Char(' '))
        --end;
    return held.left(end);
}
