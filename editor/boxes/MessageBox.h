#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The program's one way to put a message box over its window. Every box is modal, shows its text
// as plain text (a folder's name is never read as markup), shows its whole title and takes no
// key or click in its first moments on the screen (DeliberateAnswer).
namespace MessageBox {

// A question of Yes and No that only its buttons answer: Escape and the box's close button do
// nothing, so that one stray key never ends the program without storing. Returns whether the
// answer was Yes; preferred is the default button. A screen reader is also told what the prompt
// is about, where it does not say it (spoken): the box's accessible description.
bool Ask(QWidget *parent, const QString &prompt, const char *title,
         QMessageBox::StandardButton preferred = QMessageBox::Yes, const QString &spoken = {});

// The same question with a way back, a third button of that caption, which Escape and the box's
// close button press too: what to do before the window closes. Returns Yes, No, or Cancel for the
// way back.
QMessageBox::StandardButton AskOrGoBack(QWidget *parent, const QString &prompt, const char *title,
                                        const char *back);

// Tells the user something, with OK as the default and Escape button and, where offer is given,
// a button of that caption that only a click or its access key presses, which tells a screen
// reader its access key. Returns whether it was.
bool Tell(QWidget *parent, QMessageBox::Icon icon, const QString &text,
          const char *offer = nullptr);

// Offers one thing to do, as the default: Return takes it, and "Chiudi", Escape or the box's close
// button decline it. Returns whether it was taken.
bool Offer(QWidget *parent, QMessageBox::Icon icon, const QString &text, const QString &offer);

} // namespace MessageBox
