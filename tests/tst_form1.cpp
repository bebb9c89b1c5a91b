/*
 * Drives a real Form1 window with keys and mouse clicks over an archive file in a temporary
 * folder, then compares the fields, the message boxes and the bytes left on disk. A typical test
 * writes the archive, calls Open, works through Type, Click and AltKey, and finishes with
 * Command1, which asks whether to store. Answers to message boxes are queued in boxes before the
 * step that opens them. init and cleanup give each test its own folder and queue, and cleanup
 * fails the test if a box came unexpected or an answer was left over.
 */
#include "ArchiveFile.h"
#include "Fixtures.h"
#include "Fonts.h"
#include "Form1.h"
#include "MessageBoxes.h"
#include "TinyDisk.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// Builds one archive line as the program stores it: 10 + 35 + 3 + 12 = 60 bytes padded with
// spaces, then CR LF, 62 in all. leftJustified does not cut here, so a text longer than its field
// would shift the fields after it.
QByteArray Line(const char *date, const char *description, const char *notice, const char *renewal)
{
    return QByteArray(date).leftJustified(10) + QByteArray(description).leftJustified(35) +
           QByteArray(notice).leftJustified(3) + QByteArray(renewal).leftJustified(12) + "\r\n";
}

const QByteArray A = Line("01/01/2027", "Bollo auto", "-5", "1 anno");
const QByteArray B = Line("15/03/2027", "Revisione caldaia", "0", "2 anni");
const QByteArray C = Line("30/06/2027", "Passaporto", "+1", "10 anni");

QByteArray ManyLines(int count)
{
    QByteArray out;
    for (int n = 1; n <= count; ++n)
        out += Line(QByteArray::number(n), "x", "", "");
    return out;
}

} // namespace

class TestForm1 : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Form1> form;
    std::unique_ptr<MessageBoxes> boxes;
    // Records the exit status that the window announces. It is made by Open, so EndStatus can be
    // asked only after that.
    std::unique_ptr<QSignalSpy> ended;

    QLineEdit *Text(int n) { return form->findChild<QLineEdit *>(QString("Text%1").arg(n)); }
    QPushButton *Command(int n)
    {
        return form->findChild<QPushButton *>(QString("Command%1").arg(n));
    }
    QString Archive() const { return dir->filePath(ARCHIVE_FILE_NAME); }

    void WriteArchive(const QByteArray &bytes) { QVERIFY(WriteBytes(Archive(), bytes)); }

    // Opens the window on the archive as it stands, as the program does.
    void Open()
    {
        form = std::make_unique<Form1>();
        // The spy is connected before the window is shown, because showing starts the loading, and
        // a load that fails sends the signal before Open returns.
        ended = std::make_unique<QSignalSpy>(form.get(), &Form1::programEnded);
        form->show();
        QTRY_COMPARE(boxes->Pending(), 0); // the boxes that opening shows are answered
        // A window that is off the screen after loading would never become active. One that stays
        // has to be active before keys are sent, as Qt matches Alt shortcuts only in the active
        // window.
        if (form->isVisible()) {
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
        }
    }

    // The last entry is the position, such as " 2/ 3", with one space before each number whatever
    // its width.
    QStringList Shown()
    {
        return {Text(1)->text(), Text(2)->text(), Text(3)->text(), Text(4)->text(),
                Text(5)->text()};
    }

    // Replaces the text of a field as a user does: select all, then type.
    void Type(int box, const QString &text)
    {
        // The first key typed replaces the selection; with an empty text no key follows and the
        // old content stays.
        QTest::keyClick(Text(box), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Text(box), text);
    }

    // Sends the shortcut to the window, so the letter marked in the caption has to lead to the
    // right button. Qt shows such a button pressed for a moment before it emits clicked, hence the
    // wait; a mouse click needs none.
    void AltKey(Qt::Key key, int command)
    {
        QSignalSpy clicked(Command(command), &QPushButton::clicked);
        QTest::keyClick(form.get(), key, Qt::AltModifier);
        QTRY_COMPARE(clicked.count(), 1);
    }

    void Click(int command) { QTest::mouseClick(Command(command), Qt::LeftButton); }

    // -1 means that the window has not ended the program, 0 that it ended normally, 1 that the
    // archive could not be loaded.
    int EndStatus() { return ended->isEmpty() ? -1 : ended->first().first().toInt(); }

