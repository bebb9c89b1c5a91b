#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Windows-1252, the code page archives of this kind are written in. Every byte decodes to one
// character and that character encodes back to the same byte, but for CR and LF, which end lines
// and so never stand in a field. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) stand for the control characters of the same value.
namespace CodePage {

std::u16string Decode(const char *bytes, std::size_t size);
// The same into text, which keeps its room where that is enough.
void DecodeInto(std::u16string &text, const char *bytes, std::size_t size);

// Appends the text's first width characters, one byte each (a character outside the basic plane
// counts once), padded with spaces to width. A character the code page lacks becomes '?'; a CR or
// LF becomes a space, so that a field never breaks its line.
void AppendField(std::string &out, std::u16string_view text, std::size_t width);
// The same into the width bytes at field.
void EncodeField(char *field, std::u16string_view text, std::size_t width);

// Whether the code page has a byte for the character: every other character is stored as '?'.
// CR and LF count as had: they are stored as spaces, a change no text can show since no field
// holds them.
bool Has(char32_t c);

// A character of a text, as a field counts it: a pair of surrogates is one character, stored as
// one byte like any other; a lone surrogate is a character of its own.
struct Character
{
    char32_t code;
    std::size_t units; // 1, or 2 for a pair
};
Character CharacterAt(std::u16string_view text, std::size_t at);
// How many characters the text has.
std::size_t CharacterCount(std::u16string_view text);
// The UTF-16 units of the text's first width characters: what a field of that width keeps.
std::size_t KeptUnits(std::u16string_view text, std::size_t width);

} // namespace CodePage
