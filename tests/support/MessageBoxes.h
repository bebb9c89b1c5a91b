#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

// Watches for the application's modal message boxes and answers each with the next answer queued,
// as a user would: a key press (to the box's focused button) or a click, once the box has been on
// the screen for READ_MS and nothing has been typed or clicked into it for as long. A box that
// opens with no answer queued is recorded as unexpected and dismissed, so that a test never hangs
// on it.
class MessageBoxes : public QObject
{
public:
    struct Seen
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        Qt::TextFormat format;
        QStringList buttonTexts; // in the box's order
        bool expected;
        QString description;            // what a screen reader is told besides the text
        QStringList buttonDescriptions; // in the box's order
    };

    // Longer than the half second in which a box takes no answer.
    static constexpr int READ_MS = 700;

    MessageBoxes();

    void PressKey(int key);
    void Click(QMessageBox::StandardButton button);
    // Any steps, as long as they end by answering the box.
    void Answer(std::function<void(QMessageBox *)> steps);
    // Steps run as soon as the next box is seen, before it has been on the screen for long: keys
    // and clicks that were typed ahead. They must leave the box open for its answer.
    void Early(std::function<void(QMessageBox *)> steps);
    // A key as the keyboard delivers it: to the widget with the focus in the box.
    static void KeyTo(QMessageBox *box, int key);

    QList<Seen> seen;
    int Pending() const { return int(answers.size()); }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Poll();

    QTimer timer;
    QList<std::function<void(QMessageBox *)>> answers, early;
    QPointer<QMessageBox> watching; // the box on show, once seen
    QElapsedTimer onScreen; // since it was first seen on the screen, or last typed or clicked into
    QPointer<QMessageBox> answered; // a box may take a moment to close
};
