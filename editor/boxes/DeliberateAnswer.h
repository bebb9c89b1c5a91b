#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>

class QWidget;

// Keeps a box from being answered by keys and clicks meant for the window behind it. Typing on in
// the window, a user sends Space to the button that opens the box and the next letters to the box
// itself: so until the box has been on the screen for half a second, it takes no key and no click,
// and every key or click that comes meanwhile starts the half second again. Only a key pressed
// after a pause answers: a stream of typing that runs on past the half second (Tab to No, Space)
// answers nothing, and a key held down answers nothing until it is let go and a pause has passed.
class DeliberateAnswer : public QObject
{
public:
    static constexpr int SETTLE_MS = 500;

    // Guards box for as long as it lives.
    explicit DeliberateAnswer(QWidget *box);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool InBox(QObject *watched) const;
    bool Settled() const;
    bool Swallow(QEvent *event);

    QWidget *box;
    // Since the box was shown, exposed or first drawn, or last took a key or click.
    QElapsedTimer quiet;
    bool exposed = false;
    bool drawn = false;
    QSet<int> heldKeys; // pressed before the box settled, not yet let go
};
