#include "WindowHarness.h"

#include "ArchiveFile.h"
#include "Fonts.h"
#include "QtTranslations.h"

#include <QDir>
#include <QTest>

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
    const bool unexpected = std::any_of(boxes->seen.begin(), boxes->seen.end(),
                                        [](const auto &box) { return !box.expected; });
    const int unused = boxes->Pending();
    window.reset();
    boxes.reset();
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
    QTest::keyClicks(box, text);
}

void WindowHarness::Click(QPushButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}
