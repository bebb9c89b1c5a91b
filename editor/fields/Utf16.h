#pragma once

#include <QStringView>

#include <string_view>

// A Qt text's UTF-16 as the archive takes its texts: a view, no copy. Valid while text is.
inline std::u16string_view Utf16(QStringView text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())};
}
