/*
 * Answers screen readers' questions about a QLineEdit, and carries out their edits, straight from
 * the widget, with no copy of its text kept here. FieldFactory() makes the object when Qt asks for
 * a box's interface, and interface_cast() then hands out its text and editing sides. Word,
 * character and line queries go through SegmentOf(); insertions and deletions all end in
 * replaceText(). InstallAccessibleFields() must run before boxes are queried, or Qt's own
 * interface is used for them.
 */
#include "AccessibleField.h"

#include "FocusSelectionEcho.h"
#include "TextSegments.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QTextLayout>

namespace {

// Both offsets are set even for an empty piece: {7, 7} gives an empty text that still tells where
// it lies.
QString Piece(const QString &text, TextSegment segment, int *startOffset, int *endOffset)
{
    *startOffset = segment.start;
    *endOffset = segment.end;
    return text.mid(segment.start, segment.end - segment.start);
}

// Decimal parts without alpha: pure red gives "255,0,0".
QString ColourAttribute(const QColor &colour)
{
    return QStringLiteral("%1,%2,%3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

QAccessibleInterface *FieldFactory(const QString &className, QObject *object)
{
    // Qt asks with the object's class name first and then its base classes' names, so a subclass
    // of QLineEdit is matched too. A null answer lets the search go on.
    if (className == QLatin1String("QLineEdit") && object && object->isWidgetType())
        return new AccessibleField(static_cast<QLineEdit *>(object));
    return nullptr;
}

} // namespace

AccessibleField::AccessibleField(QLineEdit *box) : QAccessibleWidget(box, QAccessible::EditableText)
{
}

QLineEdit *AccessibleField::box() const
{
    // The cast holds because the constructor takes nothing but a QLineEdit.
    return static_cast<QLineEdit *>(widget());
}

void *AccessibleField::interface_cast(QAccessible::InterfaceType type)
{
    // The result travels as a void pointer, so it must first be cast to the exact base the caller
    // expects: the bases lie at different addresses within the object.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleField::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return box()->text();
    QString said = QAccessibleWidget::text(kind);
    // The placeholder is a fallback: a description set on the widget wins.
    if (kind == QAccessible::Description && said.isEmpty())
        said = box()->placeholderText();
    return said;
}

void AccessibleField::setText(QAccessible::Text kind, const QString &text)
{
    if (kind != QAccessible::Value)
        return QAccessibleWidget::setText(kind, text);
    if (!box()->isReadOnly())
        box()->setText(text);
}

QAccessible::State AccessibleField::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = box()->isReadOnly();
    state.editable = !box()->isReadOnly();
    state.selectableText = true;
    return state;
}

void AccessibleField::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // The box has at most one selection, so 0 is the only valid index; for others both offsets
    // stay 0.
    if (selectionIndex != 0 || !box()->hasSelectedText())
        return;
    *startOffset = box()->selectionStart();
    *endOffset = box()->selectionEnd();
}

int AccessibleField::selectionCount() const
{
    return box()->hasSelectedText() ? 1 : 0;
}

void AccessibleField::addSelection(int startOffset, int endOffset)
{
    // With one selection at most, adding one replaces the one there was.
    setSelection(0, startOffset, endOffset);
}

void AccessibleField::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        box()->deselect();
}

void AccessibleField::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // QLineEdit wants a start and a length: offsets 2 and 5 become 2 and 3.
    if (selectionIndex == 0)
        box()->setSelection(startOffset, endOffset - startOffset);
}

int AccessibleField::cursorPosition() const
{
    return box()->cursorPosition();
}

void AccessibleField::setCursorPosition(int position)
{
    box()->setCursorPosition(position);
}

QString AccessibleField::text(int startOffset, int endOffset) const
{
    const QString whole = box()->text();
    startOffset = std::clamp(startOffset, 0, int(whole.size()));
    // A negative end means the end of the text: 1 and -1 on "casa" give "asa". Otherwise the end
    // is held at or after the start, so the length below is never negative.
    endOffset =
        endOffset < 0 ? int(whole.size()) : std::clamp(endOffset, startOffset, int(whole.size()));
    return whole.mid(startOffset, endOffset - startOffset);
}

