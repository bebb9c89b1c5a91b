#pragma once

#include "Form1.h"
#include "MessageBoxes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

// The real window in a temporary working folder, with its message boxes watched and its end
// recorded: what the window's test classes own between init() and cleanup().
class Form1Harness
{
protected:
    // A fresh working folder and box watcher, for init().
    void SetUp();
    // Closes the window and removes the folder, for cleanup(); fails the test if a message box
    // opened that it did not expect.
    void TearDown();

    // Opens the window on the archive as it stands, as the program does.
    void Open();

    QLineEdit *Text(int n) { return form->findChild<QLineEdit *>(QString("Text%1").arg(n)); }
    QPushButton *Command(int n)
    {
        return form->findChild<QPushButton *>(QString("Command%1").arg(n));
    }
    // The archive in the working folder, where the program looks for it.
    QString Archive() const;

    // Replaces the text of a field as a user does: select all, then type.
    void Type(int box, const QString &text);
    void Click(int command);

    // The status the program ended with, or -1 while it runs.
    int EndStatus() { return ended->isEmpty() ? -1 : ended->first().first().toInt(); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MessageBoxes> boxes;
    std::unique_ptr<Form1> form;
    std::unique_ptr<QSignalSpy> ended;
};
