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

} // namespace

bool Has(char32_t c)
{
    return c == UNMAPPABLE || EncodeChar(c) != UNMAPPABLE;
}

std::u16string Decode(const char *bytes, std::size_t size)
{
    std::u16string text;
    DecodeInto(text, bytes, size);
    return text;
}

void DecodeInto(std::u16string &text, const char *bytes, std::size_t size)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes);
    text.resize(size);
    char16_t *out = text.data();
    // Widened as Latin-1, in a loop without an early exit that compilers vectorise; only the bytes
    // 0x80 to 0x9F then need another look.
    unsigned char high = 0;
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = data[i];
        high |= (data[i] & 0xE0) == 0x80;
    }
    if (!high)
        return;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] >= 0x80 && data[i] < 0xA0)
            out[i] = HIGH_CONTROLS[data[i] - 0x80];
    }
}

void AppendField(std::string &out, std::u16string_view text, std::size_t width)
{
    const std::size_t at = out.size();
    out.resize(at + width);
    EncodeField(out.data() + at, text, width);
}

void EncodeField(char *field, std::u16string_view text, std::size_t width)
{
    const char16_t *source = text.data();
    const std::size_t size = text.size();
    // Most text is printable ASCII: copied as it is, with no further question.
    std::size_t i = 0;
    for (const std::size_t plain = std::min(size, width);
         i < plain && char16_t(source[i] - 0x20) < 0x60; ++i)
        field[i] = char(source[i]);
    std::size_t written = i;
    for (; i < size && written < width; ++written) {
        const Character c = CharacterAt(text, i);
        field[written] = EncodeChar(c.code);
        i += c.units;
    }
    std::memset(field + written, ' ', width - written);
}

Character CharacterAt(std::u16string_view text, std::size_t at)
{
    const char16_t unit = text[at];
    if ((unit & 0xFC00) == 0xD800 && at + 1 < text.size() && (text[at + 1] & 0xFC00) == 0xDC00)
        return {0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[at + 1]) - 0xDC00), 2};
    return {unit, 1};
}

std::size_t CharacterCount(std::u16string_view text)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); i += CharacterAt(text, i).units)
        ++characters;
    return characters;
}

std::size_t KeptUnits(std::u16string_view text, std::size_t width)
{
    std::size_t i = 0;
    for (std::size_t kept = 0; kept < width && i < text.size(); ++kept)
        i += CharacterAt(text, i).units;
    return i;
}

} // namespace CodePage
