#include "MessageBoxes.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

MessageBoxes::MessageBoxes()
{
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, this, &MessageBoxes::Poll);
    timer.start();
}

void MessageBoxes::PressKey(int key)
{
    answers << [key](QMessageBox *box) { QTest::keyClick(box, Qt::Key(key)); };
}

void MessageBoxes::Click(QMessageBox::StandardButton button)
{
    answers <<
        [button](QMessageBox *box) { QTest::mouseClick(box->button(button), Qt::LeftButton); };
}

void MessageBoxes::Poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box == answered)
        return;
    answered = box;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    if (box->defaultButton())
        defaultButton = box->standardButton(box->defaultButton());
    seen << Seen{box->windowTitle(), box->text(),       box->icon(),       box->standardButtons(),
                 defaultButton,      box->textFormat(), !answers.isEmpty()};
    if (answers.isEmpty())
        QTest::keyClick(box, Qt::Key_Escape);
    else
        answers.takeFirst()(box);
}
