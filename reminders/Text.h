#pragma once

#include <string>
#include <string_view>

// The few things the reminders do with UTF-16 texts: they are read from the archive's table and
// written out in UTF-8.

// Whitespace as Unicode counts it (what the archive's code page holds of it: space, the controls
// from tab to carriage return, U+0085 and the no-break space), and the other separators.
bool IsSpace(char16_t c);
std::u16string_view Trimmed(std::u16string_view text);

// Appends the text in UTF-8; a lone surrogate becomes U+FFFD.
void AppendUtf8(std::string &out, std::u16string_view text);
void AppendUtf8(std::string &out, char32_t c);
std::string Utf8Of(std::u16string_view text);
// The text of UTF-8 bytes, each invalid sequence read as U+FFFD.
std::u16string Utf16Of(std::string_view utf8);
