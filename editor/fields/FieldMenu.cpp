/*
 * Gives a line edit extra keys and an altered context menu through an event filter on the box.
 * Shift+F10 makes up a position at the caret and then takes the same path as a context-menu event.
 * That path starts from Qt's standard menu, rewords two entries and replaces what paste does, so
 * the other entries keep Qt's own behaviour.
 */
#include "FieldMenu.h"

#include "CleanInsert.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace {

// What the menu's undo and redo are called here. Qt's menu names its entries by nothing but their
// texts, each followed by a tab and its standard key, which tells them apart whatever the language.
constexpr std::pair<QKeySequence::StandardKey, const char *> ENTRY_TEXTS[] = {
    {QKeySequence::Undo, "Ann&ulla l'ultima modifica al testo"},
    {QKeySequence::Redo, "&Rifai la modifica annullata"},
};

bool IsEntryOf(const QAction *action, QKeySequence::StandardKey key)
{
    const QString shortcut = action->text().section(u'\t', 1);
    // An entry with no tab gives an empty section; without the first test it would match a
    // standard key that has no binding here, whose text is empty too.
    return !shortcut.isEmpty() && shortcut == QKeySequence(key).toString(QKeySequence::NativeText);
}

bool IsKey(const QKeyEvent *key, Qt::Key which, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is ignored, but the other modifiers must match exactly: Ctrl+Shift+Y is not
    // taken for Ctrl+Y.
    return key->key() == which && (key->modifiers() & ~Qt::KeypadModifier) == modifiers;
}

class FieldKeys : public QObject
{
public:
    explicit FieldKeys(QLineEdit *box) : QObject(box), box(box) { box->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool menu = IsKey(key, Qt::Key_F10, Qt::ShiftModifier);
            const bool redo = IsKey(key, Qt::Key_Y, Qt::ControlModifier) && !box->isReadOnly();
            if (!menu && !redo)
                return false;
            // Accepting the override makes Qt send the key on as a KeyPress, which comes back
            // through this filter; only then does it act.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept(); // the field's own key, not a shortcut of the window
                return true;
            }
            if (menu)
                OpenMenu();
            else
                box->redo();
            return true;
        }
        case QEvent::ContextMenu:
            ShowMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        default:
            return false;
        }
    }

private:
    // As the Menu key opens it: at the caret.
    void OpenMenu()
    {
        const QPoint at = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, box->mapToGlobal(at));
        ShowMenu(event.globalPos());
    }

    void ShowMenu(const QPoint &at)
    {
        QMenu *menu = box->createStandardContextMenu();
        for (QAction *action : menu->actions()) {
            for (const auto &[key, text] : ENTRY_TEXTS)
                if (IsEntryOf(action, key))
                    action->setText(QString::fromUtf8(text) + u'\t' +
                                    action->text().section(u'\t', 1));
            if (IsEntryOf(action, QKeySequence::Paste)) {
                // Cuts the action's link to the box's own paste; otherwise one choice would paste
                // twice, raw and cleaned.
                action->disconnect(box);
                connect(action, &QAction::triggered, box, [box = box] { PasteCleaned(box); });
            }
        }
        // popup() returns while the menu is still open, so the menu has to delete itself once
        // closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    }

    QLineEdit *box;
};

} // namespace

void GiveFieldMenu(QLineEdit *box)
{
    // The box is the filter's parent and deletes it.
    new FieldKeys(box);
}
