#pragma once

#include "RecordTable.h"

#include <QList>
#include <QStringView>

// How much of a text the archive keeps: the first characters of its field's width, counted as the
// code page counts them (CodePage::CharacterAt).
qsizetype CharacterCount(QStringView text);
// The UTF-16 units of text's first width characters.
qsizetype KeptUnits(QStringView text, qsizetype width);
// How many characters of text storing would cut, spaces at its end aside (they are the padding
// the archive writes anyway); 0 or less when it fits.
qsizetype CharactersPastWidth(const QString &text, qsizetype width);

struct TextToCut
{
    qint16 record;
    Column column;
    qsizetype characters;
    qsizetype width;
};
// Every field of records 1 to Count that storing would cut, record by record.
QList<TextToCut> TextsToCut(const RecordTable &table);
