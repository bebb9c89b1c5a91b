/*
 * Watches a line edit through an event filter and steps in when text arrives by paste key, middle
 * click, drop or input method and cleaning would change it. A paste is then inserted here; a drop
 * or a commit is rebuilt with the cleaned text and sent to the box again, with resending set so
 * that the filter lets it through. PasteCleaned reaches the same Paste through the filter object,
 * which the box owns, so CleanBeforeInsert has to come first for it to clean anything.
 */
#include "CleanInsert.h"

#include "SingleLine.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>

#include <optional>

namespace {

// Where the box pastes from for this key, if it is a paste key: Ctrl+Shift+Insert pastes the
// selection, as the box does under X11.
std::optional<QClipboard::Mode> PasteKey(const QKeyEvent *key)
{
    if (!key->matches(QKeySequence::Paste))
        return std::nullopt;
    // The modifiers are compared whole, so Shift+Insert alone still pastes the clipboard.
    if (key->key() == Qt::Key_Insert &&
        key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
        QGuiApplication::clipboard()->supportsSelection())
        return QClipboard::Selection;
    return QClipboard::Clipboard;
}

class Cleaner : public QObject
{
public:
    explicit Cleaner(QLineEdit *box) : QObject(box), box(box)
    {
        // PasteCleaned finds the filter by this name, so the two strings must stay equal.
        setObjectName(QStringLiteral("CleanInsert"));
        box->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (resending || box->isReadOnly())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (const auto mode = PasteKey(static_cast<QKeyEvent *>(event)))
                return Paste(*mode);
            return false;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton &&
                QGuiApplication::clipboard()->supportsSelection())
                return Paste(QClipboard::Selection);
            return false;
        case QEvent::Drop:
            return Drop(static_cast<QDropEvent *>(event));
        case QEvent::InputMethod:
            return Commit(static_cast<QInputMethodEvent *>(event));
        default:
            return false;
        }
    }

    // Whether the paste was made here: with nothing to clean the box makes it itself.
    bool Paste(QClipboard::Mode mode)
    {
        const QString text = QGuiApplication::clipboard()->text(mode);
        const QString cleaned = SingleLine::Clean(text);
        if (cleaned == text)
            return false;
        if (mode == QClipboard::Selection)
            box->deselect(); // a middle click pastes where it lands, over no selection
        box->insert(cleaned);
        return true;
    }

private:
    bool Drop(QDropEvent *drop)
    {
        const QString text = drop->mimeData()->text();
        const QString cleaned = SingleLine::Clean(text);
        if (cleaned == text)
            return false;
        // The event keeps only a pointer to this data; a local lives long enough because Resend
        // returns after the box has handled the drop.
        QMimeData data;
        data.setText(cleaned);
        QDropEvent clean(drop->position(), drop->possibleActions(), &data, drop->buttons(),
                         drop->modifiers());
        clean.setDropAction(drop->dropAction());
        Resend(&clean);
        // The outcome goes back to the original event, from which the drag's source learns whether
        // its text was copied or moved.
        drop->setDropAction(clean.dropAction());
        drop->setAccepted(clean.isAccepted());
        return true;
    }

    // A combining mark committed after a letter composes with it: the letter is replaced by the
    // character they make.
    bool Commit(QInputMethodEvent *commit)
    {
        const QString text = commit->commitString();
        // Without committed text there is only a composition to show or end, and an event that
        // replaces text names its own range: both are left to the box.
        if (text.isEmpty() || commit->replacementLength() != 0)
            return false;
        const int at = box->cursorPosition();
        const bool afterLetter = text[0].isMark() && at > 0 && !box->hasSelectedText();
        const QString incoming = afterLetter ? box->text().mid(at - 1, 1) + text : text;
        const QString cleaned = SingleLine::Clean(incoming);
        if (cleaned == incoming)
            return false;
        QInputMethodEvent clean(commit->preeditString(), commit->attributes());
        // A combining grave accent committed after "caffe" is cleaned together with the "e" before
        // the caret; -1 and 1 then replace that one "e" with "è", giving "caffè".
        if (afterLetter)
            clean.setCommitString(cleaned, -1, 1);
        else
            clean.setCommitString(cleaned);
        Resend(&clean);
        commit->setAccepted(clean.isAccepted());
        return true;
    }

    void Resend(QEvent *event)
    {
        resending = true;
        QCoreApplication::sendEvent(box, event);
        resending = false;
    }

    QLineEdit *box;
    bool resending = false;
};

} // namespace

void CleanBeforeInsert(QLineEdit *box)
{
    new Cleaner(box);
}

void PasteCleaned(QLineEdit *box, QClipboard::Mode mode)
{
    // Cleaner has no Q_OBJECT, so the search goes by name for a plain QObject and dynamic_cast
    // finds the type; a box without the filter gives null.
    auto *cleaner = dynamic_cast<Cleaner *>(
        box->findChild<QObject *>(QStringLiteral("CleanInsert"), Qt::FindDirectChildrenOnly));
    if (cleaner && cleaner->Paste(mode))
        return;
    box->paste();
}
