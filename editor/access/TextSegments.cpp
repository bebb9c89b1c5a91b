#include "TextSegments.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace {

// Where the pieces of this kind begin, with the text's end last: 0 and the end only, for a line.
std::vector<int> Cuts(const QString &text, QAccessible::TextBoundaryType type)
{
    const int length = int(text.size());
    std::vector<int> cuts{0};
    QTextBoundaryFinder::BoundaryType kind;
    switch (type) {
    case QAccessible::CharBoundary:
        kind = QTextBoundaryFinder::Grapheme;
        break;
    case QAccessible::WordBoundary:
        kind = QTextBoundaryFinder::Word;
        break;
    case QAccessible::SentenceBoundary:
        kind = QTextBoundaryFinder::Sentence;
        break;
    default: // a line, a paragraph, the whole text
        if (length > 0)
            cuts.push_back(length);
        return cuts;
    }
    QTextBoundaryFinder finder(kind, text);
    // Each step moves forward and the last answers -1 or the end: this always stops.
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < length;
         at = finder.toNextBoundary()) {
        if (kind != QTextBoundaryFinder::Word ||
            finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem))
            cuts.push_back(int(at));
    }
    if (length > 0)
        cuts.push_back(length);
    return cuts;
}

} // namespace

TextSegment SegmentOf(const QString &text, int offset, QAccessible::TextBoundaryType type,
                      SegmentPlace place)
{
    const int length = int(text.size());
    if (offset < 0 || offset > length)
        offset = offset < -1 ? 0 : length;
    const std::vector<int> cuts = Cuts(text, type);
    const int pieces = int(cuts.size()) - 1;
    int piece = int(std::upper_bound(cuts.begin(), cuts.end(), offset) - cuts.begin()) - 1;
    if (piece == pieces && pieces > 0 && type != QAccessible::CharBoundary)
        piece = pieces - 1; // at the end: the last word, sentence or line
    if (place == SegmentPlace::Before)
        --piece;
    else if (place == SegmentPlace::After)
        ++piece;
    if (piece < 0)
        return {0, 0};
    if (piece >= pieces)
        return {length, length};
    return {cuts[piece], cuts[piece + 1]};
}
