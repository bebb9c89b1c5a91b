#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the code page archives of this kind are written in. Every byte decodes to one
// character and that character encodes back to the same byte, but for CR and LF, which end lines
// and so never stand in a field. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) stand for the control characters of the same value.
namespace CodePage {

QString Decode(const char *bytes, qsizetype size);

// Appends the text's first width characters, one byte each (a character outside the basic plane
// counts once), padded with spaces to width. A character the code page lacks becomes '?'; a CR or
// LF becomes a space, so that a field never breaks its line.
void AppendField(QByteArray &out, const QString &text, qsizetype width);

} // namespace CodePage
