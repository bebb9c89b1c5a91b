// Getting around the records without "+" and "-": Page Down and Page Up, Ctrl+Home and Ctrl+End
// from any field, and the number of a record typed into "Record :", which is never stored.
#include "ArchiveFile.h"
#include "Fixtures.h"
#include "WindowHarness.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace {

// Record n of the test archive: its date is day n of January 2027.
QByteArray Line(int n)
{
    // The day is padded to two digits with a zero, so Line(7) holds "07/01/2027" and "Scadenza 7".
    // The date is a real one only for n from 1 to 31; the tests here go up to 12.
    return ArchiveLine(QString("%1/01/2027").arg(n, 2, 10, QChar('0')).toLatin1(),
                       "Scadenza " + QByteArray::number(n), "-5", "1 anno");
}

// The archive's bytes for records 1 to count, in order, so that a record's position can be read
// from its date and its description. With count 0 the result is empty, which is how the tests make
// an archive without records.
QByteArray Records(int count)
{
    QByteArray out;
    for (int n = 1; n <= count; ++n)
        out += Line(n);
    return out;
}

// A key with the modifiers held down with it, so that a whole sequence of presses can be kept in a
// table and sent in a loop.
struct Press
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

} // namespace

// QObject has to be the first base, as moc requires. Qt Test runs the private slots as tests, so
// the helpers stay above them as plain methods; a slot ending in "_data" gives the rows for the
// test of the same name.
class TestWindowBrowsing : public QObject, WindowHarness
{
    Q_OBJECT

    QWidget *Control(const QString &name) { return window->findChild<QWidget *>(name); }

    // "Record :" clicked into, its text selected, and this typed at delay ms a key.
    void AskInRecord(const QString &typed, int delay = -1)
    {
        // The click gives the box the focus, and Ctrl+A then makes the first key typed replace the
        // position shown. With an empty text nothing is replaced: Return is pressed on the
        // position still in the box.
        QTest::mouseClick(Ui().positionBox, Qt::LeftButton);
        QTest::keyClick(Ui().positionBox, Qt::Key_A, Qt::ControlModifier, delay);
        for (const QChar c : typed) {
            // The overload of keyClick for a char holds one byte: U+0667 would be cut to 0x67 and
            // arrive as "g". Past ASCII the character therefore goes as the text of a key event,
            // with no key code of its own.
            if (c.unicode() < 0x80)
                QTest::keyClick(Ui().positionBox, char(c.unicode()), Qt::NoModifier, delay);
            else // a key of another keyboard layout
                QTest::sendKeyEvent(QTest::Click, Ui().positionBox, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier, delay);
        }
        QTest::keyClick(Ui().positionBox, Qt::Key_Return, Qt::NoModifier, delay);
    }

private slots:
    void initTestCase() { SetUpTestCase(); }
    // Qt Test calls this before each row of each test and cleanup() after it, also when the row
    // fails, so no row relies on the window or the archive left by another.
    void init() { SetUp(); }
    void cleanup() { TearDown(); }

