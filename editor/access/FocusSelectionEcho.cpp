#include "FocusSelectionEcho.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace {

QAccessible::UpdateHandler passOn = nullptr;
QPointer<QObject> announcedFocus;
int recordChanges = 0; // QuietRecordChange scopes open
QObject *quietCaret = nullptr;

void Filter(QAccessibleEvent *event);

// To the handler that was there before, or else to Qt's own delivery, which a handler replaces.
void Deliver(QAccessibleEvent *event)
{
    if (passOn)
        return passOn(event);
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(Filter);
}

bool IsFocusEcho(const QAccessibleEvent *event)
{
    if (event->type() != QAccessible::TextSelectionChanged &&
        event->type() != QAccessible::TextCaretMoved)
        return false;
    QObject *box = event->object();
    if (!qobject_cast<QLineEdit *>(box))
        return false;
    return box == quietCaret || box != QApplication::focusWidget() || box != announcedFocus;
}

// A change of the text in the box with the focus, which a screen reader would read out.
bool IsTextChangeInFocus(const QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
        return qobject_cast<QLineEdit *>(event->object()) &&
               event->object() == QApplication::focusWidget();
    default:
        return false;
    }
}

void Filter(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus)
        announcedFocus = event->object();
    else if (IsFocusEcho(event) || (recordChanges > 0 && IsTextChangeInFocus(event)))
        return;
    Deliver(event);
}

} // namespace

void QuietFocusSelections()
{
    passOn = QAccessible::installUpdateHandler(Filter);
}

QuietRecordChange::QuietRecordChange()
{
    ++recordChanges;
}

QuietRecordChange::~QuietRecordChange()
{
    --recordChanges;
}

void WithQuietCaret(QLineEdit *box, const std::function<void()> &change)
{
    quietCaret = box;
    change();
    quietCaret = nullptr;
}
