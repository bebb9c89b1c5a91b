/*
 * Polls with a timer for the application's active modal message box, records what it shows when it
 * is first seen, and answers it from a queue once it has been exposed and undisturbed for READ_MS.
 * Early steps and answers are queued by the test beforehand, and a box takes at most one of each,
 * in the order they were added. The application-wide event filter only restarts the wait and lets
 * the events it sees go on to their receivers.
 */
#include "MessageBoxes.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>

MessageBoxes::MessageBoxes()
{
    QCoreApplication::instance()->installEventFilter(this);
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, this, &MessageBoxes::Poll);
    timer.start();
}

void MessageBoxes::KeyTo(QMessageBox *box, int key)
{
    QWidget *focus = box->focusWidget();
    QTest::keyClick(focus ? focus : box, Qt::Key(key));
}

void MessageBoxes::PressKey(int key)
{
    answers << [key](QMessageBox *box) { KeyTo(box, key); };
}

void MessageBoxes::Answer(std::function<void(QMessageBox *)> steps)
{
    answers << std::move(steps);
}

void MessageBoxes::Click(QMessageBox::StandardButton button)
{
    // The button is looked up when the answer runs, so the answer can be queued before the box
    // exists.
    answers <<
        [button](QMessageBox *box) { QTest::mouseClick(box->button(button), Qt::LeftButton); };
}

void MessageBoxes::Early(std::function<void(QMessageBox *)> steps)
{
    early << std::move(steps);
}

// A user reads a box once the keys typed on into it have stopped: the wait starts again at each.
bool MessageBoxes::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    // An answered box may still be closing, and until onScreen has started there is no wait to
    // restart.
    if (!watching || watching == answered || !onScreen.isValid())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Input can arrive at the box's native window or at a widget inside it; both count.
    if (watched == watching->windowHandle() ||
        (widget && (widget == watching || watching->isAncestorOf(widget))))
        onScreen.restart();
    return false;
}

void MessageBoxes::Poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box == answered)
        return;
    if (box != watching) {
        watching = box;
        // Ahead of the box's own guard, which holds back the keys it takes for typed ahead.
        QCoreApplication::instance()->installEventFilter(this);
        onScreen.invalidate();
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        if (box->defaultButton())
            defaultButton = box->standardButton(box->defaultButton());
        QStringList buttonTexts, buttonDescriptions;
        for (QAbstractButton *button : box->buttons()) {
            buttonTexts << button->text();
            buttonDescriptions << button->accessibleDescription();
        }
        // Whether a box was expected is settled at first sight: an answer queued later would still
        // be used, but the record stays.
        seen << Seen{box->windowTitle(),
                     box->text(),
                     box->icon(),
                     box->standardButtons(),
                     defaultButton,
                     box->textFormat(),
                     buttonTexts,
                     !answers.isEmpty(),
                     box->accessibleDescription(),
                     buttonDescriptions};
        if (!early.isEmpty())
            early.takeFirst()(box);
    }
    // A user answers a box they have seen: once it has been on the screen for a while.
    if (!box->windowHandle() || !box->windowHandle()->isExposed())
        return;
    if (!onScreen.isValid())
        onScreen.start();
    if (onScreen.elapsed() < READ_MS)
        return;
    // Marked before the answer runs, so that a poll during the answer's own events does not answer
    // the box twice.
    answered = box;
    if (answers.isEmpty())
        box->reject();
    else
        answers.takeFirst()(box);
}