    // The same keys, from each field and a button, at a typist's speeds: each shows its record at
    // once, and what is typed next goes into the record now on show.
    void keysGetAround_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("delay");
        // Empty for "Record :" and the button, where there is no field of a record to edit and the
        // test ends before the typing.
        QTest::addColumn<QString>("edited"); // record 11's field after "!", where it is one
        QTest::newRow("Data, 60 ms") << "Text1" << 60 << "!11/01/2027";
        QTest::newRow("Descrizione, 20 ms") << "Text2" << 20 << "!Scadenza 11";
        QTest::newRow("Descrizione, 60 ms") << "Text2" << 60 << "!Scadenza 11";
        QTest::newRow("Descrizione, 150 ms") << "Text2" << 150 << "!Scadenza 11";
        QTest::newRow("Preavviso in gg., 60 ms") << "Text3" << 60 << "!-5";
        QTest::newRow("Rinnovo di, 60 ms") << "Text4" << 60 << "!1 anno";
        QTest::newRow("Record, 60 ms") << "Text5" << 60 << QString();
        QTest::newRow("the button +, 20 ms") << "Command2" << 20 << QString();
    }
    void keysGetAround()
    {
        QFETCH(QString, focused);
        QFETCH(int, delay);
        QFETCH(QString, edited);
        QVERIFY(WriteBytes(Archive(), Records(12)));
        Open();
        QWidget *control = Control(focused);
        control->setFocus();
        const struct
        {
            // Each step starts from where the one before it ended, so their order matters. Page
            // Down on record 12 and Page Up on record 1 must stay there rather than wrap round,
            // and the last two steps repeat the keys as the numeric keypad sends them.
            Press press;
            const char *position;
        } steps[] = {
            {{Qt::Key_PageDown, {}}, " 2/ 12"},
            {{Qt::Key_PageDown, {}}, " 3/ 12"},
            {{Qt::Key_PageUp, {}}, " 2/ 12"},
            {{Qt::Key_End, Qt::ControlModifier}, " 12/ 12"},
            {{Qt::Key_PageDown, {}}, " 12/ 12"},
            {{Qt::Key_Home, Qt::ControlModifier}, " 1/ 12"},
            {{Qt::Key_PageUp, {}}, " 1/ 12"},
            {{Qt::Key_End, Qt::ControlModifier | Qt::KeypadModifier}, " 12/ 12"},
            {{Qt::Key_PageUp, Qt::KeypadModifier}, " 11/ 12"},
        };
        for (const auto &step : steps) {
            QTest::keyClick(control, step.press.key, step.press.modifiers, delay);
            QCOMPARE(Ui().positionBox->text(), step.position);
        }
        QCOMPARE(Ui().dateBox->text(), "11/01/2027");
        QCOMPARE(Ui().descriptionBox->text(), "Scadenza 11");
        // Moving among the records must not take the focus from the control in use, or the next
        // key would go elsewhere.
        QCOMPARE(QApplication::focusWidget(), control);
        if (edited.isEmpty())
            return;
        // "!" is expected in front of the text, as in "!Scadenza 11": after the move the cursor is
        // at the start of the field and nothing is selected, or the typing would replace the text.
        QTest::keyClicks(control, "!", Qt::NoModifier, delay);
        const auto fields = Ui().Fields();
        // The field's index in Fields() is used as its Column, so the two must keep the same
        // order. The check reads the record in the table and not the box, to prove that the edit
        // reached record 11.
        const auto column =
            Column(std::find(fields.begin(), fields.end(), control) - fields.begin());
        QCOMPARE(QText(window->records().Field(column, 11)), edited);
    }

    // With no record on show the keys stay where they are, as "+" and "-" do; once records are
    // added they reach them.
    void keysWithNoRecord_data()
    {
        QTest::addColumn<bool>("deleteTheOnly");
        QTest::addColumn<QString>("position");
        QTest::newRow("empty archive") << false << " 1/ 0";
        QTest::newRow("the only record deleted") << true << " 0/ 0";
    }
    void keysWithNoRecord()
    {
        QFETCH(bool, deleteTheOnly);
        QFETCH(QString, position);
        QVERIFY(WriteBytes(Archive(), deleteTheOnly ? Records(1) : QByteArray()));
        Open();
        if (deleteTheOnly) {
            // The answer is queued before the click, since the click is what opens the question;
            // Return accepts it and the only record goes.
            boxes->PressKey(Qt::Key_Return);
            Click(Ui().deleteButton);
        }
        QCOMPARE(Ui().positionBox->text(), position);
        // The order is shared with the positions in "after" below, which are matched to these keys
        // by index.
        const Press keys[] = {{Qt::Key_PageDown, {}},
                              {Qt::Key_PageUp, {}},
                              {Qt::Key_End, Qt::ControlModifier},
                              {Qt::Key_Home, Qt::ControlModifier}};
        for (const Press press : keys) {
            QTest::keyClick(Ui().descriptionBox, press.key, press.modifiers, 20);
            QCOMPARE(Ui().positionBox->text(), position);
        }
        // Two records are the fewest with which a move can be seen: Page Down and Ctrl+End must
        // reach the second, Page Up and Ctrl+Home the first.
        Click(Ui().addButton);
        Click(Ui().addButton);
        const char *after[] = {" 2/ 2", " 1/ 2", " 2/ 2", " 1/ 2"};
        for (int n = 0; n < 4; ++n) {
            QTest::keyClick(Ui().dateBox, keys[n].key, keys[n].modifiers, 20);
            QCOMPARE(Ui().positionBox->text(), after[n]);
        }
    }

    // The keys a line edit moves and selects with stay the field's: none of them shows another
    // record.
    void fieldKeysStayInTheField_data()
    {
        // Keys and modifiers travel as plain int, a type QFETCH knows without any registration,
        // and are turned back into Qt's types when the key is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("selected");
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
        // The cursor starts at 9 in "Scadenza 12", just before "12". Home therefore ends at 0 and
        // End at 11, the length of the text; with Shift they select the 9 characters before the
        // cursor or the 2 after it.
        QTest::newRow("Home") << int(Qt::Key_Home) << none << 0 << "";
        QTest::newRow("End") << int(Qt::Key_End) << none << 11 << "";
        QTest::newRow("Shift+Home") << int(Qt::Key_Home) << shift << 0 << "Scadenza ";
        QTest::newRow("Shift+End") << int(Qt::Key_End) << shift << 11 << "12";
        QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << 0 << "";
        // The two modifiers are separate bits, so their sum means both. This key is expected to do
        // nothing at all: the cursor stays at 9 with no selection, and the record stays too.
        QTest::newRow("Ctrl+Shift+End") << int(Qt::Key_End) << ctrl + shift << 9 << "";
    }
    void fieldKeysStayInTheField()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, cursor);
        QFETCH(QString, selected);
        QVERIFY(WriteBytes(Archive(), Records(12)));
        Open();
        // Record 12 is shown first, because the cursor positions and selections in the rows are
        // counted on its description.
        QTest::keyClick(Ui().descriptionBox, Qt::Key_End, Qt::ControlModifier);
        QLineEdit *box = Ui().descriptionBox;
        box->setFocus();
        // Set after the focus, so that whatever gaining the focus does to the cursor or the
        // selection is undone before the key.
        box->setCursorPosition(9);
        QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers), 20);
        QCOMPARE(Ui().positionBox->text(), " 12/ 12");
        QCOMPARE(box->text(), "Scadenza 12");
        QCOMPARE(box->cursorPosition(), cursor);
        QCOMPARE(box->selectedText(), selected);
    }

    // The number of a record, typed into "Record :" and Return, shows that record; anything else
    // is refused with a short message, and the box shows the position again.
    void recordAsked_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("refused"); // the message, or none
        // Left out, the last argument is an empty text, which the test takes to mean that no
        // message may appear.
        const auto row = [](const char *name, int records, const QString &typed,
                            const char *position, const QString &refused = QString()) {
            QTest::newRow(name) << records << typed << position << refused;
        };
        const QString range = ": scrivete un numero da 1 a 12.";
        row("a number", 12, "7", " 7/ 12");
        row("spaces around it", 12, "  7 ", " 7/ 12");
        row("the first", 12, "1", " 1/ 12");
        row("the last", 12, "12", " 12/ 12");
        row("leading zeros", 12, "007", " 7/ 12");
        row("a plus sign", 12, "+7", " 7/ 12");
        // A whole position is accepted as well as a bare number, and what counts is the part
        // before the slash: " 7/ 12" asks for record 7.
        row("the position edited", 12, " 7/ 12", " 7/ 12");
        row("the position as it is", 12, " 3/ 12", " 3/ 12");
        // Neither this nor a text of spaces is an error: the position comes back without a
        // message.
        row("nothing", 12, "", " 3/ 12");
        row("only spaces", 12, "   ", " 3/ 12");
        row("zero", 12, "0", " 3/ 12", "Non c'è il record 0" + range);
        row("past the last", 12, "13", " 3/ 12", "Non c'è il record 13" + range);
        row("below zero", 12, "-1", " 3/ 12", "Non c'è il record -1" + range);
        // Twenty nines do not fit even in 64 bits, yet the text must be refused as a record that
        // does not exist, with its digits repeated whole, and not as something other than a
        // number.
        row("more digits than a number holds", 12, "99999999999999999999", " 3/ 12",
            "Non c'è il record 99999999999999999999" + range);
        row("a word", 12, "sette", " 3/ 12", "\"sette\" non è il numero di un record" + range);
        row("digits and a letter", 12, "7a", " 3/ 12",
            "\"7a\" non è il numero di un record" + range);
        row("a decimal", 12, "7,5", " 3/ 12", "\"7,5\" non è il numero di un record" + range);
        // Unicode counts this character as a digit, but only the digits 0 to 9 are to be taken as
        // a number.
        row("another script's digit", 12, QString::fromUtf8("\u0667"), " 3/ 12",
            QString::fromUtf8("\"\u0667\" non è il numero di un record") + range);
        // The message quotes only the beginning of a long text, closed by an ellipsis, so that it
        // stays short.
        row("a long text", 12, QString(40, 'x'), " 3/ 12",
            QString::fromUtf8("\"xxxxxxxxxxxxxxxxxxxx…\" non è il numero di un record") + range);
        // With one record or none there is no range to suggest, so the message says what the
        // archive holds instead.
        row("one record only", 1, "2", " 1/ 1",
            "Non c'è il record 2: l'archivio ha solo il record 1.");
        row("no record at all", 0, "1", " 1/ 0",
            "Non c'è il record 1: l'archivio non ha ancora nessun record.");
    }
    void recordAsked()
    {
        QFETCH(int, records);
        QFETCH(QString, typed);
        QFETCH(QString, position);
        QFETCH(QString, refused);
        QVERIFY(WriteBytes(Archive(), Records(records)));
        Open();
        // Starting from record 3 tells a refusal, which stays on 3, from a jump to the first
        // record. With one record or none the two keys change nothing.
        QTest::keyClick(Ui().dateBox, Qt::Key_PageDown);
        QTest::keyClick(Ui().dateBox, Qt::Key_PageDown); // on record 3, of 12
        if (!refused.isEmpty())
            boxes->PressKey(Qt::Key_Return);
        AskInRecord(typed);
        QTRY_COMPARE(boxes->Pending(), 0);
        QCOMPARE(Ui().positionBox->text(), position);
        QCOMPARE(boxes->seen.size(), refused.isEmpty() ? 0 : 1);
        if (!refused.isEmpty()) {
            QCOMPARE(boxes->seen[0].title, "Scadiario");
            QCOMPARE(boxes->seen[0].icon, QMessageBox::Information);
            QCOMPARE(boxes->seen[0].text, refused);
        }
        // The focus is back in the box, its text selected: the next number replaces it.
        QTRY_COMPARE(window->focusWidget(), Ui().positionBox);
        QCOMPARE(Ui().positionBox->selectedText(), position);
        // The last step asks for record 2, which the archives of one record or none do not have.
        if (records < 2)
            return;
        // Qt Test sends "\r" as the Return key. The box is not clicked again, so "2" must replace
        // the selected position by itself.
        QTest::keyClicks(Ui().positionBox, "2\r");
        QCOMPARE(Ui().positionBox->text(), " 2/ 12");
        QCOMPARE(Ui().dateBox->text(), "02/01/2027");
    }

    // Typed into "Record :", asked for or only left there, a text is never stored: the box shows
    // the position again when the focus leaves it, and the file is written as it was read.
    void recordTextNeverStored_data()
    {
        QTest::addColumn<int>("delay");
        for (const int delay : {20, 60, 150})
            QTest::newRow(qPrintable(QString("%1 ms a key").arg(delay))) << delay;
    }
    void recordTextNeverStored()
    {
        QFETCH(int, delay);
        QVERIFY(WriteBytes(Archive(), Records(12)));
        Open();
        AskInRecord("7", delay);
        // Typed straight after the first request, without a click: the "1" replaces the selected "
        // 7/ 12", and the box asks for record 10.
        QTest::keyClicks(Ui().positionBox, "10\r", Qt::NoModifier, delay);
        QCOMPARE(Ui().positionBox->text(), " 10/ 12");
        // Left without Return, the "4" asks for nothing. Tab then takes the focus away, and the
        // box must go back to record 10, not move to record 4.
        QTest::keyClicks(Ui().positionBox, "4", Qt::NoModifier, delay);
        QCOMPARE(Ui().positionBox->text(), "4");
        QTest::keyClick(Ui().positionBox, Qt::Key_Tab, Qt::NoModifier, delay);
        QCOMPARE(QApplication::focusWidget(), Ui().addButton);
        QCOMPARE(Ui().positionBox->text(), " 10/ 12");
        QCOMPARE(Ui().dateBox->text(), "10/01/2027");
        boxes->PressKey(Qt::Key_Return);
        Click(Ui().finishButton);
        QCOMPARE(EndStatus(), 0);
        // The same bytes as at the start: neither the numbers asked for nor the abandoned "4"
        // reached a record, and storing an unedited archive changes nothing in it.
        QCOMPARE(ReadBytes(Archive()), Records(12));
    }

    // A screen reader is told what "Record :" now takes.
    void recordExposedAsItIs()
    {
        QVERIFY(WriteBytes(Archive(), Records(12)));
        Open();
        // The interface belongs to Qt's accessibility cache, so the test must not delete it.
        QAccessibleInterface *record = QAccessible::queryAccessibleInterface(Ui().positionBox);
        QCOMPARE(record->role(), QAccessible::EditableText);
        // The name is given without the colon of the label on screen, while the value is the
        // position exactly as the box shows it, spaces included.
        QCOMPARE(record->text(QAccessible::Name), "Record");
        QCOMPARE(record->text(QAccessible::Value), " 1/ 12");
        QCOMPARE(record->text(QAccessible::Description),
                 "Scrivete il numero di un record e premete Invio per mostrarlo.");
        QVERIFY(record->state().editable);
        // The tooltip repeats the description word for word, so a change to one has to be made to
        // the other.
        QCOMPARE(Ui().positionBox->toolTip(),
                 "Scrivete il numero di un record e premete Invio per mostrarlo.");
    }
};

// Makes the main function, with the QApplication that widgets need. The moc file included after it
// is required because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestWindowBrowsing)
#include "tst_window_browsing.moc"
