// What a screen reader reads of the window's text boxes through their accessible text: the
// pieces of text at, before and after an offset (at the end and on an empty text too, where Qt's
// own answer never returns), the attribute run, and the hints read as descriptions.
#include "ArchiveWindow.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

#include <memory>

// Lets the boundary type be a column of the test data, which is stored by meta-type.
Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)

namespace {

// Chooses the call that pieces() makes: textBeforeOffset, textAtOffset or textAfterOffset.
enum Place { Before, At, After };

} // namespace

Q_DECLARE_METATYPE(Place)

class TestAccessibleField : public QObject
{
    Q_OBJECT

private slots:
    // One window serves all the tests. The tests with data set the box's text at each row, so no
    // row depends on the one before.
    void initTestCase()
    {
        window = std::make_unique<ArchiveWindow>();
        box = window->controls().descriptionBox;
    }
    void cleanupTestCase() { window.reset(); }

    void pieces_data();
    void pieces();
    void attributesAreOneRun_data();
    void attributesAreOneRun();
    void hintsAreDescriptions();

private:
    // The interface belongs to Qt's accessibility cache, so the caller does not delete it.
    QAccessibleTextInterface *Text()
    {
        return QAccessible::queryAccessibleInterface(box)->textInterface();
    }

    std::unique_ptr<ArchiveWindow> window;
    QLineEdit *box = nullptr;
};

// Each row gives a text, an offset and a boundary, then the piece expected and its range, with the
// end not included: at offset 4 of 15/01/2027 the word is "01/", from 3 to 6. Where there is no
// piece the range is empty, at 0 when looking before the text and at its length when looking after
// it.
void TestAccessibleField::pieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QAccessible::TextBoundaryType>("type");
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    const auto word = QAccessible::WordBoundary;
    const auto character = QAccessible::CharBoundary;
    const auto sentence = QAccessible::SentenceBoundary;
    const auto line = QAccessible::LineBoundary;
    const auto paragraph = QAccessible::ParagraphBoundary;
    const auto none = QAccessible::NoBoundary;
    // A word runs up to the next word's start: the signs and spaces after it are its own.
    QTest::newRow("word at the end (Qt loops)")
        << "15/01/2027" << 10 << word << At << "2027" << 6 << 10;
    // The end offset belongs to the last word, "2027", so the word before it is "01/" and not
    // "2027" itself.
    QTest::newRow("word before the end") << "15/01/2027" << 10 << word << Before << "01/" << 3 << 6;
    QTest::newRow("word after the end") << "15/01/2027" << 10 << word << After << "" << 10 << 10;
    QTest::newRow("word after the last") << "15/01/2027" << 7 << word << After << "" << 10 << 10;
    QTest::newRow("first word") << "15/01/2027" << 0 << word << At << "15/" << 0 << 3;
    QTest::newRow("word before the first") << "15/01/2027" << 1 << word << Before << "" << 0 << 0;
    QTest::newRow("word in the middle") << "15/01/2027" << 4 << word << At << "01/" << 3 << 6;
    QTest::newRow("word after the middle")
        << "15/01/2027" << 4 << word << After << "2027" << 6 << 10;
    // The sign is a word of its own: "-" from 0 to 1, then "15" from 1 to 3.
    QTest::newRow("sign before a number") << "-15" << 0 << word << At << "-" << 0 << 1;
    QTest::newRow("number after a sign, at the end") << "-15" << 3 << word << At << "15" << 1 << 3;
    // A space at the start has no word before it to belong to, so it stands as a piece alone.
    QTest::newRow("indicator: leading space") << " 1/ 12" << 0 << word << At << " " << 0 << 1;
    QTest::newRow("indicator: first number") << " 1/ 12" << 2 << word << At << "1/ " << 1 << 4;
    QTest::newRow("indicator: at the end") << " 1/ 12" << 6 << word << At << "12" << 4 << 6;
    QTest::newRow("padding stays with the last word")
        << "Bollo auto Panda   " << 19 << word << At << "Panda   " << 11 << 19;
    QTest::newRow("accented word") << "perché no" << 3 << word << At << "perché " << 0 << 7;
    // With no word at all, the spaces together are one piece.
    QTest::newRow("spaces only") << "   " << 3 << word << At << "   " << 0 << 3;
    QTest::newRow("word of an empty text") << "" << 0 << word << At << "" << 0 << 0;
    QTest::newRow("word before, empty text") << "" << 0 << word << Before << "" << 0 << 0;
    QTest::newRow("word after, empty text") << "" << 0 << word << After << "" << 0 << 0;
    // Both odd offsets of "ab cd" are taken as 5, its length, and 5 belongs to the last word, from
    // 3 to 5.
    QTest::newRow("offset -1 is the end") << "ab cd" << -1 << word << At << "cd" << 3 << 5;
    QTest::newRow("past the end is the end") << "ab cd" << 99 << word << At << "cd" << 3 << 5;
    QTest::newRow("past the end of an empty text") << "" << 5 << word << At << "" << 0 << 0;

    // Characters differ from words here: none starts at offset 10, so the piece at the end is
    // empty and the one before it is the last character, from 9 to 10.
    QTest::newRow("character at the end")
        << "15/01/2027" << 10 << character << At << "" << 10 << 10;
    QTest::newRow("character before the end")
        << "15/01/2027" << 10 << character << Before << "7" << 9 << 10;
    QTest::newRow("character after the last")
        << "15/01/2027" << 9 << character << After << "" << 10 << 10;
    QTest::newRow("character before the first")
        << "15/01/2027" << 0 << character << Before << "" << 0 << 0;
    QTest::newRow("character in the middle")
        << "15/01/2027" << 2 << character << At << "/" << 2 << 3;
    // A letter with no composed window, so that the field keeps its accent apart.
    QTest::newRow("letter and its accent are one")
        << QString::fromUtf16(u"x\u0301e") << 1 << character << At << QString::fromUtf16(u"x\u0301")
        << 0 << 2;
    // The pair fills offsets 1 and 2. Asking at 2, its second half, must still give the whole
    // character, from 1 to 3.
    QTest::newRow("both halves of a surrogate pair")
        << QString::fromUtf16(u"a\U0001F600b") << 2 << character << At
        << QString::fromUtf16(u"\U0001F600") << 1 << 3;
    QTest::newRow("character of an empty text") << "" << 0 << character << At << "" << 0 << 0;

    // The space after a full stop belongs to the sentence it ends: "Uno. " runs from 0 to 5.
    QTest::newRow("sentence at the end") << "Uno. Due." << 9 << sentence << At << "Due." << 5 << 9;
    QTest::newRow("first sentence") << "Uno. Due." << 2 << sentence << At << "Uno. " << 0 << 5;
    QTest::newRow("sentence before the end")
        << "Uno. Due." << 9 << sentence << Before << "Uno. " << 0 << 5;
    QTest::newRow("sentence of an empty text") << "" << 0 << sentence << At << "" << 0 << 0;

    // The field holds one line, so a line or a paragraph is the whole text with its padding: 6
    // characters and 6 spaces give 0 to 12.
    QTest::newRow("line at the end")
        << "1 anno      " << 12 << line << At << "1 anno      " << 0 << 12;
    QTest::newRow("line at the start") << "1 anno" << 0 << line << At << "1 anno" << 0 << 6;
    QTest::newRow("no line before") << "1 anno" << 6 << line << Before << "" << 0 << 0;
    QTest::newRow("no line after") << "1 anno" << 0 << line << After << "" << 6 << 6;
    QTest::newRow("line of an empty text") << "" << 0 << line << At << "" << 0 << 0;
    QTest::newRow("paragraph at the end") << "1 anno" << 6 << paragraph << At << "1 anno" << 0 << 6;
    QTest::newRow("paragraph of an empty text") << "" << 0 << paragraph << At << "" << 0 << 0;
    QTest::newRow("the whole text") << "Canone TV" << 9 << none << At << "Canone TV" << 0 << 9;
}

