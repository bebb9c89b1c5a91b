#include "ArchiveFile.h"
#include "ArchiveWindow.h"
#include "Fixtures.h"
#include "MessageBoxes.h"
#include "Messages.h"
#include "TinyDisk.h"
#include "WindowHarness.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <sys/resource.h>

namespace {

// Each is one line of 62 bytes: 10 for the date, 35 for the description, 3 for the notice and 12
// for the renewal, padded with spaces, then CR LF. In A + B + C the record B takes bytes 62 to
// 123.
const QByteArray A = ArchiveLine("01/01/2027", "Bollo auto", "-5", "1 anno");
const QByteArray B = ArchiveLine("15/03/2027", "Revisione caldaia", "0", "2 anni");
const QByteArray C = ArchiveLine("30/06/2027", "Passaporto", "+1", "10 anni");

QByteArray ManyLines(int count)
{
    // The number of a line stands in its date field, so ManyLines(999) is exactly the start of
    // ManyLines(1003). That lets a test see that the first records were kept and the later ones
    // left out.
    QByteArray out;
    for (int n = 1; n <= count; ++n)
        out += ArchiveLine(QByteArray::number(n), "x", "", "");
    return out;
}

} // namespace

class TestWindow : public QObject, WindowHarness
{
    Q_OBJECT

    void WriteArchive(const QByteArray &bytes) { QVERIFY(WriteBytes(Archive(), bytes)); }

    QStringList Shown()
    {
        // The fields come in their order in the file and the position last. Tests rely on this,
        // taking the position with last() and the four fields by index 0 to 3.
        return {Ui().dateBox->text(), Ui().descriptionBox->text(), Ui().noticeBox->text(),
                Ui().renewalBox->text(), Ui().positionBox->text()};
    }

    void AltKey(Qt::Key key, Button command)
    {
        // The spy is in place before the key, or the click could be missed. The click may come
        // after the key event has returned, so it is waited for.
        QSignalSpy clicked(Ui().*command, &QPushButton::clicked);
        QTest::keyClick(window.get(), key, Qt::AltModifier);
        QTRY_COMPARE(clicked.count(), 1);
    }

    // Answers the question on show as a user may, after trying Escape and the box's close button
    // (a close request from the window system), which must leave it open and unanswered.
    bool escapeAndCloseIgnored = false;
    void Answer(const QString &how)
    {
        // Cleared first, so that a box that never came up leaves it false and the caller's check
        // fails, instead of passing on an earlier answer.
        escapeAndCloseIgnored = false;
        // The function runs later, when the box is up, so the answer is captured by value: the
        // caller's string may be gone by then.
        boxes->Answer([this, how](QMessageBox *box) {
            MessageBoxes::KeyTo(box, Qt::Key_Escape);
            // The event goes to the box's own window handle, where a close request from the window
            // system would arrive. A QCloseEvent starts out accepted, so it reads as not accepted
            // only if the box turned it down.
            QCloseEvent close;
            QCoreApplication::sendEvent(box->windowHandle(), &close);
            escapeAndCloseIgnored = box->isVisible() && !close.isAccepted();
            QAbstractButton *no = box->button(QMessageBox::No);
            if (how == "No by mouse") {
                QTest::mouseClick(no, Qt::LeftButton);
            } else if (how == "No by Tab and Return") {
                // The limit of three Tabs ends the loop even if the focus never reaches No.
                for (int tabs = 0; tabs < 3 && box->focusWidget() != no; ++tabs)
                    MessageBoxes::KeyTo(box, Qt::Key_Tab);
                MessageBoxes::KeyTo(box, Qt::Key_Return);
            } else {
                // S and N are the access keys of the captions &Sì and &No. An answer not listed
                // makes at() throw, so a misspelt one is not passed over.
                const std::map<QString, int> keys{{"Yes by Return", Qt::Key_Return},
                                                  {"Yes by S", Qt::Key_S},
                                                  {"No by N", Qt::Key_N}};
                MessageBoxes::KeyTo(box, keys.at(how));
            }
        });
    }

private slots:
    // Qt Test knows these three names: initTestCase runs once before the tests, init and cleanup
    // around each test and, where there is data, around each row.
    void initTestCase() { SetUpTestCase(); }
    void init() { SetUp(); }
    void cleanup() { TearDown(); }

    void designBeforeLoading()
    {
        // The window is not shown, so no archive has been read and the fields still hold the texts
        // of the design, which are their own names. loadFailure relies on the same texts to see
        // that nothing was loaded.
        ArchiveWindow design;
        QCOMPARE(design.windowTitle(), "Scadiario   by Valtrenza  ");
        QCOMPARE(design.size(), QSize(536, 430));
        QCOMPARE(design.findChild<QLineEdit *>("Text1")->text(), "Text1");
        QCOMPARE(design.findChild<QLineEdit *>("Text5")->text(), "Text5");
        // In a window not yet shown, focusWidget() is the control that will have the focus once it
        // is.
        QCOMPARE(design.focusWidget(), design.findChild<QWidget *>("Text1"));
    }