private slots:
    void initTestCase() { RegisterFontSubstitutes(); }

    // The window looks for the archive in the working directory, so the test has to be in its own
    // folder before Open.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        QVERIFY(QDir::setCurrent(dir->path()));
        boxes = std::make_unique<MessageBoxes>();
    }

    // The results are read first, while boxes still exists, and checked last, since a failing
    // check returns at once and would skip the clearing. The window goes before the boxes that
    // answer for it, and the working directory moves out before its folder is deleted.
    void cleanup()
    {
        const bool unexpected = std::any_of(boxes->seen.begin(), boxes->seen.end(),
                                            [](const auto &box) { return !box.expected; });
        const int pending = boxes->Pending();
        form.reset();
        boxes.reset();
        QDir::setCurrent(QDir::tempPath());
        dir.reset();
        QVERIFY2(!unexpected, "a message box opened that the test did not expect");
        QCOMPARE(pending, 0);
    }

    // A window that is never shown does not load: its fields still hold the design's texts, and no
    // box complains that the folder has no archive.
    void designBeforeLoading()
    {
        Form1 design;
        QCOMPARE(design.windowTitle(), "Scadiario   by Valtrenza  ");
        QCOMPARE(design.size(), QSize(536, 430));
        QCOMPARE(design.findChild<QLineEdit *>("Text1")->text(), "Text1");
        QCOMPARE(design.findChild<QLineEdit *>("Text5")->text(), "Text5");
        QCOMPARE(design.focusWidget(), design.findChild<QWidget *>("Text1"));
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("family");
        QTest::addColumn<qreal>("points");
        QTest::addColumn<bool>("bold");
        QTest::newRow("Command5") << "Command5"
                                  << "A&nnulla" << QRect(440, 288, 81, 49) << "MS Sans Serif"
                                  << 12.0 << true;
        QTest::newRow("Command3") << "Command3"
                                  << "-" << QRect(24, 360, 185, 49) << "MS Sans Serif" << 36.0
                                  << true;
        QTest::newRow("Command2") << "Command2"
                                  << "+" << QRect(224, 360, 177, 49) << "MS Sans Serif" << 24.0
                                  << true;
        QTest::newRow("Text2") << "Text2"
                               << "Text2" << QRect(144, 160, 345, 33) << "Comic Sans MS" << 12.0
                               << false;
        QTest::newRow("Text4") << "Text4"
                               << "Text4" << QRect(144, 272, 105, 27) << "Comic Sans MS" << 12.0
                               << false;
        QTest::newRow("Label8") << "Label8"
                                << "es.   -5 (preavviso 5 gg)             0 (stesso giorno)        "
                                   "      +1(il giorno dopo)"
                                << QRect(256, 208, 145, 49) << "MS Sans Serif" << 9.75 << false;
        QTest::newRow("Label6") << "Label6"
                                << "es. 5 anni, 1 anno, 6 mesi,  4 settimane, 15 giorni, ecc."
                                << QRect(256, 272, 161, 41) << "MS Sans Serif" << 9.75 << false;
        QTest::newRow("Label7") << "Label7"
                                << "Gestione Archivio Scadiario" << QRect(104, 16, 313, 57)
                                << "MS Sans Serif" << 18.0 << true;
        QTest::newRow("Label4") << "Label4"
                                << "Rinnovo di :   " << QRect(32, 272, 97, 25) << "MS Sans Serif"
                                << 12.0 << false;
        QTest::newRow("Label1") << "Label1"
                                << "Data :" << QRect(280, 112, 57, 25) << "MS Sans Serif" << 12.0
                                << false;
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, geometry);
        QFETCH(QString, family);
        QFETCH(qreal, points);
        QFETCH(bool, bold);
        Form1 design;
        QWidget *control = design.findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        // QFont::family() gives the name asked for, not the face found for it, so this does not
        // depend on the fonts installed.
        QCOMPARE(control->font().family(), family);
        QCOMPARE(control->font().pointSizeF(), points);
        QCOMPARE(control->font().bold(), bold);
        // QLabel, QLineEdit and QPushButton all have a text property, so one line reads any of
        // them.
        QCOMPARE(control->property("text").toString(), caption);
        if (auto *label = qobject_cast<QLabel *>(control))
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void colours()
    {
        Form1 design;
        const auto colour = [&](const char *name, QPalette::ColorRole role) {
            return design.findChild<QWidget *>(name)->palette().color(role);
        };
        QCOMPARE(colour("Text3", QPalette::Text), QColor(0, 0, 128));
        QCOMPARE(colour("Command1", QPalette::Button), QColor(224, 224, 224));
        QCOMPARE(colour("Label8", QPalette::WindowText), QColor(171, 171, 171));
        // The mask drops the vertical flag that alignment() also carries.
        QCOMPARE(design.findChild<QLineEdit *>("Text1")->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        QCOMPARE(design.findChild<QLabel *>("Label1")->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
        QCOMPARE(design.findChild<QLabel *>("Label7")->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
    }

    void focusOrderAndNames()
    {
        Form1 design;
        QStringList order;
        QWidget *w = design.findChild<QWidget *>("Text1");
        // The focus chain is a ring that also holds widgets Tab skips, such as labels. The walk
        // ends back at Text1; the cap of 30 names is there in case it does not come back.
        do {
            if (w->focusPolicy() & Qt::TabFocus)
                order << w->objectName();
            w = w->nextInFocusChain();
        } while (w != design.findChild<QWidget *>("Text1") && order.size() < 30);
        QCOMPARE(order, QStringList({"Text1", "Text2", "Text3", "Text4", "Command1", "Command2",
                                     "Command3", "Text5", "Command4", "Command5"}));
        const QStringList names{"Data", "Descrizione", "Preavviso in gg.", "Rinnovo di", "Record"};
        for (int n = 1; n <= 5; ++n) {
            auto *box = design.findChild<QLineEdit *>(QString("Text%1").arg(n));
            QCOMPARE(box->accessibleName(), names[n - 1]);
            // QLineEdit stops at 32767 characters by default, so this holds only if the window
            // raises the limit.
            QVERIFY(box->maxLength() > 10'000'000);
        }
    }

    void typicalRun()
    {
        WriteArchive(A + B + C);
        Open();
        QCOMPARE(Text(5)->text(), " 1/ 3");
        // Loaded text keeps the padding of its field: 10 characters and 25 spaces make 35.
        QCOMPARE(Text(2)->text(), "Bollo auto" + QString(25, ' '));
        Click(2);
        QCOMPARE(Text(5)->text(), " 2/ 3");
        Type(2, "Caldaia");
        // Each key reaches the record at once, without leaving the field, so no separate step is
        // needed before moving on or storing.
        QCOMPARE(form->Records().Field(Column::Descriptions, 2), "Caldaia");
        QTest::keyClick(Text(2), Qt::Key_Backspace);
        QCOMPARE(form->Records().Field(Column::Descriptions, 2), "Caldai");
        AltKey(Qt::Key_A, 4);
        QCOMPARE(Shown(), QStringList({"", "", "", "", " 4/ 4"}));
        Type(1, "01/12/2027");
        Type(2, "Rinnovo patente");
        boxes->PressKey(Qt::Key_Return);
        AltKey(Qt::Key_F, 1);
        QCOMPARE(EndStatus(), 0);
        QVERIFY(!form->isVisible());
        QCOMPARE(boxes->seen.size(), 1);
        const MessageBoxes::Seen &question = boxes->seen.first();
        QCOMPARE(question.title, "Termina il programma");
        QCOMPARE(question.text, "Memorizzo i nuovi dati ? ");
        QCOMPARE(question.icon, QMessageBox::NoIcon);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::Yes);
        // Record 2 is stored as the Backspace left it, the appended record comes last, and short
        // or empty fields are padded again.
        QCOMPARE(ReadBytes(Archive()), A + Line("15/03/2027", "Caldai", "0", "2 anni") + C +
                                           Line("01/12/2027", "Rinnovo patente", "", ""));
    }

    // Each '+' clicks Command2 and each '-' Command3. Both stop at the ends: "+++" over two
    // records stays at 2, while "++-" over three goes to 2, 3 and back to 2.
    void browsing_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("presses");
        QTest::addColumn<QString>("indicator");
        QTest::addColumn<QString>("date");
        QTest::newRow("minus on first") << A + B << "-"
                                        << " 1/ 2"
                                        << "01/01/2027";
        QTest::newRow("plus on last") << A + B << "+++"
                                      << " 2/ 2"
                                      << "15/03/2027";
        QTest::newRow("back again") << A + B + C << "++-"
                                    << " 2/ 3"
                                    << "15/03/2027";
        QTest::newRow("plus on empty archive") << QByteArray() << "+"
                                               << " 1/ 0"
                                               << "";
    }
    void browsing()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, presses);
        QFETCH(QString, indicator);
        QFETCH(QString, date);
        WriteArchive(archive);
        Open();
        Type(5, "stale"); // every press redisplays, even when the record on show stays
        for (QChar press : presses)
            Click(press == '+' ? 2 : 3);
        QCOMPARE(Text(5)->text(), indicator);
        QCOMPARE(Text(1)->text(), date);
    }

    void keyboardReachesButtons()
    {
        WriteArchive(A + B);
        Open();
        Command(2)->setFocus();
        QTest::keyClick(Command(2), Qt::Key_Space);
        QCOMPARE(Text(5)->text(), " 2/ 2");
    }

    // With no record the fields write to slot 1, beyond the count of 0. Appending raises the count
    // to 1 and shows that slot without clearing it, so the text typed before becomes record 1.
    void emptyArchive()
    {
        WriteArchive({});
        Open();
        QCOMPARE(Shown(), QStringList({"", "", "", "", " 1/ 0"}));
        Type(2, "held in slot 1");
        QCOMPARE(form->Records().Count(), 0);
        AltKey(Qt::Key_A, 4);
        QCOMPARE(Shown(), QStringList({"", "held in slot 1", "", "", " 1/ 1"}));
    }

    // Deleting the only record leaves position 0 of 0, unlike the 1 of 0 of an archive that opens
    // empty. What is typed there belongs to no record, so the stored file has no bytes.
    void storingWithNoRecordWritesEmptyFile()
    {
        WriteArchive(A);
        Open();
        boxes->PressKey(Qt::Key_Return);
        Click(5);
        QCOMPARE(Shown(), QStringList({"", "", "", "", " 0/ 0"}));
        Type(1, "slot 0 only");
        boxes->Click(QMessageBox::Yes);
        Click(1);
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(ReadBytes(Archive()), QByteArray());
    }

    // Each row names the record whose date is edited, the answer to the question, the fields shown
    // afterwards and the second line stored. With No the edit stays, unpadded on screen because it
    // was typed. With Yes it goes with its record: in the middle, record 3 moves up to 2; at the
    // end, the position drops from 3 to 2.
    void deleting_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("No keeps the record")
            << 2 << int(Qt::Key_Escape)
            << QStringList{"edited", "Revisione caldaia" + QString(18, ' '), "0  ", "2 anni      ",
                           " 2/ 3"}
            << Line("edited", "Revisione caldaia", "0", "2 anni");
        QTest::newRow("Yes in the middle")
            << 2 << int(Qt::Key_Return)
            << QStringList{"30/06/2027", "Passaporto" + QString(25, ' '), "+1 ", "10 anni     ",
                           " 2/ 2"}
            << C;
        QTest::newRow("Yes on the last")
            << 3 << int(Qt::Key_Y)
            << QStringList{"15/03/2027", "Revisione caldaia" + QString(18, ' '), "0  ",
                           "2 anni      ", " 2/ 2"}
            << B;
    }
    void deleting()
    {
        QFETCH(int, at);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(QByteArray, stored);
        WriteArchive(A + B + C);
        Open();
        while (Text(5)->text() != QString(" %1/ 3").arg(at))
            Click(2);
        Type(1, "edited");
        boxes->PressKey(answer);
        AltKey(Qt::Key_N, 5);
        QCOMPARE(boxes->seen.first().title, "Annullo il Scadiario");
        QCOMPARE(boxes->seen.first().text, "Sei sicuro ? ");
        QCOMPARE(boxes->seen.first().icon, QMessageBox::NoIcon);
        QCOMPARE(boxes->seen.first().defaultButton, QMessageBox::Yes);
        QCOMPARE(Shown(), shown);
        boxes->PressKey(Qt::Key_Return);
        Click(1);
        // Lines are 62 bytes long, so this takes bytes 62 to 123, the second record.
        QCOMPARE(ReadBytes(Archive()).mid(62, 62), stored);
    }

    // Deleting the last of three lowers the count to 2 but leaves the text in slot 3. Appending
    // raises the count again and shows the slot as it is, so the deleted record comes back instead
    // of an empty one.
    void appendAfterDeleteShowsKeptSlot()
    {
        WriteArchive(A + B + C);
        Open();
        Click(2);
        Click(2);
        boxes->PressKey(Qt::Key_Return);
        Click(5);
        Click(4);
        QCOMPARE(Shown(), QStringList({"30/06/2027", "Passaporto" + QString(25, ' '), "+1 ",
                                       "10 anni     ", " 3/ 3"}));
    }

    void finishWithoutStoring_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("No") << int(Qt::Key_N);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    // Refusing to store still ends the program with status 0; the edits are dropped and the file
    // keeps its bytes. Escape counts as No.
    void finishWithoutStoring()
    {
        QFETCH(int, key);
        WriteArchive(A + B);
        Open();
        Type(2, "lost");
        boxes->PressKey(key);
        Click(1);
        QCOMPARE(EndStatus(), 0);
        QVERIFY(!form->isVisible());
        QCOMPARE(ReadBytes(Archive()), A + B);
    }

    // Closing the window differs from Command1: no question is asked, programEnded is not sent,
    // and the edits are dropped.
    void closingDoesNotAskOrStore()
    {
        WriteArchive(A);
        Open();
        Type(2, "lost");
        QVERIFY(form->close());
        QVERIFY(boxes->seen.isEmpty());
        QVERIFY(ended->isEmpty());
        QCOMPARE(ReadBytes(Archive()), A);
    }

    // Text5 can be typed in, but the position does not come from it: '+' goes from 1 to 2 whatever
    // the field says, and the display overwrites the text.
    void positionTextIsNotStored()
    {
        WriteArchive(A + B);
        Open();
        Type(5, "999");
        QCOMPARE(Text(5)->text(), "999");
        Click(2);
        QCOMPARE(Text(5)->text(), " 2/ 2");
    }

    // Showing a hidden window again has to keep the records and the position. The file now holds
    // only C, so a second load would show " 1/ 1" and 30/06/2027.
    void loadsOnceOnly()
    {
        WriteArchive(A + B);
        Open();
        Click(2);
        WriteArchive(C);
        form->hide();
        form->show();
        form->activateWindow();
        QCOMPARE(Shown().last(), " 2/ 2");
        QCOMPARE(Text(1)->text(), "15/03/2027");
    }

    // CR and LF are left out because they would end the line. The other 254 bytes give four full
    // lines of 60, so storing adds no padding and the file can be compared whole. Three clicks put
    // each of the four records on show, which must not alter it.
    void everyByteShownAndStoredUnchanged()
    {
        QByteArray line;
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                line.append(char(b));
        QByteArray file;
        for (int i = 0; i + 60 <= line.size(); i += 60)
            file += line.mid(i, 60) + "\r\n";
        WriteArchive(file);
        Open();
        for (int n = 1; n < 4; ++n)
            Click(2);
        boxes->PressKey(Qt::Key_Return);
        Click(1);
        QCOMPARE(ReadBytes(Archive()), file);
    }

    void hostileInputShownAndStored_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("date");
        QByteArray binary = RandomBytes(64 * 1024, 11);
        // The bytes are not read as UTF-8: the mark counts as three characters of the date, which
        // leaves room for seven more.
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xef\xbb\xbf"
                                                                  "01/01/2027 Caff\xc3\xa8\r\n")
                                                    << QString::fromUtf8("ï»¿01/01/2");
        QTest::newRow("NUL in every field") << QByteArray(70, '\0') << QString(10, QChar(0));
        QTest::newRow("line of 10 MiB") << QByteArray(10 << 20, 'x') << QString(10, 'x');
        QTest::newRow("100 000 lines") << ManyLines(100'000) << "1         ";
        QTest::newRow("not text at all") << binary << QString();
    }
    void hostileInputShownAndStored()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, date);
        WriteArchive(archive);
        // ParseArchive and FormatArchive, applied straight to the same bytes, say what the window
        // has to show and store. A result above 0 means more records than fit, for which loading
        // opens a box. Its answer is queued only in that case, since Open waits until none is
        // left.
        RecordTable expected;
        const bool tooMany = ParseArchive(archive, expected) > 0;
        if (tooMany)
            boxes->PressKey(Qt::Key_Return);
        Open();
        QCOMPARE(Text(1)->text(), expected.Field(Column::Dates, 1));
        QCOMPARE(Text(4)->text(), expected.Field(Column::Renewals, 1));
        if (!date.isNull())
            QCOMPARE(Text(1)->text(), date);
        Click(2);
        boxes->PressKey(Qt::Key_Return);
        Click(1);
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(ReadBytes(Archive()), FormatArchive(expected));
    }

    void loadFailure_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("workingDirectory");
        QTest::newRow("missing") << false << "Il file non esiste."
                                 << ".";
        QTest::newRow("folder") << true << "Al posto del file c'è una cartella con lo stesso nome."
                                << ".";
        // The slash makes this two nested folders, which is why mkpath creates them, and the path
        // shown still reads as markup. The box has to print it as plain text.
        QTest::newRow("folder named like markup") << false << "Il file non esiste."
                                                  << "<b>casa</b>";
    }
    void loadFailure()
    {
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        QFETCH(QString, workingDirectory);
        QVERIFY(QDir().mkpath(workingDirectory));
        QVERIFY(QDir::setCurrent(workingDirectory));
        if (folder)
            QVERIFY(QDir().mkdir(ARCHIVE_FILE_NAME));
        boxes->PressKey(Qt::Key_Return);
        Open();
        QCOMPARE(EndStatus(), 1);
        QCOMPARE(boxes->seen.size(), 1);
        const QString text = boxes->seen.first().text;
        QVERIFY2(text.contains(reason), qPrintable(text));
        QVERIFY(text.contains(QDir::currentPath()));
        QCOMPARE(boxes->seen.first().format, Qt::PlainText);
        QVERIFY(text.contains("file vuoto"));
        QCOMPARE(Text(5)->text(), "Text5");
        // A failed load must not leave a new, empty archive behind.
        QCOMPARE(QDir().entryList(QDir::Files).size(), 0);
    }

    // 999 records fit, so 1003 lines lose 4. This only warns: the window opens on the first 999
    // and the program goes on.
    void tooManyRecordsWarns()
    {
        WriteArchive(ManyLines(1003));
        boxes->PressKey(Qt::Key_Return);
        Open();
        QCOMPARE(Text(5)->text(), " 1/ 999");
        QCOMPARE(boxes->seen.size(), 1);
        QVERIFY(boxes->seen.first().text.contains("999"));
        QVERIFY(boxes->seen.first().text.contains("4 record andranno persi"));
        QVERIFY(ended->isEmpty());
    }

    // At 999 records Command4 shows a box and changes neither the position nor the count.
    void fullArchiveRefusesAppend()
    {
        WriteArchive(ManyLines(999));
        Open();
        boxes->PressKey(Qt::Key_Return);
        Click(4);
        QVERIFY(boxes->seen.first().text.contains("pieno"));
        QCOMPARE(Text(5)->text(), " 1/ 999");
        QCOMPARE(form->Records().Count(), 999);
    }

    // With a count of 0 the single box is a notice, not the question whether to delete.
    void nothingToDelete()
    {
        WriteArchive({});
        Open();
        boxes->PressKey(Qt::Key_Return);
        Click(5);
        QCOMPARE(boxes->seen.size(), 1);
        QCOMPARE(boxes->seen.first().text, "Non c'è nessun record da annullare.");
        QCOMPARE(Text(5)->text(), " 1/ 0");
    }

    void failedSaveKeepsEditsUntilItWorks_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder in the archive's place") << "folder"
                                                       << "Non riesco a memorizzare";
        QTest::newRow("file size limit") << "fsize"
                                         << "Errore di scrittura";
        QTest::newRow("disk full") << "disk"
                                   << "Il disco è pieno";
    }
    // Makes saving fail after the archive has been loaded and edited, checks that the edits and
    // the window survive, then removes the cause and stores the same edits from the same window.
    void failedSaveKeepsEditsUntilItWorks()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        std::unique_ptr<TinyDisk> disk;
        if (cause == "disk") {
            QVERIFY(QDir().mkdir("disk"));
            disk = std::make_unique<TinyDisk>(dir->filePath("disk"), 64);
            if (!disk->mounted())
                QSKIP("mounting a tmpfs needs root");
            QVERIFY(QDir::setCurrent("disk"));
        }
        // In the disk case the working directory is the mounted folder, so the path is taken from
        // there and not from Archive().
        const QString archive = QDir::current().filePath(ARCHIVE_FILE_NAME);
        QVERIFY(WriteBytes(archive, A + B));
        Open();
        Type(2, "keep me");

        rlimit unlimited{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        // By default SIGXFSZ kills the process; ignored, it lets the write fail with an error that
        // the window can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (cause == "folder") {
            QVERIFY(QFile::remove(archive));
            QVERIFY(QDir().mkdir(ARCHIVE_FILE_NAME));
        } else if (cause == "fsize") {
            // Starting from a copy keeps the hard limit, so the soft one can be raised again below
            // without privileges. The archive needs at least 2 x 62 = 124 bytes, more than the 100
            // allowed.
            rlimit tight = unlimited;
            tight.rlim_cur = 100;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        } else {
            QVERIFY(disk->Fill("filler", 100));
        }
        boxes->PressKey(Qt::Key_Return); // store? yes
        boxes->PressKey(Qt::Key_Return); // the error
        Click(1);
        QCOMPARE(boxes->seen.size(), 2);
        QVERIFY2(boxes->seen[1].text.contains(reason), qPrintable(boxes->seen[1].text));
        QVERIFY(ended->isEmpty());
        QVERIFY(form->isVisible());
        QCOMPARE(Text(2)->text(), "keep me");
        // The failed save has to leave the old file whole. In the folder case it was removed
        // above, so there is nothing to compare.
        if (cause != "folder")
            QCOMPARE(ReadBytes(archive), A + B);

        // The cause is gone: the same edits are stored.
        if (cause == "folder")
            QVERIFY(QDir().rmdir(ARCHIVE_FILE_NAME));
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        std::signal(SIGXFSZ, oldHandler);
        if (cause == "disk")
            QVERIFY(QFile::remove("filler"));
        // One answer is enough this time; a second error box would be unexpected and fail the test
        // in cleanup.
        boxes->PressKey(Qt::Key_Return);
        Click(1);
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(ReadBytes(archive), Line("01/01/2027", "keep me", "-5", "1 anno") + B);
        // disk is destroyed when the function returns, so the process has to be out of that folder
        // by then.
        QDir::setCurrent(dir->path());
    }
};

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
