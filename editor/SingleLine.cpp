/*
 * Turns line breaks into spaces while a text box validates its text, and accepts every result.
 */
#include "SingleLine.h"

namespace {

bool IsLineBreak(QChar c)
{
    return c == '\n' || c == '\r' || c == QChar(0x85) || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

} // namespace

QValidator::State SingleLine::validate(QString &text, int &cursor) const
{
    if (std::none_of(text.cbegin(), text.cend(), IsLineBreak))
        return Acceptable;
    QString joined;
    joined.reserve(text.size());
    int newCursor = cursor;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The cursor moves back one for a CR dropped before it: "a\r\nb" with the cursor at 3
        // becomes "a b" with it at 2, still before the b.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            if (i < cursor)
                --newCursor;
            continue; // the LF that follows stands for the pair
        }
        joined.append(IsLineBreak(text[i]) ? QChar(' ') : text[i]);
    }
    text = joined;
    cursor = newCursor;
    return Acceptable;
}
