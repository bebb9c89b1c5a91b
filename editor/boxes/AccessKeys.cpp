#include "AccessKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QShortcutEvent>

namespace {

// A button's own shortcut, pressed where no other control shares it: Qt would animate the click.
bool IsOwnAccessKey(const QAbstractButton *button, const QShortcutEvent *event)
{
    return !event->isAmbiguous() && !button->shortcut().isEmpty() &&
           event->key() == button->shortcut();
}

// A letter typed alone in a message box, which Qt takes for the access key of the button it
// underlines.
QAbstractButton *UnderliningButton(const QMessageBox *box, const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return nullptr;
    for (QAbstractButton *button : box->buttons()) {
        const QKeySequence shortcut = button->shortcut();
        if (!shortcut.isEmpty() && shortcut[0].key() == Qt::Key(event->key()))
            return button;
    }
    return nullptr;
}

class ClickAtOnce : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QAbstractButton *clicked = nullptr;
        if (event->type() == QEvent::Shortcut) {
            auto *button = qobject_cast<QAbstractButton *>(watched);
            if (button && IsOwnAccessKey(button, static_cast<QShortcutEvent *>(event)))
                clicked = button;
        } else if (event->type() == QEvent::KeyPress) {
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                clicked = UnderliningButton(box, static_cast<QKeyEvent *>(event));
        }
        if (!clicked)
            return false;
        clicked->click(); // does nothing while the button is disabled
        return true;
    }
};

void Watch(QObject *watched)
{
    watched->installEventFilter(new ClickAtOnce(watched));
}

} // namespace

void ClickAtOnceOnAccessKey(QAbstractButton *button)
{
    Watch(button);
}

void ClickAtOnceOnAccessKeys(QMessageBox *box)
{
    Watch(box);
    for (QAbstractButton *button : box->buttons())
        Watch(button);
}
