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
        new DeliberateAnswer(this);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!event->matches(QKeySequence::Cancel))
            QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

} // namespace

namespace MessageBox {

bool Ask(QWidget *parent, const QString &prompt, const char *title,
         QMessageBox::StandardButton preferred)
{
    Question question(prompt, title, parent);
    question.setDefaultButton(preferred);
    ClickAtOnceOnAccessKeys(&question);
    ShowWholeTitle(question);
    return question.exec() == QMessageBox::Yes;
}

bool Tell(QWidget *parent, QMessageBox::Icon icon, const QString &text, const char *offer)
{
    QMessageBox box(icon, Messages::PROGRAM_TITLE, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton *offered = offer ? box.addButton(offer, QMessageBox::AcceptRole) : nullptr;
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    new DeliberateAnswer(&box);
    ClickAtOnceOnAccessKeys(&box);
    ShowWholeTitle(box);
    box.exec();
    return offered && box.clickedButton() == offered;
}

} // namespace MessageBox
