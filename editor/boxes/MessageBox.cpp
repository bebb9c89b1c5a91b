/*
 * Builds each message box on the stack and runs it with exec(), so a caller gets its result only
 * once the user has answered. Ask runs the Question subclass, AskOrGoBack a plain box of three
 * buttons, and Tell and Offer set up their own boxes and leave the rest to Answered. The buttons
 * have to be in the box before ClickAtOnceOnAccessKeys runs, since that puts its filter on the
 * buttons it finds at that moment.
 */
#include "MessageBox.h"

#include "AccessKeys.h"
#include "BoxTitle.h"
#include "DeliberateAnswer.h"
#include "Messages.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

// Left to itself a box of Yes and No takes Escape and its close button for No.
class Question : public QMessageBox
{
public:
    Question(const QString &prompt, const char *title, QWidget *parent)
        : QMessageBox(NoIcon, title, prompt, Yes | No, parent)
    {
        setTextFormat(Qt::PlainText);
        setDefaultButton(Yes);
        // The box is the guard's parent and deletes it, so no pointer is kept.
        new DeliberateAnswer(this);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!event->matches(QKeySequence::Cancel))
            QMessageBox::keyPressEvent(event);
    }
    // An ignored close event leaves the dialog open, so exec() goes on waiting for Yes or No.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// A box that tells something, its buttons in place: shown until it is answered. Returns whether
// the answer was the button offered.
bool Answered(QMessageBox &box, const QPushButton *offered)
{
    box.setTextFormat(Qt::PlainText);
    new DeliberateAnswer(&box);
    ClickAtOnceOnAccessKeys(&box);
    ShowWholeTitle(box);
    box.exec();
    // The offered button is not a standard one, so exec() has no StandardButton value for it and
    // the pointers are compared; with nothing offered the result is false.
    return offered && box.clickedButton() == offered;
}

} // namespace

namespace MessageBox {

bool Ask(QWidget *parent, const QString &prompt, const char *title,
         QMessageBox::StandardButton preferred, const QString &spoken)
{
    Question question(prompt, title, parent);
    question.setDefaultButton(preferred);
    question.setAccessibleDescription(spoken);
    ClickAtOnceOnAccessKeys(&question);
    ShowWholeTitle(question);
    return question.exec() == QMessageBox::Yes;
}

QMessageBox::StandardButton AskOrGoBack(QWidget *parent, const QString &prompt, const char *title,
                                        const char *back)
{
    QMessageBox question(QMessageBox::NoIcon, title, prompt,
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    question.setTextFormat(Qt::PlainText);
    question.button(QMessageBox::Cancel)->setText(back);
    question.setDefaultButton(QMessageBox::Yes);
    question.setEscapeButton(QMessageBox::Cancel);
    new DeliberateAnswer(&question);
    ClickAtOnceOnAccessKeys(&question);
    ShowWholeTitle(question);
    // All three buttons are standard ones, so exec() returns the value of the one pressed.
    return QMessageBox::StandardButton(question.exec());
}

bool Tell(QWidget *parent, QMessageBox::Icon icon, const QString &text, const char *offer)
{
    QMessageBox box(icon, Messages::PROGRAM_TITLE, text, QMessageBox::Ok, parent);
    QPushButton *offered = offer ? box.addButton(offer, QMessageBox::AcceptRole) : nullptr;
    // With "&Crea un nuovo archivio" as the offer, mnemonic() gives Alt+C, and that becomes the
    // description.
    if (offered)
        offered->setAccessibleDescription(
            QKeySequence::mnemonic(offered->text()).toString(QKeySequence::NativeText));
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    return Answered(box, offered);
}

bool Offer(QWidget *parent, QMessageBox::Icon icon, const QString &text, const QString &offer)
{
    QMessageBox box(icon, Messages::PROGRAM_TITLE, text, QMessageBox::Close, parent);
    QPushButton *offered = box.addButton(offer, QMessageBox::AcceptRole);
    box.setDefaultButton(offered);
    box.setEscapeButton(QMessageBox::Close);
    return Answered(box, offered);
}

} // namespace MessageBox
