/*
 * Gives a test a fresh working folder, a watcher for message boxes and then the form, driven by
 * simulated keys and clicks. SetUp must come before Open, which waits on boxes.
 */
#include "Form1Harness.h"

#include "ArchiveFile.h"

#include <QDir>
#include <QTest>

#include <algorithm>

void Form1Harness::SetUp()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QVERIFY(QDir::setCurrent(dir->path()));
    boxes = std::make_unique<MessageBoxes>();
}

void Form1Harness::TearDown()
{
    // Worked out while boxes still exists but checked last, since a failed QVERIFY2 returns at
    // once and would skip the clean-up.
    const bool unexpected = std::any_of(boxes->seen.begin(), boxes->seen.end(),
                                        [](const auto &box) { return !box.expected; });
    form.reset();
    boxes.reset();
    QDir::setCurrent(QDir::tempPath());
    dir.reset();
    QVERIFY2(!unexpected, "a message box opened that the test did not expect");
}

void Form1Harness::Open()
{
    form = std::make_unique<Form1>();
    // Connected before show, so that a programEnded sent while the form opens is recorded.
    ended = std::make_unique<QSignalSpy>(form.get(), &Form1::programEnded);
    form->show();
    QTRY_COMPARE(boxes->Pending(), 0); // the boxes that opening shows are answered
    if (form->isVisible()) {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
}

QString Form1Harness::Archive() const
{
    return QDir::current().filePath(ARCHIVE_FILE_NAME);
}

void Form1Harness::Type(int box, const QString &text)
{
    // Selecting everything first makes the typed keys replace the old text; an empty text types
    // nothing and so leaves the old one.
    QTest::keyClick(Text(box), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Text(box), text);
}

void Form1Harness::Click(int command)
{
    QTest::mouseClick(Command(command), Qt::LeftButton);
}
