#pragma once

#include <QAccessible>
#include <QString>

// A piece of a one-line text, from start up to (not including) end.
struct TextSegment
{
    int start;
    int end;
};

// Which piece a screen reader asks for: the one holding the offset, or its neighbour.
enum class SegmentPlace { Before, At, After };

// The character (a whole grapheme), word, sentence or line of a one-line text at, before or after
// an offset, as screen readers ask for them. The pieces of each kind cover the text end to end: a
// word runs from its first letter to the next word's first letter, so the spaces and signs after
// it belong to it; a text is one line and one paragraph. An offset of -1 or past the end is the
// end, where the character is the empty one and every other piece is the last one; an offset below
// -1 is the start. A piece before
// the first is empty at 0, one after the last is empty at the end.
TextSegment SegmentOf(const QString &text, int offset, QAccessible::TextBoundaryType type,
                      SegmentPlace place);
