#include "FieldWidth.h"

#include "ArchiveFile.h"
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
