#include "CodePage.h"

#include <algorithm>
#include <array>
#include <cstring>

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
    if (c == '\r' || c == '\n')
        return ' '; // a line break inside a field would split its line in two
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    const auto found = std::find(HIGH_CONTROLS.begin(), HIGH_CONTROLS.end(), c);
    if (found == HIGH_CONTROLS.end())
        return UNMAPPABLE;
    return static_cast<char>(0x80 + (found - HIGH_CONTROLS.begin()));
}

// Whether any byte is one of 0x80 to 0x9F: a loop without an early exit, which compilers vectorise.
bool HasHighControls(const char *bytes, qsizetype size)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes);
    unsigned char any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= (data[i] & 0xE0) == 0x80;
    return any != 0;
}

} // namespace

QString Decode(const char *bytes, qsizetype size)
{
    QString text = QString::fromLatin1(bytes, size);
    if (!HasHighControls(bytes, size))
        return text;
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80 && byte < 0xA0)
            text[i] = QChar(HIGH_CONTROLS[byte - 0x80]);
    }
    return text;
}

void AppendField(QByteArray &out, const QString &text, qsizetype width)
{
    const qsizetype at = out.size();
    out.resize(at + width);
    char *field = out.data() + at;
    const QChar *source = text.constData();
    const qsizetype size = text.size();
    // Most text is printable ASCII: copied as it is, with no further question.
    qsizetype i = 0;
    for (const qsizetype plain = std::min(size, width);
         i < plain && char16_t(source[i].unicode() - 0x20) < 0x60; ++i)
        field[i] = char(source[i].unicode());
    qsizetype written = i;
    for (; i < size && written < width; ++written) {
        const QChar unit = source[i++];
        char32_t c = unit.unicode();
        if (unit.isHighSurrogate() && i < size && source[i].isLowSurrogate())
            c = QChar::surrogateToUcs4(unit, source[i++]);
        field[written] = EncodeChar(c);
    }
    std::memset(field + written, ' ', size_t(width - written));
}

} // namespace CodePage
