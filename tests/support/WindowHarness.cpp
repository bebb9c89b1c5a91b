/*
 * Drives a real ArchiveWindow from tests through synthetic key, mouse and drop events. SetUp must
 * come first, since it makes the folder and the box watcher that Open relies on; the input helpers
 * then act on the window Open made. TypeAhead works through timers instead, and leaves its
 * delivery times in typedAt for LongestPauseInTypeAhead to read.
 */
#include "WindowHarness.h"

#include "ArchiveFile.h"
#include "Fonts.h"
#include "QtTranslations.h"

#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <algorithm>

void WindowHarness::SetUpTestCase()
{
    InstallQtTranslations();
    RegisterFontSubstitutes();
}

void WindowHarness::SetUp()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QVERIFY(QDir::setCurrent(dir->path()));
    boxes = std::make_unique<MessageBoxes>();
}

void WindowHarness::TearDown()
{
    // Both results are taken before the watcher is destroyed, and checked only at the end: a
    // failing QVERIFY2 returns at once and would skip the cleanup.
    const bool unexpected = std::any_of(boxes->seen.begin(), boxes->seen.end(),
                                        [](const auto &box) { return !box.expected; });
    const int unused = boxes->Pending();
    window.reset();
    boxes.reset();
    // Leaves the folder before it is removed, so that the process does not stay in a deleted one.
    QDir::setCurrent(QDir::tempPath());
    dir.reset();
    QVERIFY2(!unexpected, "a message box opened that the test did not expect");
    QVERIFY2(unused == 0, "an answer was prepared for a message box that never opened");
}

void WindowHarness::Open()
{
    window = std::make_unique<ArchiveWindow>();
    ended = std::make_unique<QSignalSpy>(window.get(), &ArchiveWindow::programEnded);
    window->show();
    QTRY_COMPARE(boxes->Pending(), 0); // the boxes that opening shows are answered
    // A window closed while opening can never become active, so the wait would fail the test.
    if (window->isVisible()) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
}

QString WindowHarness::Archive() const
{
    return QDir::current().filePath(ARCHIVE_FILE_NAME);
}

void WindowHarness::Type(QLineEdit *box, const QString &text)
{
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // An empty text sends no keys, so the old text stays, selected.
    QTest::keyClicks(box, text);
}

void WindowHarness::TypeKeys(QWidget *widget, const QString &text, int delay)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane is two UTF-16 units and must go out as one key.
        const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, units);
        // The key code of a letter is its capital, as the window system reports it.
        const char32_t code = character.toUpper().toUcs4().value(0);
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(code), character, Qt::NoModifier, delay);
        i += units - 1;
    }
}

QWidget *WindowHarness::KeyboardFocus() const
{
    // A visible modal box comes first, as it blocks input to the window.
    if (QWidget *box = QApplication::activeModalWidget(); box && box->isVisible())
        return box->focusWidget() ? box->focusWidget() : box;
    return window->focusWidget() ? window->focusWidget() : window.get();
}

void WindowHarness::TypeAhead(const QString &keys, int msPerKey)
{
    typing.start();
    typedAt.clear();
    // A timer of its own for each key, so that none waits for the one before.
    for (qsizetype i = 0; i < keys.size(); ++i)
        QTimer::singleShot(int(i + 1) * msPerKey, window.get(), [this, key = keys[i].toLatin1()] {
            typedAt.push_back(typing.elapsed());
            QTest::keyClick(KeyboardFocus(), key);
        });
}

qint64 WindowHarness::LongestPauseInTypeAhead() const
{
    // With keys at 50, 100 and 400 ms the result is 300; with fewer than two keys it is 0.
    qint64 longest = 0;
    for (std::size_t i = 1; i < typedAt.size(); ++i)
        longest = std::max(longest, typedAt[i] - typedAt[i - 1]);
    return longest;
}

void WindowHarness::StartAgain()
{
    // The folder is kept, so the next Open finds the archive as the last run left it.
    ended.reset();
    window.reset(); // and the keys still to come with it
    boxes = std::make_unique<MessageBoxes>();
}

bool WindowHarness::Drop(QLineEdit *box, const QString &text)
{
    QMimeData mime;
    mime.setText(text);
    const QPoint at = box->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &drop);
    return drop.isAccepted();
}

void WindowHarness::Click(QPushButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}
