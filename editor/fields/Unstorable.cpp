/*
 * Finds and previews what storing turns into '?'. One walk over a text's kept part gives a span
 * for each character the code page lacks; the scan of the table runs it on every field and notes
 * the first span, while the preview encodes a text and decodes it again.
 */
#include "Unstorable.h"

#include "ArchiveFile.h"
#include "CodePage.h"
#include "FieldWidth.h"
#include "Padding.h"
#include "Utf16.h"

QList<TextSpan> UnstorableCharacters(QStringView text, qsizetype width)
{
    const std::u16string_view units = Utf16(text);
    const std::size_t kept = CodePage::KeptUnits(units, std::size_t(width));
    QList<TextSpan> unstorable;
    // The width counts characters but the index runs over units, hence the bound from KeptUnits.
    for (std::size_t i = 0; i < kept;) {
        const CodePage::Character c = CodePage::CharacterAt(units, i);
        if (!CodePage::Has(c.code))
            unstorable.append({qsizetype(i), qsizetype(c.units)});
        i += c.units;
    }
    return unstorable;
}

QString AsStored(QStringView text, qsizetype width)
{
    std::string bytes;
    CodePage::AppendField(bytes, Utf16(text), std::size_t(width));
    return WithoutPadding(QString::fromStdU16String(CodePage::Decode(bytes.data(), bytes.size())));
}

QList<UnstorableText> UnstorableTexts(const RecordTable &table)
{
    QList<UnstorableText> unstorable;
    ForEachRecordField(
        table, [&](qint16 record, const FieldLayout &field, const std::u16string &held) {
            // This view is used only during the visit; toString makes the copy the list keeps.
            const QStringView text(held.data(), qsizetype(held.size()));
            const QList<TextSpan> characters = UnstorableCharacters(text, qsizetype(field.width));
            if (!characters.isEmpty())
                unstorable.append({record, field.column, text.toString(), qsizetype(field.width),
                                   characters.first()});
        });
    return unstorable;
}