void TestAccessibleField::pieces()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QAccessible::TextBoundaryType, type);
    QFETCH(Place, place);
    box->setText(text);
    // No row expects -2, so a call that leaves start or end unset fails the comparison.
    int start = -2, end = -2;
    QString piece;
    if (place == Before)
        piece = Text()->textBeforeOffset(offset, type, &start, &end);
    else if (place == At)
        piece = Text()->textAtOffset(offset, type, &start, &end);
    else
        piece = Text()->textAfterOffset(offset, type, &start, &end);
    // QTEST compares with the column of that name in the current row.
    QTEST(piece, "piece");
    QTEST(start, "start");
    QTEST(end, "end");
}

// The field's text has one format, so the run goes from 0 to the text's length at each offset, the
// end offset and an empty text included.
void TestAccessibleField::attributesAreOneRun_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("end");
    QTest::newRow("first character") << "15/01/2027" << 0 << 10;
    QTest::newRow("last character") << "15/01/2027" << 9 << 10;
    QTest::newRow("the end") << "15/01/2027" << 10 << 10;
    QTest::newRow("empty text") << "" << 0 << 0;
}

// Screen readers read a line run by run: an empty run cuts the line there.
void TestAccessibleField::attributesAreOneRun()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    box->setText(text);
    int start = -2, end = -2;
    const QString attributes = Text()->attributes(offset, &start, &end);
    QCOMPARE(start, 0);
    QTEST(end, "end");
    // The right range is not enough: the run must also describe its font.
    QVERIFY2(attributes.contains("font-family:"), qPrintable(attributes));
}

void TestAccessibleField::hintsAreDescriptions()
{
    const auto description = [](QLineEdit *field) {
        return QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description);
    };
    const WindowControls &ui = window->controls();
    // The wording is compared exactly, so a hint changed in the window has to be changed here as
    // well.
    QCOMPARE(description(ui.noticeBox),
             "es. -5 (preavviso 5 gg) 0 (stesso giorno) +1(il giorno dopo)");
    QCOMPARE(description(ui.renewalBox),
             "es. 5 anni, 1 anno, 6 mesi, 4 settimane, 15 giorni, ecc.");
    // For the date no hint is expected, and its description must be empty.
    QCOMPARE(description(ui.dateBox), "");
}

// The window and its fields are widgets, so the test needs a full QApplication.
QTEST_MAIN(TestAccessibleField)
#include "tst_accessiblefield.moc"
