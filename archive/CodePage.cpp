#include "CodePage.h"

#include <algorithm>
#include <array>

namespace CodePage {
namespace {

// Characters for the bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> HIGH_CONTROLS = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char UNMAPPABLE = '?';

char EncodeChar(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    const auto found = std::find(HIGH_CONTROLS.begin(), HIGH_CONTROLS.end(), c);
    if (found == HIGH_CONTROLS.end())
        return UNMAPPABLE;
    return static_cast<char>(0x80 + (found - HIGH_CONTROLS.begin()));
}

} // namespace

QString Decode(const char *bytes, qsizetype size)
{
    QString text = QString::fromLatin1(bytes, size);
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80 && byte < 0xA0)
            text[i] = QChar(HIGH_CONTROLS[byte - 0x80]);
    }
    return text;
}

void AppendField(QByteArray &out, const QString &text, qsizetype width)
{
    qsizetype written = 0;
    for (qsizetype i = 0; i < text.size() && written < width; ++written) {
        const QChar unit = text[i++];
        char32_t c = unit.unicode();
        if (unit.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate())
            c = QChar::surrogateToUcs4(unit, text[i++]);
        out.append(EncodeChar(c));
    }
    out.append(width - written, ' ');
}

} // namespace CodePage