QString AccessibleField::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int *startOffset, int *endOffset) const
{
    const QString whole = box()->text();
    // For "uno due" at offset 5 the words begin at 0 and 4, so the word before is "uno " (0 to 4),
    // the one at the offset is "due" (4 to 7), and the one after is empty at 7.
    return Piece(whole, SegmentOf(whole, offset, boundaryType, SegmentPlace::Before), startOffset,
                 endOffset);
}

QString AccessibleField::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const
{
    const QString whole = box()->text();
    return Piece(whole, SegmentOf(whole, offset, boundaryType, SegmentPlace::After), startOffset,
                 endOffset);
}

QString AccessibleField::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                      int *startOffset, int *endOffset) const
{
    const QString whole = box()->text();
    return Piece(whole, SegmentOf(whole, offset, boundaryType, SegmentPlace::At), startOffset,
                 endOffset);
}

int AccessibleField::characterCount() const
{
    return int(box()->text().size());
}

// The box draws its text in one font as one run: a layout of that text gives each character's
// place, and the caret, whose place the box tells, gives where the box has scrolled it to.
QRect AccessibleField::characterRect(int offset) const
{
    const QString whole = box()->text();
    if (offset < 0 || offset >= whole.size())
        return {};
    QTextLayout layout(whole, box()->font());
    layout.beginLayout();
    // No width is set, so the one line takes the whole text without wrapping.
    layout.createLine();
    layout.endLayout();
    const QTextLine line = layout.lineAt(0);
    const QRect caret = box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The box's x of the text's start, negative once it has scrolled: a caret shown at 40 but laid
    // out at 100 gives -60, so a character laid out at 70 is shown at 10.
    const int origin = caret.left() - qRound(line.cursorToX(box()->cursorPosition()));
    const int left = origin + qRound(line.cursorToX(offset));
    const int right = origin + qRound(line.cursorToX(offset + 1));
    // At least one pixel wide, even where the two places coincide or run right to left.
    const QRect inBox(left, caret.top(), std::max(right - left, 1), caret.height());
    return QRect(box()->mapToGlobal(inBox.topLeft()), inBox.size());
}

int AccessibleField::offsetAtPoint(const QPoint &point) const
{
    const QPoint inBox = box()->mapFromGlobal(point);
    if (!box()->rect().contains(inBox))
        return -1;
    return box()->cursorPositionAt(inBox);
}

void AccessibleField::scrollToSubstring(int startIndex, int endIndex)
{
    // The end comes first so that the last scroll brings the start into view, even if the piece is
    // wider than the box. This moves the real caret and drops any selection.
    box()->setCursorPosition(endIndex);
    box()->setCursorPosition(startIndex);
}

// The whole text is one run, drawn in the box's font and colours.
QString AccessibleField::attributes(int offset, int *startOffset, int *endOffset) const
{
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    const QFont font = box()->font();
    const QPalette palette = box()->palette();
    // A 9-point bold box with black text on white ends in
    // "font-size:9pt;font-weight:700;fg-color:0,0,0;bg-color:255,255,255;".
    return QStringLiteral("font-family:\"%1\";font-size:%2pt;font-weight:%3;fg-color:%4;"
                          "bg-color:%5;")
        .arg(font.family())
        .arg(font.pointSizeF())
        .arg(font.bold() ? 700 : 400)
        .arg(ColourAttribute(palette.color(QPalette::Text)),
             ColourAttribute(palette.color(QPalette::Base)));
}

void AccessibleField::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void AccessibleField::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

// As typed: the box checks the new text (a line break becomes a space) and reports the change.
void AccessibleField::replaceText(int startOffset, int endOffset, const QString &text)
{
    if (box()->isReadOnly())
        return;
    const int length = characterCount();
    // Offsets outside the text are pulled to its ends. Unlike in text(), a negative end does not
    // mean the end of the text: 0 and -1 give an empty range at 0.
    startOffset = std::clamp(startOffset, 0, length);
    endOffset = std::clamp(endOffset, startOffset, length);
    // setText() leaves the caret at the end and clears the undo history.
    box()->setText(box()->text().replace(startOffset, endOffset - startOffset, text));
}

void InstallAccessibleFields()
{
    // The initialiser runs on the first call only. A second QuietFocusSelections() would get its
    // own filter back as the earlier handler, and events would then circle in it without end.
    static const bool installed = [] {
        QAccessible::installFactory(FieldFactory);
        QuietFocusSelections();
        return true;
    }();
    Q_UNUSED(installed);
}
