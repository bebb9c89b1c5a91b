#include "FieldWidth.h"

#include "ArchiveFile.h"
#include "Padding.h"

namespace {

bool IsPair(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

} // namespace

qsizetype CharacterCount(QStringView text)
{
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); i += IsPair(text, i) ? 2 : 1)
        ++characters;
    return characters;
}

qsizetype KeptUnits(QStringView text, qsizetype width)
{
    qsizetype i = 0;
    for (qsizetype kept = 0; kept < width && i < text.size(); ++kept)
        i += IsPair(text, i) ? 2 : 1;
    return i;
}

qsizetype CharactersPastWidth(const QString &text, qsizetype width)
{
    return CharacterCount(WithoutPadding(text)) - width;
}

QList<TextToCut> TextsToCut(const RecordTable &table)
{
    QList<TextToCut> cut;
    for (qint16 n = 1; n <= table.Count(); ++n) {
        for (const FieldLayout &field : FIELD_LAYOUT) {
            const std::u16string &text = table.Field(field.column, n);
            if (text.size() <= field.width)
                continue;
            const qsizetype past =
                CharactersPastWidth(QString::fromStdU16String(text), field.width);
            if (past > 0)
                cut.append(
                    {n, field.column, qsizetype(field.width) + past, qsizetype(field.width)});
        }
    }
    return cut;
}
