#include "DeliberateAnswer.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

DeliberateAnswer::DeliberateAnswer(QWidget *box) : QObject(box), box(box)
{
    // Keys and shortcuts reach the box's buttons before the box sees them: the whole application
    // is watched while the box lives, and only what is meant for the box is held back.
    QCoreApplication::instance()->installEventFilter(this);
}

bool DeliberateAnswer::InBox(QObject *watched) const
{
    if (watched == box->windowHandle())
        return true;
    auto *widget = qobject_cast<QWidget *>(watched);
    return widget && (widget == box || box->isAncestorOf(widget));
}

bool DeliberateAnswer::Settled() const
{
    return exposed && quiet.isValid() && quiet.elapsed() >= SETTLE_MS;
}

bool DeliberateAnswer::eventFilter(QObject *watched, QEvent *event)
{
    if (!InBox(watched))
        return false;
    switch (event->type()) {
    case QEvent::Show:
        if (watched == box)
            quiet.start();
        return false;
    case QEvent::Expose:
        if (!exposed && watched == box->windowHandle() && box->windowHandle()->isExposed()) {
            exposed = true;
            quiet.start();
        }
        return false;
    case QEvent::Paint:
        // Drawing the box the first time can take a good part of the half second on a loaded
        // machine, and the keys typed meanwhile come after it: the half second counts from when
        // the box is there to be seen, once the whole of it is drawn.
        if (watched == box && !drawn) {
            drawn = true;
            QTimer::singleShot(0, this, [this] { quiet.start(); });
        }
        return false;
    default:
        if (!Swallow(event))
            return false;
        // Held back, the key or click was not an answer: the box waits for a pause after it.
        quiet.start();
        return true;
    }
}

bool DeliberateAnswer::Swallow(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (Settled() && !heldKeys.contains(key->key()))
            return false;
        heldKeys.insert(key->key());
        return true;
    }
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat())
            return heldKeys.contains(key->key()) || !Settled();
        return heldKeys.remove(key->key()) || !Settled();
    }
    case QEvent::ShortcutOverride: {
        // Taken by the box, the key is not a shortcut to a button: it comes as a key press instead.
        auto *key = static_cast<QKeyEvent *>(event);
        if (Settled() && !heldKeys.contains(key->key()))
            return false;
        event->accept();
        return true;
    }
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return !Settled();
    default:
        return false;
    }
}