    // Every control of the design, with the design's numbers (twips / 15) written out here.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("family");
        QTest::addColumn<qreal>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("colour"); // the text's, or a button's face
        QTest::addColumn<int>("alignment");
        const QString sans = "MS Sans Serif", comic = "Comic Sans MS";
        // The hints' grey is darker than the design's (171, 171, 171), which reads at 2:1; what the
        // design leaves to the toolkit is black, whatever the theme.
        const QColor face(224, 224, 224), navy(0, 0, 128), hint(96, 96, 96), none(0, 0, 0);
        const int left = Qt::AlignLeft, centre = Qt::AlignHCenter, right = Qt::AlignRight;
        // Keeps the order of the columns in one place. The geometry is x, y, width and height in
        // pixels: an x of 440 is 6600 twips.
        const auto row = [&](const char *name, const QString &caption, QRect geometry,
                             const QString &family, qreal points, bool bold, QColor colour,
                             int alignment) {
            QTest::newRow(name) << name << caption << geometry << family << points << bold << colour
                                << alignment;
        };
        // The & makes the next letter the access key: Alt+N here, Alt+A and Alt+F on the two
        // buttons below that have one. The tests press them through AltKey.
        row("Command5", "A&nnulla", {440, 288, 81, 49}, sans, 12, true, face, centre);
        row("Command4", "&Aggiungi", {440, 216, 81, 49}, sans, 12, true, face, centre);
        row("Text5", "Text5", {104, 88, 65, 27}, comic, 12, false, navy, centre);
        row("Command3", "-", {24, 360, 185, 49}, sans, 36, true, face, centre);
        row("Command2", "+", {224, 360, 177, 49}, sans, 24, true, face, centre);
        row("Command1", "&Fine", {440, 360, 81, 49}, sans, 12, true, face, centre);
        row("Text4", "Text4", {144, 272, 105, 27}, comic, 12, false, navy, centre);
        row("Text3", "Text3", {144, 216, 81, 33}, comic, 12, false, navy, centre);
        row("Text2", "Text2", {144, 160, 345, 33}, comic, 12, false, navy, centre);
        row("Text1", "Text1", {360, 104, 129, 33}, comic, 12, false, navy, centre);
        row("Label8",
            "es.   -5 (preavviso 5 gg)             0 (stesso giorno)              +1(il giorno "
            "dopo)",
            {256, 208, 145, 49}, sans, 9.75, false, hint, left);
        row("Label7", "Gestione Archivio Scadiario", {104, 16, 313, 57}, sans, 18, true, none,
            centre);
        row("Label6", "es. 5 anni, 1 anno, 6 mesi,  4 settimane, 15 giorni, ecc.",
            {256, 272, 161, 41}, sans, 9.75, false, hint, left);
        row("Label5", "Record :", {24, 96, 73, 25}, sans, 12, false, none, left);
        row("Label4", "Rinnovo di :   ", {32, 272, 97, 25}, sans, 12, false, none, left);
        row("Label3", "Preavviso in gg. :", {8, 216, 121, 33}, sans, 12, false, none, left);
        row("Label2", "Descrizione :", {24, 168, 113, 33}, sans, 12, false, none, left);
        row("Label1", "Data :", {280, 112, 57, 25}, sans, 12, false, none, right);
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, geometry);
        QFETCH(QString, family);
        QFETCH(qreal, points);
        QFETCH(bool, bold);
        QFETCH(QColor, colour);
        QFETCH(int, alignment);
        ArchiveWindow design;
        QWidget *control = design.findChild<QWidget *>(name);
        // Ends the test when no control has this name, before the pointer is used.
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        // Where the design's face is absent its stand-ins are asked for by their own names, and the
        // first is the face drawn.
        const std::map<QString, QStringList> standIns{
            {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
            {"Comic Sans MS", {"Comic Neue", "DejaVu Sans"}}};
        const QStringList asked =
            QFontDatabase::hasFamily(family) ? QStringList{family} : standIns.at(family);
        QCOMPARE(control->font().families(), asked);
        QCOMPARE(QFontInfo(control->font()).family(), asked.first());
        QCOMPARE(control->font().pointSizeF(), points);
        QCOMPARE(control->font().bold(), bold);
        // Read through the property system, because labels, fields and buttons each have a text
        // property but share no base class with a text() function.
        QCOMPARE(control->property("text").toString(), caption);
        // The palette role depends on the control: a label's text is WindowText, a field's is
        // Text, and for a button the face is compared, not the text.
        QPalette::ColorRole role = QPalette::WindowText;
        int shownAlignment = Qt::AlignHCenter; // a button's caption is always centred
        if (auto *label = qobject_cast<QLabel *>(control)) {
            // With the format fixed as plain text, Qt does not examine a caption for markup.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            shownAlignment = label->alignment();
        } else if (auto *box = qobject_cast<QLineEdit *>(control)) {
            role = QPalette::Text;
            shownAlignment = box->alignment();
        } else {
            role = QPalette::Button;
        }
        // Masks out the vertical part, for which the table has no column.
        QCOMPARE(shownAlignment & Qt::AlignHorizontal_Mask, alignment);
        QCOMPARE(control->palette().color(role), colour);
    }

    // The captions keep the design's lines in the fonts that stand in for the design's: one line
    // each, and the two hints wrapped at spaces into the lines their height holds.
    void captionsKeepTheirLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");
        for (const char *name : {"Label7", "Label5", "Label4", "Label3", "Label2", "Label1",
                                 "Command1", "Command4", "Command5"})
            QTest::newRow(name) << name << 1;
        QTest::newRow("Label8") << "Label8" << 3;
        QTest::newRow("Label6") << "Label6" << 2;
    }
    void captionsKeepTheirLines()
    {
        QFETCH(QString, name);
        QFETCH(int, lines);
        WriteArchive(A);
        Open();
        QWidget *control = window->findChild<QWidget *>(name);
        const QFontMetrics metrics(control->font());
        // The & is not drawn, so leaving it in would make the caption measure too wide.
        const QString caption = control->property("text").toString().remove('&');
        auto *label = qobject_cast<QLabel *>(control);
        if (lines == 1) {
            const int width = metrics.horizontalAdvance(caption);
            QVERIFY2(width <= control->width(),
                     qPrintable(QString("%1 wide in %2").arg(width).arg(control->width())));
        } else {
            // Lines can break only at spaces, so a single word wider than the label would not fit
            // however the text is wrapped. The hints contain runs of spaces, whose empty parts are
            // skipped.
            for (const QString &word : caption.split(' ', Qt::SkipEmptyParts))
                QVERIFY2(metrics.horizontalAdvance(word) <= label->width(), qPrintable(word));
        }
        // For a button the width settles the matter; what follows is about labels.
        if (!label)
            return;
        // The height the text needs at the label's width must not exceed the label's own. Divided
        // by the line spacing it gives the number of lines: 47 over 16, say, is 2.94 and rounds to
        // 3.
        const int height = label->heightForWidth(label->width());
        QVERIFY2(height <= label->height(),
                 qPrintable(QString("%1 high in %2").arg(height).arg(label->height())));
        QCOMPARE(qRound(double(height) / metrics.lineSpacing()), lines);
    }

    void focusOrderAndNames()
    {
        ArchiveWindow design;
        QStringList order;
        QWidget *w = design.findChild<QWidget *>("Text1");
        // The focus chain is a ring through all the child widgets, labels included, so those that
        // Tab does not stop at are passed over. The loop ends back at Text1, or at 30 names if the
        // ring never leads there.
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
            // A QLineEdit takes 32767 characters unless told otherwise, and would cut a longer
            // text from the file without a word.
            QVERIFY(box->maxLength() > 10'000'000);
            // The label is the field's buddy: screen readers report the one as labelling the other.
            const int label[] = {1, 2, 3, 4, 5};
            // Label1 goes with Text1 and so on up to 5. The accessible names are the labels' words
            // without the colon and the spaces.
            QCOMPARE(design.findChild<QLabel *>(QString("Label%1").arg(label[n - 1]))->buddy(),
                     box);
        }
        // The captions of these two are just - and +, which read aloud would not say what the
        // buttons do.
        QCOMPARE(design.findChild<QWidget *>("Command3")->accessibleName(), "Record precedente");
        QCOMPARE(design.findChild<QWidget *>("Command2")->accessibleName(), "Record successivo");
        // Asked through the accessibility interface, so this is what a screen reader gets, not
        // what the widget was told.
        QCOMPARE(QAccessible::queryAccessibleInterface(&design)->role(), QAccessible::Window);
        QCOMPARE(QAccessible::queryAccessibleInterface(&design)->text(QAccessible::Name),
                 "Scadiario   by Valtrenza  ");
    }

    void typicalRun()
    {
        WriteArchive(A + B + C);
        Open();
        // Each number has a space before it, here and in the other positions these tests compare.
        QCOMPARE(Ui().positionBox->text(), " 1/ 3");
        QCOMPARE(Ui().descriptionBox->text(), "Bollo auto"); // without the padding to 35 characters
        Click(Ui().nextButton);
        QCOMPARE(Ui().positionBox->text(), " 2/ 3");
        Type(Ui().descriptionBox, "Caldaia");
        // The record follows the field at each key, without the focus leaving it: after the
        // Backspace below the table already holds Caldai.
        QCOMPARE(QText(window->records().Field(Column::Descriptions, 2)), "Caldaia");
        QTest::keyClick(Ui().descriptionBox, Qt::Key_Backspace);
        QCOMPARE(QText(window->records().Field(Column::Descriptions, 2)), "Caldai");
        Type(Ui().noticeBox, "-7");
        QCOMPARE(QText(window->records().Field(Column::Notices, 2)), "-7");
        Type(Ui().renewalBox, "3 mesi");
        QCOMPARE(QText(window->records().Field(Column::Renewals, 2)), "3 mesi");
        // A fourth, empty record is appended and put on show, so the typing that follows goes into
        // it and not into record 2.
        AltKey(Qt::Key_A, &WindowControls::addButton);
        QCOMPARE(Shown(), QStringList({"", "", "", "", " 4/ 4"}));
        Type(Ui().dateBox, "01/12/2027");
        Type(Ui().descriptionBox, "Rinnovo patente");
        Type(Ui().noticeBox, "+2");
        Type(Ui().renewalBox, "10 anni");
        // Queued before Alt+F, which raises the question. Return takes the default button, which
        // is Yes.
        boxes->PressKey(Qt::Key_Return);
        AltKey(Qt::Key_F, &WindowControls::finishButton);
        QCOMPARE(EndStatus(), 0);
        QVERIFY(!window->isVisible());
        QCOMPARE(boxes->seen.size(), 1);
        const MessageBoxes::Seen &question = boxes->seen.first();
        QCOMPARE(question.title, "Termina il programma");
        QCOMPARE(question.text, "Memorizzo i nuovi dati ? ");
        QCOMPARE(question.icon, QMessageBox::NoIcon);
        // There are just two buttons here. The third, for going back to the window, belongs to the
        // question asked when the window system closes the window; see closing().
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::Yes);
        // A and C come back byte for byte. The edited record is padded anew: Caldai and 29 spaces
        // make 35, -7 and one space make 3, "3 mesi" and six spaces make 12.
        QCOMPARE(ReadBytes(Archive()),
                 A + "15/03/2027Caldai                             -7 3 mesi      \r\n" + C +
                     "01/12/2027Rinnovo patente                    +2 10 anni     \r\n");
    }

    void browsing_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("presses");
        QTest::addColumn<QString>("indicator");
        QTest::addColumn<QString>("date");
        // The first and the last record are stops, neither button goes round to the other end: in
        // the next row three presses of + on two records end at 2.
        QTest::newRow("minus on first") << A + B << "-"
                                        << " 1/ 2"
                                        << "01/01/2027";
        QTest::newRow("plus on last") << A + B << "+++"
                                      << " 2/ 2"
                                      << "15/03/2027";
        QTest::newRow("back again") << A + B + C << "++-"
                                    << " 2/ 3"
                                    << "15/03/2027";
        // With no record loaded the position still starts at 1, over a count of 0.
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
        Type(Ui().positionBox,
             "stale"); // every press redisplays, even when the record on show stays
        for (QChar press : presses)
            Click(press == '+' ? Ui().nextButton : Ui().previousButton);
        QCOMPARE(Ui().positionBox->text(), indicator);
        QCOMPARE(Ui().dateBox->text(), date);
    }

    // Space, Return and Enter on the button with the focus click it, on every button.
    void keyOnFocusedButtonClicks_data()
    {
        QTest::addColumn<Button>("command");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("indicator");
        // Pointers to members let the table name the buttons before there is a window; the test
        // applies them to the one it opens.
        const struct
        {
            const char *name;
            Button button;
            const char *indicator; // after the click; none where the question ends the program
        } commands[] = {
            {"Fine", &WindowControls::finishButton, ""},
            {"+", &WindowControls::nextButton, " 2/ 3"},
            {"-", &WindowControls::previousButton, " 1/ 3"},
            {"Aggiungi", &WindowControls::addButton, " 4/ 4"},
            {"Annulla", &WindowControls::deleteButton, " 1/ 3"},
        };
        const std::pair<const char *, int> keys[] = {
            {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};
        // Five buttons by three keys make fifteen rows, with names such as "Fine Return".
        for (const auto &command : commands)
            for (const auto &[name, key] : keys)
                QTest::newRow(qPrintable(QString("%1 %2").arg(command.name, name)))
                    << command.button << key << QString(command.indicator);
    }
    void keyOnFocusedButtonClicks()
    {
        QFETCH(Button, command);
        QFETCH(int, key);
        QFETCH(QString, indicator);
        WriteArchive(A + B + C);
        Open();
        // "Fine" and "Annulla" raise a question, and without a queued answer the click would wait
        // on it. N keeps the record, so the position for "Annulla" is still 1 of 3, and it ends
        // the program without storing for "Fine".
        const bool asks =
            command == &WindowControls::finishButton || command == &WindowControls::deleteButton;
        if (asks)
            boxes->PressKey(Qt::Key_N); // the question is answered No
        QPushButton *button = Ui().*command;
        QSignalSpy clicked(button, &QPushButton::clicked);
        button->setFocus();
        QTest::keyClick(button, Qt::Key(key));
        // Exactly one click: a key that counted twice would carry + on to record 3.
        QTRY_COMPARE(clicked.count(), 1);
        QCOMPARE(boxes->seen.size(), asks ? 1 : 0);
        // After "Fine" the program is at its end, so the exit status is checked in place of the
        // position.
        if (command == &WindowControls::finishButton)
            QCOMPARE(EndStatus(), 0);
        else
            QCOMPARE(Ui().positionBox->text(), indicator);
    }

    void emptyArchive()
    {
        WriteArchive({});
        Open();
        QCOMPARE(Shown(), QStringList({"", "", "", "", " 1/ 0"}));
        // No record is on show: the fields take no typing until "Aggiungi" makes one.
        Type(Ui().descriptionBox, "not a record");
        QCOMPARE(Shown(), QStringList({"", "", "", "", " 1/ 0"}));
        QCOMPARE(window->records().Count(), 0);
        // The first record made turns 1 of 0 into 1 of 1: the position stays and only the count
        // rises.
        AltKey(Qt::Key_A, &WindowControls::addButton);
        QCOMPARE(Shown(), QStringList({"", "", "", "", " 1/ 1"}));
    }

    void storingWithNoRecordWritesEmptyFile()
    {
        WriteArchive(A);
        Open();
        boxes->PressKey(Qt::Key_Return);
        Click(Ui().deleteButton);
        // Once the only record is deleted the position reads 0 of 0, unlike the 1 of 0 of an
        // archive loaded empty.
        QCOMPARE(Shown(), QStringList({"", "", "", "", " 0/ 0"}));
        // No record is on show now, so this text must not reach the file, which is stored with no
        // bytes at all.
        Type(Ui().dateBox, "slot 0 only");
        boxes->Click(QMessageBox::Yes);
        Click(Ui().finishButton);
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(ReadBytes(Archive()), QByteArray());
    }

    void deleting_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("shown");
        // The second line of the stored file, where the outcome of each row can be seen.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("about"); // what a screen reader is told of the question
        // The test overtypes the date before it deletes, so the description read out must come
        // from the record as edited, and an answer of No must keep that edit.
        QTest::newRow("No by mouse keeps the record")
            << 2 << "No by mouse"
            << QStringList{"edited", "Revisione caldaia", "0", "2 anni", " 2/ 3"}
            << ArchiveLine("edited", "Revisione caldaia", "0", "2 anni")
            << "Il record da annullare è il 2/ 3, edited, Revisione caldaia.";
        QTest::newRow("No by Tab and Return keeps the record")
            << 2 << "No by Tab and Return"
            << QStringList{"edited", "Revisione caldaia", "0", "2 anni", " 2/ 3"}
            << ArchiveLine("edited", "Revisione caldaia", "0", "2 anni")
            << "Il record da annullare è il 2/ 3, edited, Revisione caldaia.";
        // C moves up into the place of B: the position stays 2 while the count falls from 3 to 2.
        QTest::newRow("Yes in the middle")
            << 2 << "Yes by Return"
            << QStringList{"30/06/2027", "Passaporto", "+1", "10 anni", " 2/ 2"} << C
            << "Il record da annullare è il 2/ 3, edited, Revisione caldaia.";
        // Nothing follows the last record, so the one before it comes on show.
        QTest::newRow("Yes on the last, by its access key")
            << 3 << "Yes by S"
            << QStringList{"15/03/2027", "Revisione caldaia", "0", "2 anni", " 2/ 2"} << B
            << "Il record da annullare è il 3/ 3, edited, Passaporto.";
    }
    void deleting()
    {
        QFETCH(int, at);
        QFETCH(QString, answer);
        QFETCH(QStringList, shown);
        QFETCH(QByteArray, stored);
        QFETCH(QString, about);
        WriteArchive(A + B + C);
        Open();
        // Goes by the text of the position box, so it ends only with three records loaded and a
        // target from 1 to 3.
        while (Ui().positionBox->text() != QString(" %1/ 3").arg(at))
            Click(Ui().nextButton);
        Type(Ui().dateBox, "edited");
        Answer(answer);
        AltKey(Qt::Key_N, &WindowControls::deleteButton);
        QVERIFY(escapeAndCloseIgnored);
        QCOMPARE(boxes->seen.first().title, "Annullo il Scadiario");
        QCOMPARE(boxes->seen.first().text, "Sei sicuro ? ");
        QCOMPARE(boxes->seen.first().icon, QMessageBox::NoIcon);
        QCOMPARE(boxes->seen.first().defaultButton, QMessageBox::Yes);
        QCOMPARE(boxes->seen.first().description, about);
        QCOMPARE(Shown(), shown);
        boxes->PressKey(Qt::Key_Return);
        Click(Ui().finishButton);
        // Skips the 62 bytes of the first record and takes the next 62. After No that is the
        // edited B, after Yes the record now in second place.
        QCOMPARE(ReadBytes(Archive()).mid(62, 62), stored);
    }

    // A number typed into "Record :" without Return shows no other record: the question and the
    // news of the deletion name the record on show, by its position, not by what was typed.
    void deletingFromRecordWithNumberTyped()
    {
        WriteArchive(A + B + C);
        Open();
        Ui().positionBox->setFocus();
        Type(Ui().positionBox, "3");
        boxes->PressKey(Qt::Key_Return);
        AltKey(Qt::Key_N, &WindowControls::deleteButton);
        QCOMPARE(boxes->seen.first().description,
                 "Il record da annullare è il 1/ 3, 01/01/2027, Bollo auto.");
        QCOMPARE(Shown(), QStringList({"15/03/2027", "Revisione caldaia", "0", "2 anni", " 1/ 2"}));
    }

    void appendAfterDeleteShowsKeptSlot()
    {
        WriteArchive(A + B + C);
        Open();
        Click(Ui().nextButton);
        Click(Ui().nextButton);
        boxes->PressKey(Qt::Key_Return);
        Click(Ui().deleteButton);
        Click(Ui().addButton);
        // Deleting the last record lowers the count but leaves its texts in their slot. Adding
        // raises the count again and shows what the slot holds, so the new third record has the
        // texts of the deleted one instead of blanks.
        QCOMPARE(Shown(), QStringList({"30/06/2027", "Passaporto", "+1", "10 anni", " 3/ 3"}));
    }

    void finishWithoutStoring_data()
    {
        QTest::addColumn<QString>("answer");
        for (const char *answer : {"No by N", "No by mouse", "No by Tab and Return"})
            QTest::newRow(answer) << answer;
    }
    void finishWithoutStoring()
    {
        QFETCH(QString, answer);
        WriteArchive(A + B);
        Open();
        // The edit reaches the table and not the file: an answer of No still ends the program with
        // status 0, and the archive is as it was loaded.
        Type(Ui().descriptionBox, "lost");
        Answer(answer);
        Click(Ui().finishButton);
        QVERIFY(escapeAndCloseIgnored);
        QCOMPARE(EndStatus(), 0);
        QVERIFY(!window->isVisible());
        QCOMPARE(ReadBytes(Archive()), A + B);
    }

    // Closed by the window system (its close button, Alt+F4) with changes not stored, the window
    // asks what "Fine" asks, with a way back; with nothing changed it closes at once.
    void closing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("answer"); // empty: no question
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("stored");
        const QByteArray edited = ArchiveLine("01/01/2027", "Bollo moto", "-5", "1 anno");
        QTest::newRow("nothing changed") << "nothing"
                                         << "" << true << A + B;
        // What counts is whether the records differ from those loaded, not whether something was
        // typed.
        QTest::newRow("typed, then typed back") << "typed back"
                                                << "" << true << A + B;
        QTest::newRow("browsed to record 2") << "browsed"
                                             << "" << true << A + B;
        QTest::newRow("typed, Sì by Return") << "typed"
                                             << "Return" << true << edited + B;
        QTest::newRow("typed, No by N") << "typed"
                                        << "N" << true << A + B;
        QTest::newRow("typed, No by mouse") << "typed"
                                            << "click No" << true << A + B;
        // Here Escape and the box's close button mean going back to the window. In the two-button
        // questions that Answer deals with they do nothing, as there is no such choice.
        QTest::newRow("typed, Escape") << "typed"
                                       << "Escape" << false << A + B;
        QTest::newRow("typed, the box's close button") << "typed"
                                                       << "close" << false << A + B;
        QTest::newRow("typed, back by mouse") << "typed"
                                              << "click back" << false << A + B;
        QTest::newRow("typed, back by T") << "typed"
                                          << "T" << false << A + B;
        // A record added and never filled in is a change too, stored as 60 spaces and CR LF.
        QTest::newRow("a record added, Sì")
            << "added"
            << "Return" << true << A + B + ArchiveLine("", "", "", "");
        QTest::newRow("a record deleted, Sì") << "deleted"
                                              << "Return" << true << B;
    }
    void closing()
    {
        QFETCH(QString, change);
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        QFETCH(QByteArray, stored);
        WriteArchive(A + B);
        Open();
        if (change == "typed" || change == "typed back")
            Type(Ui().descriptionBox, "Bollo moto");
        if (change == "typed back")
            Type(Ui().descriptionBox, "Bollo auto");
        if (change == "browsed")
            Click(Ui().nextButton);
        if (change == "added")
            Click(Ui().addButton);
        if (change == "deleted") {
            boxes->PressKey(Qt::Key_Return);
            Click(Ui().deleteButton);
        }
        // Counted only now, because in the "deleted" row the question about the deletion has
        // already been recorded.
        const qsizetype before = boxes->seen.size();
        if (!answer.isEmpty())
            boxes->Answer([answer](QMessageBox *box) {
                if (answer == "close") {
                    QCloseEvent close;
                    QCoreApplication::sendEvent(box->windowHandle(), &close);
                } else if (answer.startsWith("click")) {
                    // The button for going back is the standard Cancel button, although its
                    // caption reads "Torna alla finestra".
                    QAbstractButton *button =
                        box->button(answer.endsWith("No") ? QMessageBox::No : QMessageBox::Cancel);
                    QTest::mouseClick(button, Qt::LeftButton);
                } else {
                    const std::map<QString, int> keys{{"Return", Qt::Key_Return},
                                                      {"N", Qt::Key_N},
                                                      {"T", Qt::Key_T},
                                                      {"Escape", Qt::Key_Escape}};
                    MessageBoxes::KeyTo(box, keys.at(answer));
                }
            });
        // As the window system asks a window to close.
        QCloseEvent close;
        QCoreApplication::sendEvent(window->windowHandle(), &close);
        // Waits until the queued answer has been used, in case the box comes up after the close
        // event has returned. Where no answer was queued it holds at once.
        QTRY_COMPARE(boxes->Pending(), 0);
        QCOMPARE(boxes->seen.size() - before, answer.isEmpty() ? 0 : 1);
        if (!answer.isEmpty()) {
            const MessageBoxes::Seen &asked = boxes->seen.last();
            QCOMPARE(asked.title, "Termina il programma");
            QCOMPARE(asked.text, "Memorizzo i nuovi dati ? ");
            QCOMPARE(asked.defaultButton, QMessageBox::Yes);
            // The order of the buttons in a box depends on the style, so they are sorted before
            // they are compared.
            QStringList buttons = asked.buttonTexts;
            buttons.sort();
            QCOMPARE(buttons, QStringList({"&No", "&Sì", "&Torna alla finestra"}));
        }
        QCOMPARE(window->isVisible(), !closed);
        QCOMPARE(ReadBytes(Archive()), stored);
        if (!closed)
            QCOMPARE(Ui().descriptionBox->text(), "Bollo moto"); // the edit is still there
    }

    void positionTextIsNotStored()
    {
        WriteArchive(A + B);
        Open();
        Type(Ui().positionBox, "999");
        // The position box takes typing but is neither a command nor data: 999 leads to no record,
        // and the next press goes on from record 1.
        QCOMPARE(Ui().positionBox->text(), "999");
        Click(Ui().nextButton);
        QCOMPARE(Ui().positionBox->text(), " 2/ 2");
    }

    void loadsOnceOnly()
    {
        WriteArchive(A + B);
        Open();
        Click(Ui().nextButton);
        // The file on disk now holds another record. Showing the window again must not read it, or
        // edits made since the first loading would be lost.
        WriteArchive(C);
        window->hide();
        window->show();
        window->activateWindow();
        QCOMPARE(Shown().last(), " 2/ 2");
        QCOMPARE(Ui().dateBox->text(), "15/03/2027");
    }

    // Every byte but the line ends, in five lines: each shown as its Windows-1252 character (the
    // five bytes the code page leaves out as the controls of the same value), and stored back.
    void everyByteShownAndStoredUnchanged()
    {
        QByteArray bytes;
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                bytes.append(char(b));
        // The 256 byte values less CR and LF are 254, so 46 spaces fill up the five lines of 60.
        bytes += QByteArray(5 * 60 - bytes.size(), ' ');
        QByteArray file;
        for (int i = 0; i < bytes.size(); i += 60)
            file += bytes.mid(i, 60) + "\r\n";
        // The 32 characters for the bytes 0x80 to 0x9F, found by b - 0x80: 0x80 is €, while 0x81,
        // which the code page leaves out, is U+0081. For the other bytes the Unicode value is the
        // byte's own number.
        const QString high = QString::fromUtf8("€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F"
                                               "\u0090‘’“”•–—˜™š›œ\u009DžŸ");
        QString characters;
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                characters += b >= 0x80 && b < 0xA0 ? high[b - 0x80] : QChar(b);
        characters += QString(5 * 60 - characters.size(), ' ');
        WriteArchive(file);
        Open();
        // Each field is shown without the spaces it is padded with: padded again, they are the
        // line.
        QString shown;
        for (int n = 1; n <= 5; ++n) {
            // The widths of date, description, notice and renewal, 60 in all. leftJustified only
            // adds spaces, so a field shown too long would shift what follows and fail the
            // comparison.
            const int widths[] = {10, 35, 3, 12};
            for (int i = 0; i < 4; ++i)
                shown += Shown()[i].leftJustified(widths[i]);
            // On the fifth record this press changes nothing, as it is the last.
            Click(Ui().nextButton);
        }
        QCOMPARE(shown, characters);
        boxes->PressKey(Qt::Key_Return);
        Click(Ui().finishButton);
        // The whole file is compared, so storing must turn each character back into the byte it
        // came from.
        QCOMPARE(ReadBytes(Archive()), file);
    }

    // A line break never reaches the table: pasted or dropped, it becomes one space, and the
    // record stays one line of the file.
    void lineBreaksBecomeSpaces_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        // Two ways in by six line breaks make twelve rows. CR LF is one break, so it must give one
        // space and not two.
        for (const char *how : {"paste", "drop"}) {
            QTest::newRow(qPrintable(QString(how) + " LF")) << how << "multi\nline\npaste";
            QTest::newRow(qPrintable(QString(how) + " CR LF")) << how << "multi\r\nline\r\npaste";
            QTest::newRow(qPrintable(QString(how) + " CR")) << how << "multi\rline\rpaste";
            QTest::newRow(qPrintable(QString(how) + " NEL"))
                << how << QString::fromUtf8("multi\u0085line\u0085paste");
            QTest::newRow(qPrintable(QString(how) + " line separator"))
                << how << QString::fromUtf8("multi\u2028line\u2028paste");
            QTest::newRow(qPrintable(QString(how) + " paragraph separator"))
                << how << QString::fromUtf8("multi\u2029line\u2029paste");
        }
    }
    void lineBreaksBecomeSpaces()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        WriteArchive(A + B);
        Open();
        // The field is emptied by keys, so that the pasted or dropped text is all it holds.
        QTest::keyClick(Ui().descriptionBox, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Ui().descriptionBox, Qt::Key_Delete);
        if (how == "paste") {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(Ui().descriptionBox, Qt::Key_V, Qt::ControlModifier);
        } else {
            // The events below keep only a pointer to the data, so it has to outlive all three.
            QMimeData mime;
            mime.setText(text);
            const QPoint at = Ui().descriptionBox->rect().center();
            // A drop comes after an enter and a move, so the field is given the same sequence as
            // from a real drag.
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(Ui().descriptionBox, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(Ui().descriptionBox, &move);
            QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(Ui().descriptionBox, &drop);
            QVERIFY(drop.isAccepted());
        }
        QCOMPARE(Ui().descriptionBox->text(), "multi line paste");
        QCOMPARE(QText(window->records().Field(Column::Descriptions, 1)), "multi line paste");
        // One more key shows that field and record are still in step after the text was replaced,
        // and that the cursor stands behind it.
        QTest::keyClicks(Ui().descriptionBox, "!");
        QCOMPARE(QText(window->records().Field(Column::Descriptions, 1)), "multi line paste!");
        boxes->PressKey(Qt::Key_Return);
        Click(Ui().finishButton);
        QCOMPARE(ReadBytes(Archive()),
                 ArchiveLine("01/01/2027", "multi line paste!", "-5", "1 anno") + B);
    }

    // Qt's own texts are Italian too, whatever the system's language.
    void qtTextsInItalian()
    {
        WriteArchive({});
        Open();
        // The archive is empty, so Return closes the notice that there is nothing to delete. Its
        // OK button is the first of the texts checked below.
        boxes->PressKey(Qt::Key_Return);
        Click(Ui().deleteButton);
        Click(Ui().addButton); // a record on show, so that its fields are editable
        // createStandardContextMenu leaves the menu to its caller, so the pointer deletes it.
        std::unique_ptr<QMenu> menu(Ui().descriptionBox->createStandardContextMenu());
        QStringList items;
        // Separators have no text to compare. A menu text carries its shortcut after a tab, and
        // the part before it is kept.
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                items << action->text().section('\t', 0, 0);
        QCOMPARE(items, QStringList({"Ann&ulla", "&Rifai", "&Taglia", "&Copia", "&Incolla",
                                     "Elimina", "Seleziona tutto"}));
        boxes->PressKey(Qt::Key_N);
        Click(Ui().finishButton);
        QCOMPARE(boxes->seen.size(), 2);
        QCOMPARE(boxes->seen[0].buttonTexts, QStringList{"OK"});
        QStringList question = boxes->seen[1].buttonTexts;
        question.sort();
        QCOMPARE(question, QStringList({"&No", "&Sì"}));
    }

    void hostileInputShownAndStored_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("renewal");
        QTest::addColumn<QByteArray>("stored"); // empty: only the shape of the file is known
        // The questions that storing asks before it cuts texts or leaves out records, answered Yes.
        QTest::addColumn<QStringList>("asked");
        const QStringList none, cut{"Testi troppo lunghi"}, dropped{"Record non caricati"};
        // The three bytes of the mark count as characters like others: with "01/01/2" they fill
        // the ten of the date. The line has 20 bytes and is stored with 40 spaces. The literal is
        // split because a hexadecimal escape would swallow the digits that follow it.
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xef\xbb\xbf"
                                                                  "01/01/2027 Caff\xc3\xa8\r\n")
                                                    << QString::fromUtf8("ï»¿01/01/2") << QString()
                                                    << QByteArray("\xef\xbb\xbf"
                                                                  "01/01/2027 Caff\xc3\xa8" +
                                                                  QByteArray(40, ' ') + "\r\n")
                                                    << none;
        // Of the 70 bytes 10, 35 and 3 go to the first three fields and 22 are left for the
        // renewal, ten more than its width. So storing asks before it cuts the line to 60.
        QTest::newRow("NUL in every field")
            << QByteArray(70, '\0') << QString(10, QChar(0)) << QString(22, QChar(0))
            << QByteArray(60, '\0') + "\r\n"
            << cut;
        // A line without a line end is still one record. The table may hold a renewal far longer
        // than the file's 12 bytes, and the surplus is cut only on storing.
        QTest::newRow("line of 10 MiB, its renewal shown cut at 1000 characters")
            << QByteArray(10 << 20, 'x') << QString(10, 'x') << QString(1000, 'x')
            << QByteArray(60, 'x') + "\r\n"
            << cut;
        // There is room for 999 records, so the first 999 lines are stored, once the question
        // about records not loaded has been answered.
        QTest::newRow("100 000 lines")
            << ManyLines(100'000) << "1" << QString() << ManyLines(999) << dropped;
        // A CR alone and an LF alone each end a line, and the last line needs no end: three
        // records, each stored with CR LF. Vertical tab and form feed stay inside their line.
        QTest::newRow("control bytes, lone CR and lone LF")
            << QByteArray("\x1b[2J\x07\x08\x7f\xfe\xff\rtab\tand\x0b\x0c\nlast")
            << QString::fromUtf8("\x1b[2J\x07\x08\x7fþÿ") << QString()
            << ArchiveLine("\x1b[2J\x07\x08\x7f\xfe\xff", "", "", "") +
                   ArchiveLine("tab\tand\x0b\x0c", "", "", "") + ArchiveLine("last", "", "", "")
            << none;
        // There is no text to expect of random bytes, so stored is left empty and the test checks
        // the form of the written file instead.
        QTest::newRow("not text at all")
            << RandomBytes(64 * 1024, 11) << QString() << QString() << QByteArray() << cut;
    }
    void hostileInputShownAndStored()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, date);
        QFETCH(QString, renewal);
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, asked);
        WriteArchive(archive);
        // More than 999 lines raise a warning while loading, so its answer must be waiting before
        // Open(). It is queued for this case alone, or it would be used up by the next box.
        if (archive.count('\n') > 999)
            boxes->PressKey(Qt::Key_Return); // more records than the table holds
        Open();
        if (!stored.isEmpty()) {
            QCOMPARE(Ui().dateBox->text(), date);
            QCOMPARE(Ui().renewalBox->text(), renewal);
        }
        Click(Ui().nextButton);
        boxes->PressKey(Qt::Key_Return);
        // One Yes for each further question expected, behind the Return for the question whether
        // to store.
        for (qsizetype n = 0; n < asked.size(); ++n)
            boxes->Click(QMessageBox::Yes);
        const qsizetype before = boxes->seen.size();
        Click(Ui().finishButton);
        QCOMPARE(EndStatus(), 0);
        QStringList titles;
        // Starts one past the earlier count, which skips the question whether to store and leaves
        // the titles of those after it.
        for (qsizetype n = before + 1; n < boxes->seen.size(); ++n)
            titles << boxes->seen[n].title;
        QCOMPARE(titles, asked);
        const QByteArray written = ReadBytes(Archive());
        if (!stored.isEmpty()) {
            QCOMPARE(written, stored);
            return;
        }
        // Lines of 60 bytes each, none broken by a CR or LF within.
        QVERIFY(written.size() > 0);
        // A line is 60 bytes of fields and CR LF, so a size that is no multiple of 62 means a line
        // of the wrong length.
        QCOMPARE(written.size() % 62, 0);
        for (qsizetype at = 0; at < written.size(); at += 62) {
            QCOMPARE(written.mid(at + 60, 2), "\r\n");
            QVERIFY(!written.mid(at, 60).contains('\r') && !written.mid(at, 60).contains('\n'));
        }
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
        // The slash in the name makes two nested folders, "<b>casa<" and "b>". Taken for markup,
        // such a path would lose part of its text, which is why the box must show plain text.
        QTest::newRow("folder named like markup") << false << "Il file non esiste."
                                                  << "<b>casa</b>";
    }
    void loadFailure()
    {
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        QFETCH(QString, workingDirectory);
        // mkpath also succeeds for a folder that is already there, as with ".".
        QVERIFY(QDir().mkpath(workingDirectory));
        QVERIFY(QDir::setCurrent(workingDirectory));
        if (folder)
            QVERIFY(QDir().mkdir(ARCHIVE_FILE_NAME));
        // The error comes up while the window opens, so its answer is queued before Open().
        boxes->PressKey(Qt::Key_Return);
        Open();
        QCOMPARE(EndStatus(), 1);
        QCOMPARE(boxes->seen.size(), 1);
        const QString text = boxes->seen.first().text;
        QVERIFY2(text.contains(reason), qPrintable(text));
        QVERIFY(text.contains(QDir::currentPath()));
        QCOMPARE(boxes->seen.first().format, Qt::PlainText);
        QVERIFY(text.contains("file vuoto"));
        // The design's text is still in place: no record was put on show.
        QCOMPARE(Ui().positionBox->text(), "Text5");
        // A failed loading must not leave an archive behind. The folder in its place is not
        // counted, as only files are listed.
        QCOMPARE(QDir().entryList(QDir::Files).size(), 0);
    }

    void tooManyRecordsWarns()
    {
        // 1003 lines for 999 places leave out 4 records, the number the message has to name.
        WriteArchive(ManyLines(1003));
        boxes->PressKey(Qt::Key_Return);
        Open();
        QCOMPARE(Ui().positionBox->text(), " 1/ 999");
        QCOMPARE(boxes->seen.size(), 1);
        QVERIFY(boxes->seen.first().text.contains("999"));
        QVERIFY(boxes->seen.first().text.contains("4 record andranno persi"));
        // The warning does not end the program: the user may go on with the 999 records.
        QVERIFY(ended->isEmpty());
    }

    void fullArchiveRefusesAppend()
    {
        // At 999 records the table is full. "Aggiungi" then gives a message and changes neither
        // the position nor the count.
        WriteArchive(ManyLines(999));
        Open();
        boxes->PressKey(Qt::Key_Return);
        Click(Ui().addButton);
        QVERIFY(boxes->seen.first().text.contains("pieno"));
        QCOMPARE(Ui().positionBox->text(), " 1/ 999");
        QCOMPARE(window->records().Count(), 999);
    }

    void nothingToDelete()
    {
        WriteArchive({});
        Open();
        // With no record there is nothing to ask about, so the button raises a plain message in
        // place of the question, and Return closes it.
        boxes->PressKey(Qt::Key_Return);
        Click(Ui().deleteButton);
        QCOMPARE(boxes->seen.size(), 1);
        QCOMPARE(boxes->seen.first().text, "Non c'è nessun record da annullare.");
        QCOMPARE(Ui().positionBox->text(), " 1/ 0");
    }

    // The system's words for an error are told in Italian, whatever the system's language.
    void systemWordsInItalian_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("shown");
        // The error numbers are handed in directly, so faults that are hard to bring about, such
        // as a stale network file, can be checked without a disk that has them.
        QTest::newRow("read-only disk") << EROFS << "(Il disco è in sola lettura)";
        QTest::newRow("too large") << EFBIG << "(File troppo grande)";
        QTest::newRow("input/output") << EIO << "(Errore di input/output)";
        QTest::newRow("stale network file") << ESTALE << "(Riferimento scaduto a un file di rete)";
    }
    void systemWordsInItalian()
    {
        QFETCH(int, number);
        QFETCH(QString, shown);
        // The failure is given as the step, the file name and the error number. Saving and loading
        // must use the same words for the same number.
        const QString saving =
            Messages::SaveFailed({FileError::Step::Write, "Scadiario.TXT", number}, "/casa");
        QVERIFY2(saving.contains(shown), qPrintable(saving));
        const QString loading =
            Messages::LoadFailed({FileError::Step::Read, "Scadiario.TXT", number}, "/casa");
        QVERIFY2(loading.contains(shown), qPrintable(loading));
    }

    void failedSaveKeepsEditsUntilItWorks_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("systemWords"); // the system's, given in Italian
        // In this row the words come from the program, not the system: the third column holds the
        // reason, and the second only the opening of the message.
        QTest::newRow("folder in the archive's place")
            << "folder"
            << "Non riesco a memorizzare"
            << "Al posto del file c'è una cartella con lo stesso nome.";
        QTest::newRow("file size limit")
            << "fsize"
            << "Il file supera il limite alla dimensione dei file imposto a questo programma."
            << "(File troppo grande)";
        QTest::newRow("disk full") << "disk"
                                   << "Il disco è pieno"
                                   << "(Spazio esaurito sul dispositivo)";
    }
    void failedSaveKeepsEditsUntilItWorks()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        QFETCH(QString, systemWords);
        std::unique_ptr<TinyDisk> disk;
        if (cause == "disk") {
            QVERIFY(QDir().mkdir("disk"));
            disk = std::make_unique<TinyDisk>(dir->filePath("disk"), 64);
            if (!disk->mounted())
                QSKIP("mounting a tmpfs needs root");
            // The archive is looked for in the working directory, so changing into the small disk
            // places it there.
            QVERIFY(QDir::setCurrent("disk"));
        }
        const QString archive = QDir::current().filePath(ARCHIVE_FILE_NAME);
        QVERIFY(WriteBytes(archive, A + B));
        Open();
        Type(Ui().descriptionBox, "keep me");

        // Kept to be put back later: the limit holds for the whole process, and the tests after
        // this one write files too.
        rlimit unlimited{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        // By default a write past the limit kills the process with SIGXFSZ. With the signal
        // ignored the write fails with EFBIG instead, which is the error to be reported.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (cause == "folder") {
            QVERIFY(QFile::remove(archive));
            QVERIFY(QDir().mkdir(ARCHIVE_FILE_NAME));
        } else if (cause == "fsize") {
            // Only the soft limit is lowered, so the process may raise it again. A + B is 124
            // bytes, more than the 100 allowed.
            rlimit tight = unlimited;
            tight.rlim_cur = 100;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        } else {
            QVERIFY(disk->Fill("filler", 100));
        }
        boxes->PressKey(Qt::Key_Return); // store? yes
        boxes->PressKey(Qt::Key_Return); // the error
        Click(Ui().finishButton);
        QCOMPARE(boxes->seen.size(), 2);
        QVERIFY2(boxes->seen[1].text.contains(reason), qPrintable(boxes->seen[1].text));
        QVERIFY2(boxes->seen[1].text.contains(systemWords), qPrintable(boxes->seen[1].text));
        // The program has not ended and the window is still there with the edit, so the user can
        // clear the cause and try again.
        QVERIFY(ended->isEmpty());
        QVERIFY(window->isVisible());
        QCOMPARE(Ui().descriptionBox->text(), "keep me");
        // The old archive must be whole after the failed attempt; writing straight into it could
        // have left it cut short. In the "folder" row there is no file to compare.
        if (cause != "folder")
            QCOMPARE(ReadBytes(archive), A + B);

        // The cause is gone: the same edits are stored.
        if (cause == "folder")
            QVERIFY(QDir().rmdir(ARCHIVE_FILE_NAME));
        // Runs for each cause; where the limit was not lowered it sets the value already in force.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        std::signal(SIGXFSZ, oldHandler);
        if (cause == "disk")
            QVERIFY(QFile::remove("filler"));
        boxes->PressKey(Qt::Key_Return);
        Click(Ui().finishButton);
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(ReadBytes(archive), ArchiveLine("01/01/2027", "keep me", "-5", "1 anno") + B);
        // Leaves the small disk before the disk object is destroyed at the end of the function,
        // since a file system that is some process's working directory counts as busy.
        QDir::setCurrent(dir->path());
    }
};

// These tests create real widgets, so they need a QApplication and with it a Qt platform plugin.
// The code moc makes for the class is included below, because the class is declared in a .cpp.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
