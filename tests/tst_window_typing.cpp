// What the user types into the window's fields and how it is stored: texts shown without the
// archive's padding, texts longer than the archive keeps and characters the code page lacks shown
// as such before anything is cut or turned into "?", characters the code page has stored as
// themselves, and keys typed ahead that answer no question.
#include "ArchiveFile.h"
#include "Fixtures.h"
#include "WindowHarness.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QThread>

#include <map>
#include <tuple>

namespace {

const QByteArray A = ArchiveLine("01/01/2027", "Bollo auto Panda", "-5", "1 anno");
const QByteArray B = ArchiveLine("15/03/2027", "Revisione caldaia", "0", "2 anni");
const QByteArray C = ArchiveLine("30/06/2027", "Passaporto", "+1", "10 anni");
const QByteArray D = ArchiveLine("31/12/2027", "Tassa rifiuti", "-30", "1 anno");

// The grounds the window marks the characters past a field's width and those the code page lacks
// with.
const QColor PAST_GROUND(255, 200, 200);
const QColor UNSTORABLE_GROUND(255, 224, 128);

int PixelsOf(QWidget *widget, QColor colour)
{
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// The first drawing of a message box, slow as on a loaded machine: while it lasts the user types a
// key, which the window system delivers once the drawing is done.
class SlowFirstDrawing : public QObject
{
public:
    SlowFirstDrawing(int key, int ms) : key(key), ms(ms)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (!drawn && box && event->type() == QEvent::Paint) {
            drawn = true;
            QWidget *focus = box->focusWidget() ? box->focusWidget() : box;
            QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, key, {}));
            QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, key, {}));
            QThread::msleep(ms);
        }
        return false;
    }

private:
    int key;
    int ms;
    bool drawn = false;
};

} // namespace

class TestWindowTyping : public QObject, WindowHarness
{
    Q_OBJECT

    void Finish() { Click(Ui().finishButton); }

private slots:
    void initTestCase() { SetUpTestCase(); }
    void init() { SetUp(); }
    void cleanup() { TearDown(); }

    // The most common edit: End and more words. The padding is not in the field, so they follow
    // the text and are stored; a file the program wrote is written back as it was.
    void appendingToLoadedField()
    {
        QVERIFY(WriteBytes(Archive(), A + B));
        Open();
        QCOMPARE(Ui().dateBox->text(), "01/01/2027");
        QCOMPARE(Ui().descriptionBox->text(), "Bollo auto Panda");
        QCOMPARE(Ui().noticeBox->text(), "-5");
        QCOMPARE(Ui().renewalBox->text(), "1 anno");
        QTest::mouseClick(Ui().descriptionBox, Qt::LeftButton);
        QTest::keyClick(Ui().descriptionBox, Qt::Key_End);
        QTest::keyClicks(Ui().descriptionBox, " e moto");
        boxes->PressKey(Qt::Key_Return);
        Finish();
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(ReadBytes(Archive()),
                 ArchiveLine("01/01/2027", "Bollo auto Panda e moto", "-5", "1 anno") + B);
    }

