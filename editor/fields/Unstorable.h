#pragma once

#include "RecordTable.h"

#include <QList>
#include <QString>
#include <QStringView>

// A run of a text's UTF-16 units.
struct TextSpan
{
    qsizetype start;
    qsizetype units;
};

// The characters of a field's text that the code page lacks (CodePage::Has), each of which storing
// writes as '?'. Only in the part of the text its width keeps: the rest is cut anyway.
QList<TextSpan> UnstorableCharacters(QStringView text, qsizetype width);

// The part of text a field of that width keeps, as the archive writes it and reads it back: each
// unstorable character a '?', without the padding.
QString AsStored(QStringView text, qsizetype width);

struct UnstorableText
{
    qint16 record;
    Column column;
    QString text;
    qsizetype width;
    TextSpan first; // its first unstorable character
};
// Every field of records 1 to Count that storing would change into '?'s, record by record.
QList<UnstorableText> UnstorableTexts(const RecordTable &table);
