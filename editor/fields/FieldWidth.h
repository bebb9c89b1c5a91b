#pragma once

#include "ArchiveFile.h"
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

// Calls visit(record, field, text) for every field of records 1 to Count, record by record: the
// texts storing writes.
template <typename Visit> void ForEachRecordField(const RecordTable &table, Visit &&visit)
{
    for (qint16 n = 1; n <= table.Count(); ++n)
        for (const FieldLayout &field : FIELD_LAYOUT)
            visit(n, field, table.Field(field.column, n));
}

struct TextToCut
{
    qint16 record;
    Column column;
    qsizetype characters;
    qsizetype width;
};
// Every field of records 1 to Count that storing would cut, record by record.
QList<TextToCut> TextsToCut(const RecordTable &table);
