/*
 * Measures texts in the code page's characters rather than in UTF-16 units, and lists the record
 * fields too long for their width.
 */
#include "FieldWidth.h"

#include "CodePage.h"
#include "Padding.h"
#include "Utf16.h"

qsizetype CharacterCount(QStringView text)
{
    return qsizetype(CodePage::CharacterCount(Utf16(text)));
}

qsizetype KeptUnits(QStringView text, qsizetype width)
{
    return qsizetype(CodePage::KeptUnits(Utf16(text), std::size_t(width)));
}

qsizetype CharactersPastWidth(const QString &text, qsizetype width)
{
    return CharacterCount(WithoutPadding(text)) - width;
}

QList<TextToCut> TextsToCut(const RecordTable &table)
{
    QList<TextToCut> cut;
    ForEachRecordField(table, [&](qint16 record, const FieldLayout &field,
                                  const std::u16string &text) {
        // A character takes at least one unit, so a text this short fits without being counted.
        if (text.size() <= field.width)
            return;
        const qsizetype past = CharactersPastWidth(QString::fromStdU16String(text), field.width);
        // With width 10, 12 letters and 3 spaces give past 2 and 12 characters.
        if (past > 0)
            cut.append(
                {record, field.column, qsizetype(field.width) + past, qsizetype(field.width)});
    });
    return cut;
}
