/*
 * Converts texts between UTF-16 and UTF-8 and trims whitespace from UTF-16 ones. The conversions
 * report no failure: ill-formed input becomes U+FFFD and reading goes on after it. The AppendUtf8
 * for texts joins surrogate pairs and hands each code point beyond ASCII to the one for single
 * characters. Utf8Of wraps it in a new string, and Utf16Of goes the other way.
 */
#include "Text.h"

bool IsSpace(char16_t c)
{
    if (c == u' ' || (c >= u'\t' && c <= u'\r'))
        return true;
    if (c < 0x80)
        return false;
    return c == 0x85 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 ||
           c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// The result is a view into the same characters, valid only as long as they are. A text of nothing
// but whitespace gives an empty view: begin reaches end and the second loop does not run.
std::u16string_view Trimmed(std::u16string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Expects a code point up to 0x10ffff that is no surrogate, as the overload for texts passes.
// U+00E8 takes the two-byte branch and gives c3 a8.
void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        const char bytes[] = {char(0xc0 | (c >> 6)), char(0x80 | (c & 0x3f))};
        out.append(bytes, 2);
    } else if (c < 0x10000) {
        const char bytes[] = {char(0xe0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3f)),
                              char(0x80 | (c & 0x3f))};
        out.append(bytes, 3);
    } else {
        const char bytes[] = {char(0xf0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3f)),
                              char(0x80 | ((c >> 6) & 0x3f)), char(0x80 | (c & 0x3f))};
        out.append(bytes, 4);
    }
}

void AppendUtf8(std::string &out, std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        // Runs of ASCII, the usual case, go in whole.
        size_t ascii = i;
        while (ascii < text.size() && text[ascii] < 0x80)
            ++ascii;
        if (ascii > i) {
            const size_t start = out.size();
            out.resize(start + (ascii - i));
            for (size_t k = i; k < ascii; ++k)
                out[start + (k - i)] = char(text[k]);
            i = ascii;
            continue;
        }
        const char16_t c = text[i++];
        if (c >= 0xd800 && c < 0xdc00 && i < text.size() && text[i] >= 0xdc00 && text[i] < 0xe000) {
            // The pair d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600.
            AppendUtf8(out, char32_t(0x10000 + ((c - 0xd800) << 10) + (text[i] - 0xdc00)));
            ++i;
        } else if (c >= 0xd800 && c < 0xe000) {
            // Only the lone unit is consumed, so the character after it is still read for itself.
            AppendUtf8(out, char32_t(0xfffd));
        } else {
            AppendUtf8(out, char32_t(c));
        }
    }
}

std::string Utf8Of(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendUtf8(out, text);
    return out;
}

std::u16string Utf16Of(std::string_view utf8)
{
    std::u16string out;
    // Enough for any input: no sequence gives more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    size_t i = 0;
    // Checks the bound first, so a sequence cut off by the end of the text counts as invalid.
    const auto continuation = [&](size_t k) {
        return k < utf8.size() && (static_cast<unsigned char>(utf8[k]) & 0xc0) == 0x80;
    };
    while (i < utf8.size()) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        // What stands when no branch below matches: one byte is replaced and reading resumes at
        // the next.
        char32_t c = 0xfffd;
        size_t length = 1;
        // A lead byte of c0 or c1 could only begin an overlong form, hence the lower bound of c2
        // for two bytes.
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xc2 && b < 0xe0 && continuation(i + 1)) {
            c = char32_t((b & 0x1f) << 6 | (utf8[i + 1] & 0x3f));
            length = 2;
        } else if (b >= 0xe0 && b < 0xf0 && continuation(i + 1) && continuation(i + 2)) {
            c = char32_t((b & 0x0f) << 12 | (utf8[i + 1] & 0x3f) << 6 | (utf8[i + 2] & 0x3f));
            length = 3;
            // Overlong forms and encoded surrogates are well shaped but invalid; the three bytes
            // become one U+FFFD.
            if (c < 0x800 || (c >= 0xd800 && c < 0xe000))
                c = 0xfffd;
        } else if (b >= 0xf0 && b < 0xf5 && continuation(i + 1) && continuation(i + 2) &&
                   continuation(i + 3)) {
            c = char32_t((b & 0x07) << 18 | (utf8[i + 1] & 0x3f) << 12 | (utf8[i + 2] & 0x3f) << 6 |
                         (utf8[i + 3] & 0x3f));
            length = 4;
            // The lead byte f4 can still go past the last code point: f4 90 80 80 gives 0x110000.
            if (c < 0x10000 || c > 0x10ffff)
                c = 0xfffd;
        }
        if (c >= 0x10000) {
            out += char16_t(0xd800 + ((c - 0x10000) >> 10));
            out += char16_t(0xdc00 + ((c - 0x10000) & 0x3ff));
        } else {
            out += char16_t(c);
        }
        i += length;
    }
    return out;
}