    // Past its width, a field's text shows the part that would be cut, and says so to a screen
    // reader; at the width or below it says nothing.
    void textPastWidthShown_data()
    {
        QTest::addColumn<Column>("field");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("hint"); // the field's own description, kept after the warning
        QTest::newRow("Data") << Column::Dates << 10 << QString();
        QTest::newRow("Descrizione") << Column::Descriptions << 35 << QString();
        QTest::newRow("Preavviso in gg.")
            << Column::Notices << 3
            << "es. -5 (preavviso 5 gg) 0 (stesso giorno) +1(il giorno dopo)";
        QTest::newRow("Rinnovo di")
            << Column::Renewals << 12 << "es. 5 anni, 1 anno, 6 mesi, 4 settimane, 15 giorni, ecc.";
    }
    void textPastWidthShown()
    {
        QFETCH(Column, field);
        QFETCH(int, width);
        QFETCH(QString, hint);
        QVERIFY(WriteBytes(Archive(), A));
        Open();
        QLineEdit *box = Field(field);
        const auto description = [box] {
            return QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description);
        };
        QTest::mouseClick(box, Qt::LeftButton);
        Type(box, QString(width, 'w'));
        QCOMPARE(description(), hint);
        QCOMPARE(box->toolTip(), QString());
        QCOMPARE(PixelsOf(box, PAST_GROUND), 0);
        QTest::keyClicks(box, "k");
        QVERIFY2(description().contains(QString("conserva %1 caratteri").arg(width)),
                 qPrintable(description()));
        QVERIFY2(description().contains("l'ultimo carattere"), qPrintable(description()));
        QVERIFY2(box->toolTip().contains("l'ultimo carattere"), qPrintable(box->toolTip()));
        QCOMPARE(description(), hint.isEmpty() ? box->toolTip() : box->toolTip() + ' ' + hint);
        QVERIFY(PixelsOf(box, PAST_GROUND) > 20);
        QTest::keyClicks(box, "kk");
        QVERIFY2(description().contains("gli ultimi 3"), qPrintable(description()));
        QCOMPARE(box->maxLength(), std::numeric_limits<int>::max()); // no box limits its text
        QCOMPARE(box->text().size(), width + 3);
        for (int n = 0; n < 3; ++n)
            QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(description(), hint);
        QCOMPARE(PixelsOf(box, PAST_GROUND), 0);
    }

    // A field loaded at its full width, and one whose line is padded past the archive's width, are
    // not marked: the spaces at their end are padding, which storing writes anyway. A space typed
    // after a full field is no cut either.
    void paddingIsNotPastWidth()
    {
        const QByteArray full = "Assicurazione casa, rata semestrale"; // 35 characters
        const QByteArray padded = QByteArray("01/01/2027") + full + "-5 " + "1 anno" +
                                  QByteArray(24, ' ') + "\r\n"; // a renewal of 30 characters
        QVERIFY(WriteBytes(Archive(), padded + padded));
        Open();
        QCOMPARE(Ui().descriptionBox->text(), full);
        for (QLineEdit *field : Ui().Fields()) {
            QCOMPARE(field->toolTip(), QString());
            QCOMPARE(PixelsOf(field, PAST_GROUND), 0);
        }
        QTest::mouseClick(Ui().descriptionBox, Qt::LeftButton);
        QTest::keyClick(Ui().descriptionBox, Qt::Key_End);
        QTest::keyClicks(Ui().descriptionBox, "  ");
        QCOMPARE(Ui().descriptionBox->toolTip(), QString());
        QCOMPARE(PixelsOf(Ui().descriptionBox, PAST_GROUND), 0);
        boxes->PressKey(Qt::Key_Return); // the one question: store?
        Finish();
        QCOMPARE(EndStatus(), 0);
        const QByteArray stored = ArchiveLine("01/01/2027", full, "-5", "1 anno");
        QCOMPARE(ReadBytes(Archive()), stored + stored);
    }

    // Characters the code page lacks are marked as they arrive, typed, pasted or composed: on a
    // yellow ground, and named in the tooltip and the description. Gone, they leave no mark.
    void unstorableMarked_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("delay"); // ms a key, when typed
        QTest::addColumn<Column>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("said");
        const QString one = "Carattere che l'archivio non ha: %1, sarà memorizzato come \"?\".";
        const QString many = "Caratteri che l'archivio non ha: %1, saranno memorizzati come \"?\".";
        const QString notice = " es. -5 (preavviso 5 gg) 0 (stesso giorno) +1(il giorno dopo)";
        QTest::newRow("Polish, typed at 20 ms")
            << "typed" << 20 << Column::Descriptions << QString::fromUtf8("Łódź")
            << many.arg(QString::fromUtf8("Ł ź"));
        QTest::newRow("Greek, typed at 60 ms")
            << "typed" << 60 << Column::Descriptions << QString::fromUtf8("Αθήνα")
            << many.arg(QString::fromUtf8("Α θ ή ν α"));
        QTest::newRow("Hungarian, typed at 150 ms into the notice")
            << "typed" << 150 << Column::Notices << QString::fromUtf8("ő") + "5"
            << one.arg(QString::fromUtf8("ő")) + notice;
        QTest::newRow("Polish, pasted")
            << "paste" << 0 << Column::Descriptions << QString::fromUtf8("Łódź, Łęczyca")
            << many.arg(QString::fromUtf8("Ł ź ę"));
        QTest::newRow("emoji, pasted")
            << "paste" << 0 << Column::Dates << QString::fromUtf8("🎂 1/1") << one.arg("🎂");
        QTest::newRow("Chinese, from an input method")
            << "input method" << 0 << Column::Renewals << QString::fromUtf8("北京北")
            << many.arg(QString::fromUtf8("北 京")) + " " +
                   "es. 5 anni, 1 anno, 6 mesi, 4 settimane, 15 giorni, ecc.";
    }
    void unstorableMarked()
    {
        QFETCH(QString, how);
        QFETCH(int, delay);
        QFETCH(Column, field);
        QFETCH(QString, text);
        QFETCH(QString, said);
        QVERIFY(WriteBytes(Archive(), A));
        Open();
        QLineEdit *box = Field(field);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        if (how == "typed") {
            TypeKeys(box, text, delay);
        } else if (how == "paste") {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            QInputMethodEvent compose(text, {});
            QCoreApplication::sendEvent(box, &compose);
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(box, &commit);
        }
        QCOMPARE(box->text(), text);
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description), said);
        QCOMPARE(box->toolTip(), said.left(said.indexOf(u'.') + 1));
        QTRY_VERIFY(PixelsOf(box, UNSTORABLE_GROUND) > 20);
        QCOMPARE(PixelsOf(box, PAST_GROUND), 0);
        Type(box, "ok");
        QCOMPARE(box->toolTip(), QString());
        QCOMPARE(PixelsOf(box, UNSTORABLE_GROUND), 0);
    }

    // At "Fine" and Yes, texts with characters the code page lacks are named with what they would
    // become; No, the default, shows the first of them with its first such character selected, to
    // be typed over; Yes stores them with "?".
    void unstorableAskedAtFine()
    {
        QVERIFY(WriteBytes(Archive(), A + B));
        Open();
        Click(Ui().nextButton);
        QTest::mouseClick(Ui().descriptionBox, Qt::LeftButton);
        QTest::keyClick(Ui().descriptionBox, Qt::Key_End);
        TypeKeys(Ui().descriptionBox, QString::fromUtf8(" a Łódź"), 60);
        Click(Ui().previousButton);      // the window must show record 2 again
        boxes->PressKey(Qt::Key_Return); // store? yes
        boxes->PressKey(Qt::Key_Return); // with "?"? no, the default
        Finish();
        QTRY_COMPARE(boxes->Pending(), 0);
        QCOMPARE(boxes->seen.size(), 2);
        const MessageBoxes::Seen &asked = boxes->seen[1];
        QCOMPARE(asked.title, "Caratteri non memorizzabili");
        QCOMPARE(asked.text,
                 QString::fromUtf8("Questi testi hanno caratteri che l'archivio non può "
                                   "conservare e che verrebbero memorizzati come "
                                   "\"?\":\n"
                                   "    record 2, Descrizione: \"Revisione caldaia a "
                                   "Łódź\" diventerebbe \"Revisione caldaia a ?ód?\""
                                   "\n\nNo (la scelta predefinita) torna alla finestra "
                                   "per correggerli.\n\nLi memorizzo con i \"?\" ? "));
        QCOMPARE(asked.defaultButton, QMessageBox::No);
        QCOMPARE(EndStatus(), -1);
        QCOMPARE(ReadBytes(Archive()), A + B);
        QCOMPARE(Ui().positionBox->text(), " 2/ 2");
        QCOMPARE(window->focusWidget(), Ui().descriptionBox);
        QCOMPARE(Ui().descriptionBox->selectedText(), QString::fromUtf8("Ł"));

        QTest::keyClicks(Ui().descriptionBox, "L", {}, 60);
        boxes->PressKey(Qt::Key_Return);
        boxes->Click(QMessageBox::Yes); // the "ź" is left
        Finish();
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(boxes->seen[3].title, "Caratteri non memorizzabili");
        QCOMPARE(ReadBytes(Archive()), A + ArchiveLine("15/03/2027",
                                                       "Revisione caldaia a L\xf3"
                                                       "d?",
                                                       "0", "2 anni"));
    }

    // At "Fine" and Yes, texts that storing would cut are named; No, the default, keeps the window
    // open on the first of them, to shorten it; Yes stores them cut.
    void textsToCutAskedAtFine()
    {
        QVERIFY(WriteBytes(Archive(), A + B));
        Open();
        Click(Ui().nextButton);
        const QString forty = "Revisione caldaia e scaldabagno in casa"; // 39 characters
        QTest::mouseClick(Ui().descriptionBox, Qt::LeftButton);
        Type(Ui().descriptionBox, forty + "!");
        Type(Ui().noticeBox, "-10");
        Click(Ui().previousButton); // back to record 1, so that the window must show record 2 again
        boxes->PressKey(Qt::Key_Return); // store? yes
        boxes->PressKey(Qt::Key_Return); // cut? no, the default
        Finish();
        QTRY_COMPARE(boxes->Pending(), 0);
        QCOMPARE(boxes->seen.size(), 2);
        const MessageBoxes::Seen &asked = boxes->seen[1];
        QCOMPARE(asked.title, "Testi troppo lunghi");
        QVERIFY2(asked.text.contains("record 2, Descrizione: 40 caratteri, se ne conservano 35"),
                 qPrintable(asked.text));
        QVERIFY2(!asked.text.contains("Preavviso"), qPrintable(asked.text)); // -10 fits in 3
        QCOMPARE(asked.defaultButton, QMessageBox::No);
        QCOMPARE(EndStatus(), -1);
        QCOMPARE(ReadBytes(Archive()), A + B);
        QCOMPARE(Ui().positionBox->text(), " 2/ 2");
        QCOMPARE(window->focusWidget(), Ui().descriptionBox);
        QCOMPARE(Ui().descriptionBox->cursorPosition(), 40);

        boxes->PressKey(Qt::Key_Return);
        boxes->Click(QMessageBox::Yes);
        Finish();
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(
            ReadBytes(Archive()),
            A + ArchiveLine("15/03/2027", "Revisione caldaia e scaldabagno in ", "-10", "2 anni"));
    }

    // What comes into a field is stored as the code page's characters: composed, a tab as a space,
    // no control characters. What was loaded keeps its bytes.
    void incomingTextStored_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("description");
        for (const char *how : {"paste", "input method", "drop"}) {
            const auto row = [how](const char *name) {
                return &QTest::newRow(qPrintable(QString("%1, %2").arg(how, name)));
            };
            *row("decomposed accent") << how << QString::fromUtf8("Caffe\u0300 e te\u0300")
                                      << QByteArray("Caff\xe8 e t\xe8");
            *row("tab") << how << "Bollo\tauto" << QByteArray("Bollo auto");
            // Unseen format characters the code page lacks, outside the basic plane too; the soft
            // hyphen, which it has, stays.
            *row("format characters")
                << how
                << QString::fromUtf8(
                       "a\u200Bb\u200Ec\u200Fd\uFEFFe\u2060f\u00ADg\U000E0001h\u200Di")
                << QByteArray("abcdef\xadghi");
            *row("C0, DEL and C1") << how
                                   << QString::fromUtf8("a\x01"
                                                        "b\x1b[c\x7f"
                                                        "d\u009d"
                                                        "e")
                                          .insert(1, QChar(0))
                                   << QByteArray("ab[cde");
        }
        QTest::newRow("input method, accent alone after a letter")
            << "accent after" << QString::fromUtf8("\u0300") << QByteArray("Bollo auto Pand\xe0");
    }
    void incomingTextStored()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QByteArray, description);
        QVERIFY(WriteBytes(Archive(), A));
        Open();
        QLineEdit *box = Ui().descriptionBox;
        QTest::mouseClick(box, Qt::LeftButton);
        if (how != "accent after") {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Delete);
        } else {
            QTest::keyClick(box, Qt::Key_End);
        }
        if (how == "paste") {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else if (how == "drop") {
            Drop(box, text);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(box, &commit);
        }
        QTest::keyClicks(box, "!");
        boxes->PressKey(Qt::Key_Return);
        Finish();
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(ReadBytes(Archive()), QByteArray("01/01/2027") +
                                           (description + "!").leftJustified(35) +
                                           "-5 1 anno      \r\n");
    }

    // A field loaded with control characters keeps them when more is typed into it.
    void loadedControlsKept()
    {
        const QByteArray held = QByteArray("01/01/2027") + QByteArray("a\0b\x1b\t", 5) +
                                QByteArray(30, ' ') + "-5 1 anno      \r\n";
        const QByteArray typed = QByteArray("01/01/2027") + QByteArray("a\0b\x1b\tok", 7) +
                                 QByteArray(28, ' ') + "-5 1 anno      \r\n";
        QVERIFY(WriteBytes(Archive(), held));
        Open();
        QCOMPARE(Ui().descriptionBox->text(), QString::fromLatin1("a\0b\x1b\t", 5));
        QTest::mouseClick(Ui().descriptionBox, Qt::LeftButton);
        QTest::keyClick(Ui().descriptionBox, Qt::Key_End);
        QTest::keyClicks(Ui().descriptionBox, "ok");
        boxes->PressKey(Qt::Key_Return);
        Finish();
        QCOMPARE(ReadBytes(Archive()), typed);
    }

    // Pasted over lines in the middle of a field, the text is joined with spaces and what is typed
    // next goes right after it.
    void multiLinePasteInTheMiddle_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("LF") << "a\nb\nc"
                            << "Bollo a b cXauto Panda";
        QTest::newRow("CR LF") << "a\r\nb\r\nc"
                               << "Bollo a b cXauto Panda";
        QTest::newRow("CR LF and a tab") << "a\r\n\tb\r\nc"
                                         << "Bollo a  b cXauto Panda";
        // Ends and begins with letters unlike those around it, so the caret is past all of it.
        QTest::newRow("CR LF, shorter once joined") << "x\r\ny\r\nz"
                                                    << "Bollo x y zXauto Panda";
        QTest::newRow("an escape left out") << "x\x1b[1my\r\nz"
                                            << "Bollo x[1my zXauto Panda";
    }
    void multiLinePasteInTheMiddle()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        QVERIFY(WriteBytes(Archive(), A));
        Open();
        QTest::mouseClick(Ui().descriptionBox, Qt::LeftButton);
        QTest::keyClick(Ui().descriptionBox, Qt::Key_Home);
        for (int n = 0; n < 6; ++n)
            QTest::keyClick(Ui().descriptionBox, Qt::Key_Right);
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(Ui().descriptionBox, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClicks(Ui().descriptionBox, "X");
        QCOMPARE(Ui().descriptionBox->text(), expected);
        QCOMPARE(QText(window->records().Field(Column::Descriptions, 1)), expected);
    }

    // A paste that the field cleans is one step of its undo, as any paste: Ctrl+Z brings back the
    // text it replaced, Ctrl+Shift+Z and Ctrl+Y bring the paste back, and the menu's undo is there.
    void cleanedPasteUndone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("undone");
        const QString loaded = "Bollo auto Panda";
        QTest::newRow("Ctrl+V, line breaks") << "Ctrl+V"
                                             << "Revisione\r\ncaldaia"
                                             << "Revisione caldaia" << loaded;
        QTest::newRow("Shift+Insert, a tab") << "Shift+Insert"
                                             << "Revisione\tcaldaia"
                                             << "Revisione caldaia" << loaded;
        QTest::newRow("the menu's Incolla, a decomposed accent")
            << "menu" << QString::fromUtf8("Caffe\u0300") << QString::fromUtf8("Caffè") << loaded;
        QTest::newRow("drop into a new record, line breaks") << "drop"
                                                             << "Revisione\ncaldaia"
                                                             << "Revisione caldaia" << QString();
        QTest::newRow("input method, a decomposed accent")
            << "input method" << QString::fromUtf8("Caffe\u0300") << QString::fromUtf8("Caffè")
            << loaded;
        QTest::newRow("input method, an accent after a letter")
            << "accent after" << QString::fromUtf8("\u0300")
            << QString::fromUtf8("Bollo auto Pandà") << loaded;
    }
    void cleanedPasteUndone()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, undone);
        QVERIFY(WriteBytes(Archive(), A));
        Open();
        QLineEdit *box = Ui().descriptionBox;
        if (how == "drop")
            Click(Ui().addButton); // an empty field with nothing to undo before the drop
        QTest::mouseClick(box, Qt::LeftButton);
        if (how == "accent after")
            QTest::keyClick(box, Qt::Key_End);
        else if (how != "drop")
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(text);
        if (how == "Ctrl+V") {
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else if (how == "Shift+Insert") {
            QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (how == "menu") {
            QTest::keyClick(box, Qt::Key_F10, Qt::ShiftModifier);
            QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            for (QAction *action : menu->actions())
                if (action->text().startsWith("&Incolla"))
                    action->trigger();
            menu->close();
        } else if (how == "drop") {
            QVERIFY(Drop(box, text));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(box, &commit);
        }
        QCOMPARE(box->text(), shown);
        QVERIFY(box->isUndoAvailable()); // the menu's undo is not grey
        const auto stored = [this] {
            return QText(
                window->records().Field(Column::Descriptions, window->records().Current()));
        };
        const std::pair<QKeyCombination, QString> steps[] = {
            {Qt::ControlModifier | Qt::Key_Z, undone},
            {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z, shown},
            {Qt::ControlModifier | Qt::Key_Z, undone},
            {Qt::ControlModifier | Qt::Key_Y, shown},
        };
        for (const auto &[keys, expected] : steps) {
            QTest::keyClick(box, keys.key(), keys.keyboardModifiers());
            QCOMPARE(box->text(), expected);
            QCOMPARE(stored(), expected);
        }
    }

    // The field's context menu opens by Shift+F10 too, and its undo says what it
    // undoes: the window's "Annulla" deletes the record.
    void fieldMenu_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"Shift+F10", "right click"})
            QTest::newRow(how) << how;
    }
    void fieldMenu()
    {
        QFETCH(QString, how);
        QVERIFY(WriteBytes(Archive(), A));
        Open();
        QLineEdit *box = Ui().descriptionBox;
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, " moto", Qt::NoModifier, 20);
        if (how == "Shift+F10") {
            QTest::keyClick(box, Qt::Key_F10, Qt::ShiftModifier);
        } else {
            const QPoint at = box->rect().center();
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
            QCoreApplication::sendEvent(box, &click);
        }
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QStringList items;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                items << action->text().section('\t', 0, 0);
        QCOMPARE(items,
                 QStringList({"Ann&ulla l'ultima modifica al testo", "&Rifai la modifica annullata",
                              "&Taglia", "&Copia", "&Incolla", "Elimina", "Seleziona tutto"}));
        QVERIFY(menu->actions().first()->isEnabled());
        menu->actions().first()->trigger(); // undo
        menu->close();
        QCOMPARE(box->text(), "Bollo auto Panda");
    }

    // After "+" and "-" every field shows its text from its start, the caret before it.
    void caretAtStartAfterBrowsing_data()
    {
        QTest::addColumn<Button>("command");
        QTest::addColumn<Button>("back");
        QTest::newRow("+") << &WindowControls::nextButton << &WindowControls::previousButton;
        QTest::newRow("-") << &WindowControls::previousButton << &WindowControls::nextButton;
    }
    void caretAtStartAfterBrowsing()
    {
        QFETCH(Button, command);
        QFETCH(Button, back);
        QVERIFY(WriteBytes(Archive(), A + B));
        Open();
        if (command == &WindowControls::previousButton)
            Click(Ui().nextButton);
        for (QLineEdit *field : Ui().Fields()) {
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClicks(field, QString(40, 'z'));
        }
        Click(command);
        Click(back); // and back to the record typed into
        for (QLineEdit *field : Ui().Fields()) {
            QCOMPARE(field->cursorPosition(), 0);
            QVERIFY(field->text().endsWith(QString(40, 'z')));
            // Shown from its start: the first character is where a click at the left edge lands.
            QCOMPARE(field->cursorPositionAt(QPoint(field->width() / 8, field->height() / 2)) < 3,
                     true);
        }
    }

    // After "Aggiungi" the typing goes to the new record's Data, whichever field had the focus.
    void appendFocusesData_data()
    {
        QTest::addColumn<Column>("focused");
        QTest::addColumn<bool>("byKey");
        const std::pair<const char *, Column> fields[] = {{"Data", Column::Dates},
                                                          {"Descrizione", Column::Descriptions},
                                                          {"Preavviso", Column::Notices},
                                                          {"Rinnovo", Column::Renewals}};
        for (const auto &[name, column] : fields) {
            QTest::newRow(qPrintable(QString("%1, Alt+A").arg(name))) << column << true;
            QTest::newRow(qPrintable(QString("%1, click").arg(name))) << column << false;
        }
    }
    void appendFocusesData()
    {
        QFETCH(Column, focused);
        QFETCH(bool, byKey);
        QVERIFY(WriteBytes(Archive(), A));
        Open();
        QTest::mouseClick(Field(focused), Qt::LeftButton);
        if (byKey)
            QTest::keyClick(Field(focused), Qt::Key_A, Qt::AltModifier);
        else
            Click(Ui().addButton);
        QTRY_COMPARE(Ui().positionBox->text(), " 2/ 2");
        QTest::keyClicks(QApplication::focusWidget(), "01/12/2027");
        QCOMPARE(QText(window->records().Field(Column::Dates, 2)), "01/12/2027");
        QCOMPARE(QText(window->records().Field(Column::Descriptions, 2)), QString());
    }

    // An access key acts at once, in the window and in its boxes: the keys typed right after it, at
    // a typist's speed or faster, meet what it made.
    void accessKeyActsAtOnce_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("msPerKey");
        for (const char *keys : {"Alt+A, a date", "Alt+N on +, Return", "Alt+F, a letter",
                                 "N in the question, Return", "Alt+C in the box, Return"})
            for (const int ms : {20, 60, 150})
                QTest::newRow(qPrintable(QString("%1, %2 ms a key").arg(keys).arg(ms)))
                    << keys << ms;
    }
    void accessKeyActsAtOnce()
    {
        QFETCH(QString, keys);
        QFETCH(int, msPerKey);
        const auto returnAfter = [this, msPerKey] { TypeAhead("\r", msPerKey); };
        if (keys == "Alt+C in the box, Return") {
            boxes->Answer([&](QMessageBox *box) {
                QTest::keyClick(box->focusWidget(), Qt::Key_C, Qt::AltModifier);
                returnAfter();
            });
            Open();
            QTRY_COMPARE(Ui().positionBox->text(), " 1/ 1"); // the Return reached "Aggiungi"
            QCOMPARE(EndStatus(), -1);
            QCOMPARE(ReadBytes(Archive()), QByteArray());
            return;
        }
        QVERIFY(WriteBytes(Archive(), A + B + C + D));
        Open();
        if (keys == "Alt+A, a date") {
            QTest::mouseClick(Ui().renewalBox, Qt::LeftButton);
            QTest::keyClick(Ui().renewalBox, Qt::Key_End);
            QTest::keyClick(KeyboardFocus(), Qt::Key_A, Qt::AltModifier);
            TypeAhead("01/12/2027", msPerKey);
            QTRY_COMPARE(Ui().dateBox->text().size(), 10);
            QCOMPARE(Ui().positionBox->text(), " 5/ 5");
            QCOMPARE(QText(window->records().Field(Column::Renewals, 1)), "1 anno");
            QCOMPARE(QText(window->records().Field(Column::Dates, 5)), "01/12/2027");
        } else if (keys == "Alt+N on +, Return") {
            Click(Ui().nextButton);
            Click(Ui().nextButton); // record 3, the focus on "+"
            boxes->PressKey(Qt::Key_Return);
            returnAfter();
            QTest::keyClick(Ui().nextButton, Qt::Key_N, Qt::AltModifier);
            QTRY_COMPARE(boxes->Pending(), 0);
            QCOMPARE(Ui().positionBox->text(), " 3/ 3");
            QCOMPARE(Ui().descriptionBox->text(), "Tassa rifiuti"); // record 3 went, not 4
        } else if (keys == "Alt+F, a letter") {
            QTest::mouseClick(Ui().descriptionBox, Qt::LeftButton);
            QTest::keyClick(Ui().descriptionBox, Qt::Key_End);
            boxes->PressKey(Qt::Key_Return);
            TypeAhead("x", msPerKey);
            QTest::keyClick(Ui().descriptionBox, Qt::Key_F, Qt::AltModifier);
            QTRY_COMPARE(EndStatus(), 0);
            QCOMPARE(ReadBytes(Archive()), A + B + C + D);
        } else {
            QTest::mouseClick(Ui().dateBox, Qt::LeftButton);
            boxes->Answer([&](QMessageBox *box) {
                QTest::keyClick(box->focusWidget(), Qt::Key_N);
                returnAfter();
            });
            QTest::keyClick(Ui().dateBox, Qt::Key_N, Qt::AltModifier);
            QTRY_COMPARE(boxes->Pending(), 0);
            QTest::qWait(200);
            QCOMPARE(boxes->seen.size(), 1);
            QCOMPARE(window->records().Count(), 4); // No kept the record
        }
    }

    // Keys and clicks that reach a box before it has been on the screen for half a second answer
    // nothing: typed on from the window, a moment later, or already held down. The box waits for
    // its answer.
    void typeaheadAnswersNothing_data()
    {
        QTest::addColumn<Button>("command");
        QTest::addColumn<QString>("ahead");
        QTest::addColumn<int>("after"); // ms after the box is on the screen
        QTest::addColumn<QString>("title");
        const char *aheads[] = {"N",        "S",         "Return", "Space",      "Alt+N",
                                "click No", "click Yes", "N held", "Return held"};
        for (const char *ahead : aheads) {
            QTest::newRow(qPrintable(QString("Fine, %1").arg(ahead)))
                << &WindowControls::finishButton << ahead << 0 << "Termina il programma";
            QTest::newRow(qPrintable(QString("Annulla, %1").arg(ahead)))
                << &WindowControls::deleteButton << ahead << 0 << "Annullo il Scadiario";
        }
        // Well inside the half second, where a guard of a tenth would have let them through.
        const std::tuple<Button, const char *, int, const char *> later[] = {
            {&WindowControls::finishButton, "N", 300, "Termina il programma"},
            {&WindowControls::deleteButton, "Return", 350, "Annullo il Scadiario"},
            {&WindowControls::finishButton, "click No", 400, "Termina il programma"},
            {&WindowControls::deleteButton, "Space", 450, "Annullo il Scadiario"},
        };
        for (const auto &[command, ahead, after, title] : later)
            QTest::newRow(qPrintable(
                QString("%1, %2 after %3 ms")
                    .arg(command == &WindowControls::finishButton ? "Fine" : "Annulla", ahead)
                    .arg(after)))
                << command << ahead << after << title;
        // "Annulla" on an empty archive: nothing to delete, an information box.
        QTest::newRow("nothing to delete, Return") << Button() << "Return" << 0 << "Scadiario";
    }
    void typeaheadAnswersNothing()
    {
        QFETCH(Button, command);
        QFETCH(QString, ahead);
        QFETCH(int, after);
        QFETCH(QString, title);
        QVERIFY(WriteBytes(Archive(), !command ? QByteArray() : A + B));
        Open();
        bool stayed = false;
        boxes->Early([&](QMessageBox *box) {
            if (after > 0) {
                // Offscreen, a box is on the screen once its window is exposed, as on a display.
                QTRY_VERIFY(box->windowHandle() && box->windowHandle()->isExposed());
                QTest::qWait(after);
            }
            QWidget *focus = box->focusWidget();
            if (ahead == "Alt+N") {
                QTest::keyClick(focus, Qt::Key_N, Qt::AltModifier);
            } else if (ahead.startsWith("click")) {
                // Through the window, as the window system delivers a click.
                QAbstractButton *button =
                    box->button(ahead.endsWith("No") ? QMessageBox::No : QMessageBox::Yes);
                QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {},
                                  button->mapTo(box, button->rect().center()));
            } else if (ahead.endsWith(" held")) {
                // let go only after the box has settled
                QTest::keyPress(focus, ahead == "N held" ? Qt::Key_N : Qt::Key_Return);
            } else {
                const std::map<QString, Qt::Key> keys{{"N", Qt::Key_N},
                                                      {"S", Qt::Key_S},
                                                      {"Return", Qt::Key_Return},
                                                      {"Space", Qt::Key_Space}};
                QTest::keyClick(focus, keys.at(ahead));
            }
            QTest::qWait(50);
            stayed = box->isVisible();
        });
        // The deliberate answer: Yes for the questions (the record deleted, the archive stored).
        boxes->Answer([&](QMessageBox *box) {
            QWidget *focus = box->focusWidget();
            if (ahead.endsWith(" held")) {
                const bool n = ahead == "N held";
                const Qt::Key key = n ? Qt::Key_N : Qt::Key_Return;
                QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, n ? "n" : "\r", true);
                QApplication::sendEvent(focus, &repeat);
                QTest::qWait(50);
                QVERIFY(box->isVisible()); // still the key held from before
                QTest::keyRelease(focus, key);
                QTest::qWait(600); // a pause after letting it go
            }
            QTest::keyClick(focus, Qt::Key_Return);
        });
        Click(command ? command : &WindowControls::deleteButton);
        QTRY_COMPARE(boxes->Pending(), 0);
        QVERIFY(stayed);
        QCOMPARE(boxes->seen.size(), 1);
        QCOMPARE(boxes->seen[0].title, title);
        if (command == &WindowControls::finishButton) {
            QTRY_COMPARE(EndStatus(), 0);
            QCOMPARE(ReadBytes(Archive()), A + B);
        } else if (command == &WindowControls::deleteButton) {
            QCOMPARE(Ui().positionBox->text(), " 1/ 1");
            QCOMPARE(Ui().descriptionBox->text(), "Revisione caldaia");
        }
    }

    // A box that takes longer than the half second to be drawn the first time: the Return typed
    // while it was being drawn, delivered after it, comes before the box has been there to be seen
    // for half a second, and deletes nothing. The user's answer after a pause, No, is taken.
    void slowlyDrawnBoxAnswersNothing()
    {
        QVERIFY(WriteBytes(Archive(), A + B));
        Open();
        const SlowFirstDrawing slow(Qt::Key_Return, 700);
        boxes->PressKey(Qt::Key_N);
        Click(&WindowControls::deleteButton);
        QTRY_COMPARE(boxes->Pending(), 0);
        QCOMPARE(boxes->seen.size(), 1);
        QCOMPARE(Ui().positionBox->text(), " 1/ 2");
        QCOMPARE(Ui().descriptionBox->text(), "Bollo auto Panda");
    }

    // Typing on past "Rinnovo di" at a typist's speed and faster: Tab to "Fine", Return, and the
    // keys meant for the next record (Tab to No, Space, the N of "Rinnovo") run on past the half
    // second. The question takes none of them; after a pause, Return answers Yes and every edit is
    // stored.
    void streamOfTypingAnswersNothing_data()
    {
        QTest::addColumn<int>("msPerKey");
        for (const int ms : {20, 60, 150})
            QTest::newRow(qPrintable(QString("%1 ms a key").arg(ms))) << ms;
    }
    void streamOfTypingAnswersNothing()
    {
        QFETCH(int, msPerKey);
        // Typed on until well past the half second, whatever the speed.
        const QString stream = "01/12/2027\t Rinnovo patente\t\t ";
        QString typed;
        while (typed.size() * msPerKey < 1200)
            typed += stream;
        // A stream is one only where the machine delivered it as one: a pause of the machine's
        // between two keys is a typist's pause, after which a key answers. Such a run is made
        // again, up to three times.
        for (int run = 1;; ++run) {
            QVERIFY(WriteBytes(Archive(), A));
            Open();
            QTest::mouseClick(Ui().renewalBox, Qt::LeftButton);
            Type(Ui().renewalBox, "2 anni");
            QTest::keyClick(Ui().renewalBox, Qt::Key_Tab); // to "Fine"
            boxes->PressKey(Qt::Key_Return);
            TypeAhead(typed, msPerKey);
            QTest::keyClick(Ui().finishButton, Qt::Key_Return);
            QTRY_COMPARE(EndStatus(), 0);
            if (LongestPauseInTypeAhead() < 480 || run == 3) // the half second, less a margin
                break;
            qWarning("the machine held the keys back %lld ms: run again",
                     LongestPauseInTypeAhead());
            StartAgain();
        }
        QCOMPARE(boxes->seen.size(), 1);
        QCOMPARE(ReadBytes(Archive()),
                 ArchiveLine("01/01/2027", "Bollo auto Panda", "-5", "2 anni"));
    }
};

QTEST_MAIN(TestWindowTyping)
#include "tst_window_typing.moc"
