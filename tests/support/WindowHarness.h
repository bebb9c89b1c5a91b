#pragma once

#include "ArchiveWindow.h"
#include "MessageBoxes.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A button of the window by its part, for the tables of Qt Test.
using Button = QPushButton *WindowControls::*;
Q_DECLARE_METATYPE(Button)
Q_DECLARE_METATYPE(Column)

// The real window in a temporary working folder, with its message boxes watched and its end
// recorded: what the window's test classes own between init() and cleanup().
class WindowHarness
{
protected:
    // Qt's own texts in Italian and the design's fonts, as the program has them, for
    // initTestCase().
    void SetUpTestCase();
    // A fresh working folder and box watcher, for init().
    void SetUp();
    // Closes the window and removes the folder, for cleanup(); fails the test if a message box
    // opened that it did not expect, or an answer prepared for one was never used.
    void TearDown();

    // Opens the window on the archive as it stands, as the program does.
    void Open();

    const WindowControls &Ui() const { return window->controls(); }
    // The field of a record's column.
    QLineEdit *Field(Column column) const { return Ui().Fields()[int(column)]; }
    // The archive in the working folder, where the program looks for it.
    QString Archive() const;

    // Replaces the text of a field as a user does: select all, then type.
    void Type(QLineEdit *box, const QString &text);
    // Types text as a keyboard that has each of its characters does (a Polish or a Greek one, say):
    // a key press and release for each character, delay ms apart. QTest::keyClicks types Latin-1
    // only.
    static void TypeKeys(QWidget *widget, const QString &text, int delay = -1);
    // Where the keyboard sends a key now: the focus in the box on show, or else in the window.
    QWidget *KeyboardFocus() const;
    // Types keys as the keyboard delivers them, one every msPerKey, each to wherever the focus is
    // by then (a tab is Tab, a CR Return). Returns at once: the keys go on while the test waits,
    // into a box the test opens too. None of them may open a box itself: the boxes are not answered
    // in a timer's handler.
    void TypeAhead(const QString &keys, int msPerKey);
    // The longest time between two keys of TypeAhead as they were delivered: longer than asked
    // where the machine held the test back (a loaded machine, a slow first drawing of a box).
    qint64 LongestPauseInTypeAhead() const;
    // A new window, box watcher and typing in the same folder, for a test that runs its steps
    // again.
    void StartAgain();
    void Click(QPushButton *button);
    // Drops text on the middle of a box, as a drag from another program does; whether it took it.
    static bool Drop(QLineEdit *box, const QString &text);
    void Click(Button button) { Click(Ui().*button); }

    // The status the program ended with, or -1 while it runs.
    int EndStatus() { return ended->isEmpty() ? -1 : ended->first().first().toInt(); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MessageBoxes> boxes;
    std::unique_ptr<ArchiveWindow> window;
    std::unique_ptr<QSignalSpy> ended;
    QElapsedTimer typing;
    std::vector<qint64> typedAt; // when each key of TypeAhead was delivered, since typing started
};
