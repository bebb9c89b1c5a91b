/*
 * Checks, with Qt Test, how textual records become reminders, due lines, problem messages and
 * iCalendar events, and checks the SHA-1 digest behind the event UIDs. A row of four strings goes
 * through TableOf into a table, InterpretRecords turns the table into reminders and problems, and
 * DueList, DescribeProblem, CalendarOf or CalendarEvents produce the text that is compared. The
 * parsers and the occurrence arithmetic are also called directly, so a failure there can be told
 * from one further down the path. The table has to stay alive for as long as its interpretation is
 * read, and the helpers at the top are built around that.
 */
#include "Calendar.h"
#include "DueList.h"
#include "Fields.h"
#include "Fixtures.h"
#include "Occurrences.h"
#include "Reminders.h"
#include "Sha1.h"

#include <QDate>
#include <QTest>

#include <memory>

using Record = QStringList; // date, description, notice, renewal
// Test rows keep their cells by metatype, so the types that pass through addColumn and QFETCH are
// declared here. The macro specialises a template of Qt's and has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<Record>)
Q_DECLARE_METATYPE(std::optional<Renewal>)

namespace {

// Test dates are written as the user writes them and read by Qt, not by the code under test.
Day DayOf(const QString &text)
{
    // The format wants two digits for day and month and four for the year, with slashes.
    // "5/1/2027" or "15-01-2027" would not be read, so expected dates are written in full or
    // converted before they get here.
    const QDate d = QDate::fromString(text, u"dd/MM/yyyy");
    // An unreadable date here is a mistake in a test row and not a result to report. No caller
    // passes the empty text that marks a refused date: dates() has already returned or skipped by
    // then.
    Q_ASSERT(d.isValid());
    // QDate gives plain ints, while chrono's month and day are built from unsigned values, hence
    // the casts. Wrapping the calendar date in Day allows day arithmetic such as adding days(1).
    return Day(Date(std::chrono::year(d.year()), std::chrono::month(unsigned(d.month())),
                    std::chrono::day(unsigned(d.day()))));
}

// The inverse of DayOf. Results are compared as text so that a failed QCOMPARE prints two readable
// dates.
QString TextOf(Day day)
{
    // The serial day is turned back into year, month and day first. A chrono month or day converts
    // to unsigned and not directly to int, which is why those two go through a double cast.
    const Date d(day);
    return QDate(int(d.year()), int(unsigned(d.month())), int(unsigned(d.day())))
        .toString(u"dd/MM/yyyy");
}

// The reminders refer to the table's texts, so the table goes with them.
struct Interpreted
{
    // Held by pointer so that the table keeps its address when an Interpreted is moved. It is
    // declared before the interpretation and therefore destroyed after it, so the references in
    // there do not outlive their texts.
    std::unique_ptr<RecordTable> table;
    Interpretation in;
};

// Gives back the table together with what was read from it. Callers keep the result in a variable,
// or use it up within one full expression, because the reminders are no longer readable once the
// table is gone.
Interpreted Interpret(const QList<Record> &records)
{
    // The table is put in its final place on the heap before it is interpreted. Interpreting a
    // local table and moving it afterwards could leave the reminders pointing at the old one.
    Interpreted result{std::make_unique<RecordTable>(TableOf(records)), {}};
    result.in = InterpretRecords(*result.table);
    return result;
}

// Runs the whole path from records to printed lines, in the order in which DueList returns the
// items. The days argument widens the search beyond today: 0 asks about today alone, 30 about
// today and the 30 days after it.
QStringList DueLines(const QList<Record> &records, const QString &today, int days)
{
    // Named, not a temporary inside the loop header, so that the table lives until the last line
    // is written.
    const Interpreted interpreted = Interpret(records);
    const Interpretation &interpretation = interpreted.in;
    QStringList lines;
    // The same day serves twice: DueList chooses the items by it, and DueLine counts from it to
    // say "oggi", "tra 5 giorni" or "da 3 giorni".
    for (const DueItem &item : DueList(interpretation.reminders, DayOf(today), days))
        lines << QString::fromStdString(DueLine(item, DayOf(today)));
    return lines;
}

// With a notice of -5 the deadline of 15/01/2027 is shown from 10/01 up to and including 15/01.
const Record BOLLO{"15/01/2027", "Bollo auto Panda", "-5", "1 anno"};
// Monthly on a day that many months lack: the occurrences fall on 31/01, 28/02, 31/03 and so on.
// The notice of 0 shows it on the day itself.
const Record AFFITTO{"31/01/2027", "Affitto", "0", "1 mese"};
// Yearly from a leap day, with an empty notice, which counts as 0. In a common year the occurrence
// is 28 February.
const Record BISESTILE{"29/02/2028", "Assicurazione", "", "1 anno"};
// No renewal, so there is a single occurrence. A positive notice means one day after the deadline:
// 30/06 plus 3 is 03/07/2027, the sole day on which it is shown.
const Record PASSAPORTO{"30/06/2027", "Passaporto", "+3", ""};

} // namespace

// Qt Test runs the private slots in order of declaration. A slot whose name ends in _data is not a
// test: it fills the rows for the slot of the same name without the suffix, which then runs once
// per row, and the pairing goes by name and not by position. The class has no fields, so nothing
// passes from one slot to the next. A failed QCOMPARE or QVERIFY returns from the slot at once,
// and the statements after a check may rely on it.
class TestReminders : public QObject
{
    Q_OBJECT

private slots:
    // Pairs a text as typed with the date it stands for. Spaces around a date are accepted, as are
    // slashes, dashes and dots, one-digit days and months, and years of two or four digits.
    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date"); // empty: no date
        QTest::newRow("as the archive writes it") << "15/01/2027"
                                                  << "15/01/2027";
        QTest::newRow("padded") << "15/01/2027" + QString(2, ' ') << "15/01/2027";
        QTest::newRow("spaces around") << "  5/1/2027 "
                                       << "05/01/2027";
        // The expected column repeats the separators of the input; dates() turns them into slashes
        // before comparing.
        QTest::newRow("dashes") << "15-01-2027"
                                << "15-01-2027";
        QTest::newRow("dots") << "15.01.2027"
                              << "15.01.2027";
        QTest::newRow("one digit day and month") << "1/2/2027"
                                                 << "01/02/2027";
        // Two-digit years as POSIX's strptime %y reads them: 69 to 99 are 19YY, 00 to 68 20YY.
        QTest::newRow("two-digit year 27 is 2027") << "15/01/27"
                                                   << "15/01/2027";
        QTest::newRow("two-digit year 00 is 2000") << "01/01/00"
                                                   << "01/01/2000";
        QTest::newRow("two-digit year 68 is 2068") << "31/12/68"
                                                   << "31/12/2068";
        QTest::newRow("two-digit year 69 is 1969") << "01/02/69"
                                                   << "01/02/1969";
        QTest::newRow("two-digit year 99 is 1999") << "10/01/99"
                                                   << "10/01/1999";
        QTest::newRow("leap day") << "29/02/2028"
                                  << "29/02/2028";
        QTest::newRow("31 December") << "31/12/2027"
                                     << "31/12/2027";
        // 2027 is not a leap year, so the date is refused. Parsing does not clamp to 28 February;
        // clamping belongs to the occurrences of a renewal.
        QTest::newRow("no 29 February in 2027") << "29/02/2027"
                                                << "";
        QTest::newRow("no 31 February") << "31/02/2027"
                                        << "";
        QTest::newRow("no 31 April") << "31/04/2027"
                                     << "";
        // Read month first this would be 13 January, so the row also shows that the order of day
        // and month is not guessed from the values.
        QTest::newRow("month 13") << "01/13/2027"
                                  << "";
        QTest::newRow("day 0") << "00/01/2027"
                               << "";
        QTest::newRow("year 0") << "01/01/0000"
                                << "";
        // Neither three nor five digits make a year. Padding or cutting them would yield a
        // plausible but wrong date.
        QTest::newRow("three-digit year") << "01/01/027"
                                          << "";
        QTest::newRow("five-digit year") << "01/01/20270"
                                         << "";
        QTest::newRow("three-digit day") << "015/01/2027"
                                         << "";
        QTest::newRow("year first") << "2027/01/15"
                                    << "";
        // Spaces are dropped at the two ends, not between a number and its separator.
        QTest::newRow("space inside") << "15 /01/2027"
                                      << "";
        QTest::newRow("words") << "domani"
                               << "";
        QTest::newRow("time after it") << "15/01/2027 9"
                                       << "";
        // The same 15/01/2027 in digits that Unicode also classes as decimal. ASCII digits alone
        // are taken, so a parser built on a Unicode-aware digit test would fail here.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١٥/٠١/٢٠٢٧") << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QString, date);
        const auto parsed = ParseDate(text.toStdU16String());
        // Compared first on purpose: if one side is empty and the other is not, the test returns
        // here, so below this line a parsed value implies a non-empty expected date for DayOf.
        QCOMPARE(parsed.has_value(), !date.isEmpty());
        if (parsed)
            QCOMPARE(TextOf(Day(*parsed)), TextOf(DayOf(date.replace('-', '/').replace('.', '/'))));
    }

    // The sign gives the side of the deadline: negative is days before, positive or unsigned is
    // days after. The days column has no meaning in rows where valid is false.
    void notices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("days");
        QTest::newRow("5 days before") << "-5 " << true << -5;
        QTest::newRow("on the day") << "0  " << true << 0;
        // A blank notice is valid and equals 0. A notice that cannot be read gives no value
        // instead, and that leaves the whole record out of the reminders.
        QTest::newRow("empty is on the day") << "   " << true << 0;
        QTest::newRow("day after, signed") << "+1 " << true << 1;
        QTest::newRow("day after, unsigned") << "1" << true << 1;
        QTest::newRow("three digits") << "120" << true << 120;
        QTest::newRow("minus zero") << "-0" << true << 0;
        // Outer spaces are ignored, but the sign must touch its digits. The refused rows that
        // follow show that nothing may come after the number either, neither a fraction nor a
        // unit.
        QTest::newRow("space after sign") << "- 5" << false << 0;
        QTest::newRow("two signs") << "+-1" << false << 0;
        QTest::newRow("sign alone") << "-" << false << 0;
        QTest::newRow("fraction") << "1.5" << false << 0;
        QTest::newRow("unit") << "5gg" << false << 0;
        QTest::newRow("word") << "x" << false << 0;
    }
    void notices()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, days);
        const auto parsed = ParseNotice(text.toStdU16String());
        // Stops a refused text from being dereferenced below, and an accepted one from slipping
        // through a row that expects refusal.
        QCOMPARE(parsed.has_value(), valid);
        if (parsed)
            QCOMPARE(*parsed, days);
    }

    // Three outcomes are told apart: a renewal, the default Renewal that means "does not repeat",
    // and no value for a text that cannot be used. The tooLarge column marks those unusable texts
    // whose fault is the size of the count.
    void renewals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<Renewal>>("renewal");
        QTest::addColumn<bool>("tooLarge");
        using U = RenewalUnit;
        // Blank is a valid answer, so the optional holds a default Renewal. Were it empty, each
        // record without a renewal would be reported as a problem.
        QTest::newRow("empty: does not repeat")
            << QString(12, ' ') << std::optional(Renewal{}) << false;
        QTest::newRow("1 anno") << "1 anno      " << std::optional(Renewal{1, U::Years}) << false;
        QTest::newRow("5 anni") << "5 anni" << std::optional(Renewal{5, U::Years}) << false;
        QTest::newRow("6 mesi") << "6 mesi" << std::optional(Renewal{6, U::Months}) << false;
        QTest::newRow("1 mese") << "1 mese" << std::optional(Renewal{1, U::Months}) << false;
        QTest::newRow("4 settimane")
            << "4 settimane" << std::optional(Renewal{4, U::Weeks}) << false;
        QTest::newRow("1 settimana")
            << "1 settimana" << std::optional(Renewal{1, U::Weeks}) << false;
        QTest::newRow("15 giorni") << "15 giorni" << std::optional(Renewal{15, U::Days}) << false;
        QTest::newRow("1 giorno") << "1 giorno" << std::optional(Renewal{1, U::Days}) << false;
        QTest::newRow("any case") << "2 ANNI" << std::optional(Renewal{2, U::Years}) << false;
        QTest::newRow("mixed case") << "3 Mesi" << std::optional(Renewal{3, U::Months}) << false;
        // The space between count and unit is optional, and any number of spaces will do, as the
        // next row shows.
        QTest::newRow("no space") << "2settimane" << std::optional(Renewal{2, U::Weeks}) << false;
        QTest::newRow("much space")
            << "  10    anni  " << std::optional(Renewal{10, U::Years}) << false;
        // The count and the singular or plural form need not agree.
        QTest::newRow("plural for one") << "1 anni" << std::optional(Renewal{1, U::Years}) << false;
        QTest::newRow("longer than the field")
            << "1000 settimane" << std::optional(Renewal{1000, U::Weeks}) << false;
        // A count of zero is refused and is not taken as "does not repeat". With a step of zero,
        // every occurrence would fall on the stored date.
        QTest::newRow("zero") << "0 anni" << std::optional<Renewal>() << false;
        QTest::newRow("no count") << "anno" << std::optional<Renewal>() << false;
        QTest::newRow("no unit") << "5" << std::optional<Renewal>() << false;
        QTest::newRow("abbreviated") << "15 gg" << std::optional<Renewal>() << false;
        QTest::newRow("negative") << "-1 anno" << std::optional<Renewal>() << false;
        QTest::newRow("words after") << "1 anno circa" << std::optional<Renewal>() << false;
        QTest::newRow("English") << "1 year" << std::optional<Renewal>() << false;
        QTest::newRow("ecc.") << "ecc." << std::optional<Renewal>() << false;
        // 9999 is the last accepted count. From 10000 on the result is empty and tooLarge is set,
        // whatever the unit, which is how the problem message can name the limit.
        QTest::newRow("the largest count")
            << "9999 giorni" << std::optional(Renewal{9999, U::Days}) << false;
        QTest::newRow("a count too large") << "36500 giorni" << std::optional<Renewal>() << true;
        QTest::newRow("a count too large, any unit")
            << "10000 ANNI" << std::optional<Renewal>() << true;
        // Without a unit the text is malformed to begin with, so the size of its number is not
        // what gets reported.
        QTest::newRow("a count too large without a unit")
            << "36500" << std::optional<Renewal>() << false;
    }
    void renewals()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<Renewal>, renewal);
        QFETCH(bool, tooLarge);
        // Starts as the opposite of what is expected. If ParseRenewal left it untouched, the
        // comparison below would fail; with a fixed start of false, the rows expecting false would
        // pass without it having been written.
        bool said = !tooLarge; // set by the call
        QCOMPARE(ParseRenewal(text.toStdU16String(), &said), renewal);
        QCOMPARE(said, tooLarge);
        // The second argument may be left out, and the result must not depend on it.
        QCOMPARE(ParseRenewal(text.toStdU16String()), renewal);
    }

    // Occurrence 0 is the stored date, and occurrence k lies k whole renewals after it, counted
    // from the stored date and not from the occurrence before.
    void occurrences_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("renewal");
        QTest::addColumn<QStringList>("expected"); // occurrences 0, 1, 2...
        // Tells the two ways of counting apart. One month added to the clamped 28/02 would give
        // 28/03 and stay on the 28th for good; two months added to 31/01 give 31/03.
        QTest::newRow("31st monthly clamps and returns")
            << "31/01/2027"
            << "1 mese"
            << QStringList{"31/01/2027", "28/02/2027", "31/03/2027", "30/04/2027", "31/05/2027",
                           "30/06/2027", "31/07/2027", "31/08/2027", "30/09/2027"};
        QTest::newRow("31st monthly meets a leap February")
            << "31/12/2027"
            << "1 mese" << QStringList{"31/12/2027", "31/01/2028", "29/02/2028"};
        // The clamp depends on the year reached: 3 months after 30/11/2027 is 29/02/2028, while 15
        // months after it is 28/02/2029, with 30/05, 30/08 and 30/11 in between.
        QTest::newRow("30th every 3 months")
            << "30/11/2027"
            << "3 mesi" << QStringList{"30/11/2027", "29/02/2028", "30/05/2028",
                                       "30/08/2028", "30/11/2028", "28/02/2029"};
        QTest::newRow("29th monthly in a common year")
            << "29/01/2027"
            << "1 mese" << QStringList{"29/01/2027", "28/02/2027", "29/03/2027"};
        QTest::newRow("29 February yearly")
            << "29/02/2028"
            << "1 anno"
            << QStringList{"29/02/2028", "28/02/2029", "28/02/2030", "28/02/2031", "29/02/2032"};
        // 2030 is a common year and gives the 28th; 2032 is a leap year and gives the 29th again.
        QTest::newRow("29 February every 2 years")
            << "29/02/2028"
            << "2 anni" << QStringList{"29/02/2028", "28/02/2030", "29/02/2032"};
        QTest::newRow("29 February every 4 years")
            << "29/02/2028"
            << "4 anni" << QStringList{"29/02/2028", "29/02/2032", "29/02/2036"};
        QTest::newRow("6 months from 31 August")
            << "31/08/2027"
            << "6 mesi" << QStringList{"31/08/2027", "29/02/2028", "31/08/2028"};
        // Days and weeks are plain day arithmetic without any clamping: 20/01 plus 15 would be 35
        // January, which is 4 February.
        QTest::newRow("15 days over a month end")
            << "20/01/2027"
            << "15 giorni" << QStringList{"20/01/2027", "04/02/2027", "19/02/2027", "06/03/2027"};
        QTest::newRow("weeks over a leap day")
            << "22/02/2028"
            << "1 settimana" << QStringList{"22/02/2028", "29/02/2028", "07/03/2028"};
        QTest::newRow("2 weeks over a year end")
            << "25/12/2027"
            << "2 settimane" << QStringList{"25/12/2027", "08/01/2028", "22/01/2028"};
        QTest::newRow("yearly on 31 December")
            << "31/12/2027"
            << "1 anno" << QStringList{"31/12/2027", "31/12/2028", "31/12/2029"};
    }
    void occurrences()
    {
        QFETCH(QString, date);
        QFETCH(QString, renewal);
        QFETCH(QStringList, expected);
        // Dereferenced without a check, so the date and the renewal of each row have to be ones
        // that the parsers accept.
        const Date start = *ParseDate(date.toStdU16String());
        const Renewal r = *ParseRenewal(renewal.toStdU16String());
        QStringList got;
        for (long k = 0; k < expected.size(); ++k)
            got << TextOf(OccurrenceOf(start, r, k));
        QCOMPARE(got, expected);
        // From the day after each occurrence, the next one is the earliest.
        for (qsizetype k = 0; k + 1 < expected.size(); ++k) {
            // Searches again for what was computed above by index. In the first row, the day after
            // 28/02/2027 must lead to 31/03/2027, neither staying in February nor jumping ahead to
            // April.
            const auto next =
                FirstOccurrenceFrom(start, r, DayOf(expected[k]) + std::chrono::days(1));
            QCOMPARE(TextOf(*next), expected[k + 1]);
            // The lower bound is inclusive: asked from the very day of an occurrence, the search
            // returns that day.
            QCOMPARE(TextOf(*FirstOccurrenceFrom(start, r, DayOf(expected[k + 1]))),
                     expected[k + 1]);
        }
    }

    // The stored date is the first occurrence, and the series is not continued backwards from it.
    void earlierThanTheStoredDateIsTheStoredDate()
    {
        const Date start = *ParseDate(u"31/01/2027");
        QCOMPARE(TextOf(*FirstOccurrenceFrom(start, *ParseRenewal(u"1 mese"), DayOf("01/01/2000"))),
                 "31/01/2027");
        // A default Renewal has one occurrence, so from the following day there is nothing left
        // and the result is empty. On the day itself it is still found, as the next check shows.
        QCOMPARE(FirstOccurrenceFrom(start, Renewal{}, DayOf("01/02/2027")), std::nullopt);
        QCOMPARE(TextOf(*FirstOccurrenceFrom(start, Renewal{}, DayOf("31/01/2027"))), "31/01/2027");
    }

    // A notice of -N opens a window from N days before the deadline to the deadline itself, 0 is
    // the day alone, and +N is just the Nth day after. A reminder is listed when that window
    // touches the span from today to today plus days.
    void dueList_data()
    {
        QTest::addColumn<QList<Record>>("records");
        QTest::addColumn<QString>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("lines");
        const QList<Record> bollo{BOLLO};
        // 15/01 less 5 days is 10/01, so on the 9th the window is still closed and on the 10th it
        // opens.
        QTest::newRow("-5: not yet on the 6th day before")
            << bollo << "09/01/2027" << 0 << QStringList{};
        QTest::newRow("-5: from the 5th day before")
            << bollo << "10/01/2027" << 0
            << QStringList{"15/01/2027  Bollo auto Panda  tra 5 giorni (rinnovo: 1 anno)"};
        QTest::newRow("-5: tomorrow")
            << bollo << "14/01/2027" << 0
            << QStringList{"15/01/2027  Bollo auto Panda  domani (rinnovo: 1 anno)"};
        QTest::newRow("-5: today")
            << bollo << "15/01/2027" << 0
            << QStringList{"15/01/2027  Bollo auto Panda  oggi (rinnovo: 1 anno)"};
        QTest::newRow("-5: over the next day") << bollo << "16/01/2027" << 0 << QStringList{};
        // The occurrence of 2027 is over, and that of 15/01/2028 is 4 days off. The printed date
        // is the one of the occurrence, not the one stored.
        QTest::newRow("-5: next year's") << bollo << "11/01/2028" << 0
                                         << QStringList{"15/01/2028  Bollo auto Panda  tra 4 "
                                                        "giorni (rinnovo: 1 anno)"};
        QTest::newRow("-5: stored long ago")
            << QList<Record>{{"15/01/2001", "Bollo", "-5", "1 anno"}} << "12/01/2027" << 0
            << QStringList{"15/01/2027  Bollo  tra 3 giorni (rinnovo: 1 anno)"};
        const QList<Record> passaporto{PASSAPORTO};
        QTest::newRow("+3: not on the day") << passaporto << "30/06/2027" << 0 << QStringList{};
        QTest::newRow("+3: not the day before") << passaporto << "02/07/2027" << 0 << QStringList{};
        QTest::newRow("+3: on the 3rd day after")
            << passaporto << "03/07/2027" << 0
            << QStringList{"30/06/2027  Passaporto  da 3 giorni"};
        QTest::newRow("+3: not the day after that")
            << passaporto << "04/07/2027" << 0 << QStringList{};
        // One day away has its own word, "ieri" here and "domani" on the other side. The two-digit
        // year of the record is printed with four digits.
        QTest::newRow("+1: yesterday")
            << QList<Record>{{"30/06/27", "Rata", "1", ""}} << "01/07/2027" << 0
            << QStringList{"30/06/2027  Rata  ieri"};
        QTest::newRow("0: only on the day")
            << QList<Record>{AFFITTO} << "31/01/2027" << 0
            << QStringList{"31/01/2027  Affitto  oggi (rinnovo: 1 mese)"};
        QTest::newRow("0: not the day before")
            << QList<Record>{AFFITTO} << "30/01/2027" << 0 << QStringList{};
        // Deadlines in the list follow the same clamping as the occurrences: the rent of the 31st
        // falls on 28/02, then goes back to 31/03, and is absent on 30/03.
        QTest::newRow("month end clamped to February")
            << QList<Record>{AFFITTO} << "28/02/2027" << 0
            << QStringList{"28/02/2027  Affitto  oggi (rinnovo: 1 mese)"};
        QTest::newRow("and back to the 31st")
            << QList<Record>{AFFITTO} << "31/03/2027" << 0
            << QStringList{"31/03/2027  Affitto  oggi (rinnovo: 1 mese)"};
        QTest::newRow("not on the 30th of a long month")
            << QList<Record>{AFFITTO} << "30/03/2027" << 0 << QStringList{};
        QTest::newRow("29 February in a common year")
            << QList<Record>{BISESTILE} << "28/02/2029" << 0
            << QStringList{"28/02/2029  Assicurazione  oggi (rinnovo: 1 anno)"};
        QTest::newRow("not on 1 March of a common year")
            << QList<Record>{BISESTILE} << "01/03/2029" << 0 << QStringList{};
        QTest::newRow("no occurrence before the stored date")
            << QList<Record>{{"15/03/2027", "Rata", "", "1 mese"}} << "15/02/2027" << 0
            << QStringList{};
        // The item shown on 05/02 is the one of 31/01, 5 days earlier, although the next
        // occurrence of 28/02 is already nearer in the future. Looking just at occurrences from
        // today on would miss it.
        QTest::newRow("+5 over a renewal")
            << QList<Record>{{"31/01/2027", "Verifica", "+5", "1 mese"}} << "05/02/2027" << 0
            << QStringList{"31/01/2027  Verifica  da 5 giorni (rinnovo: 1 mese)"};
        // On 10/02 the stored 31/01 is over. For 28/02 the window opened 40 days earlier, on
        // 19/01, so that one is shown, 18 days ahead; the window of 31/03 opens on 19/02.
        QTest::newRow("long notice: the earliest of overlapping windows")
            << QList<Record>{{"31/01/2027", "Rata", "-40", "1 mese"}} << "10/02/2027" << 0
            << QStringList{"28/02/2027  Rata  tra 18 giorni (rinnovo: 1 mese)"};
        // Nine days from 01/01 reach 10/01, exactly the day on which the -5 notice opens. The
        // deadline itself, 14 days away, lies beyond the span and need not be inside it.
        QTest::newRow("days: whose notice starts within them")
            << QList<Record>{BOLLO, PASSAPORTO, AFFITTO} << "01/01/2027" << 9
            << QStringList{"15/01/2027  Bollo auto Panda  tra 14 giorni (rinnovo: 1 anno)"};
        QTest::newRow("days: the last day counts")
            << QList<Record>{BOLLO, AFFITTO} << "01/01/2027" << 30
            << QStringList{"15/01/2027  Bollo auto Panda  tra 14 giorni (rinnovo: 1 anno)",
                           "31/01/2027  Affitto  tra 30 giorni (rinnovo: 1 mese)"};
        // 25/12/2026 plus 10 is 04/01/2027, the last day of a span of 3 days from 01/01. The text
        // counts from today, hence 7 days and not 10.
        QTest::newRow("days: +N due within them")
            << QList<Record>{{"25/12/2026", "Ritiro", "+10", ""}} << "01/01/2027" << 3
            << QStringList{"25/12/2026  Ritiro  da 7 giorni"};
        // The occurrences of 08, 15, 22 and 29 January all lie in the span, yet one reminder gives
        // one line.
        QTest::newRow("days: shown once, by the earliest")
            << QList<Record>{{"01/01/2027", "Pastiglie", "0", "1 settimana"}} << "02/01/2027" << 30
            << QStringList{"08/01/2027  Pastiglie  tra 6 giorni (rinnovo: 1 settimana)"};
        // 400 days from 30/12/9999 end in the year 10000, so the end of the span passes the last
        // date that four digits can write. The search must still come to an end and find today's
        // occurrence.
        QTest::newRow("days: not past the year 9999")
            << QList<Record>{{"01/01/2027", "Ogni giorno", "", "1 giorno"}} << "30/12/9999" << 400
            << QStringList{"30/12/9999  Ogni giorno  oggi (rinnovo: 1 giorno)"};
        // 25/12/9999 plus 5 is today. Here too the occurrence lies before today while the span
        // runs beyond the last year.
        QTest::newRow("days: a +5 notice near the last day")
            << QList<Record>{{"01/01/2027", "Dopo", "+5", "1 giorno"}} << "30/12/9999" << 400
            << QStringList{"25/12/9999  Dopo  da 5 giorni (rinnovo: 1 giorno)"};
        // The next New Year's Day is 5 days away and within its notice of 10, but it belongs to
        // the year 10000 and is dropped. San Silvestro, 4 days away, is the last deadline there
        // can be.
        QTest::newRow("no deadline past 31/12/9999, whatever its notice")
            << QList<Record>{{"01/01/2027", "Capodanno", "-10", "1 anno"},
                             {"31/12/2027", "San Silvestro", "-10", "1 anno"}}
            << "27/12/9999" << 0
            << QStringList{"31/12/9999  San Silvestro  tra 4 giorni (rinnovo: 1 anno)"};
        QTest::newRow("a year 99 is of the 1900s")
            << QList<Record>{{"10/03/99", "Vecchio", "", "1 anno"}} << "10/03/2027" << 0
            << QStringList{"10/03/2027  Vecchio  oggi (rinnovo: 1 anno)"};
        // Escape, delete and the C1 control U+009D each become U+FFFD, and the tab becomes a
        // space. The escape after "1 anno" also makes the renewal unreadable, so the line has no
        // "(rinnovo: ...)" part.
        QTest::newRow("control characters made harmless")
            << QList<Record>{{"14/03/2027", "a\x1b[2Jb\x7f" + QString(QChar(0x9d)) + "c\td", "",
                              "1 anno\x1b"}}
            << "14/03/2027" << 0
            << QStringList{QString::fromUtf8("14/03/2027  a\xef\xbf\xbd[2Jb\xef\xbf\xbd"
                                             "\xef\xbf\xbd"
                                             "c d  oggi")};
        // C and A share a date and keep the order of their records; sorting by description as well
        // would put A first.
        QTest::newRow("sorted by deadline, then record")
            << QList<Record>{{"20/01/2027", "C", "-30", ""},
                             {"10/01/2027", "B", "-30", ""},
                             {"20/01/2027", "A", "-30", ""}}
            << "01/01/2027" << 0
            << QStringList{"10/01/2027  B  tra 9 giorni", "20/01/2027  C  tra 19 giorni",
                           "20/01/2027  A  tra 19 giorni"};
        // Runs of spaces are reduced to one, while the capitals stay as the user typed them.
        QTest::newRow("renewal as written, spacing tidied")
            << QList<Record>{{"01/01/2027", "X", "", " 2   ANNI"}} << "01/01/2027" << 0
            << QStringList{"01/01/2027  X  oggi (rinnovo: 2 ANNI)"};
        // A bad date or a bad notice drops the record, but a bad renewal just makes it a single
        // deadline. The last record has nothing but a date and is still listed: its empty
        // description leaves the two pairs of separating spaces side by side.
        QTest::newRow("bad and empty records left out, a bad renewal does not repeat")
            << QList<Record>{{"31/02/2027", "Nulla", "", ""},
                             {"", "", "", ""},
                             {"01/01/2027", "Una volta", "", "ogni tanto"},
                             {"01/01/2027", "Notice", "x", ""},
                             {"01/01/2027", "", "", ""}}
            << "01/01/2027" << 400
            << QStringList{"01/01/2027  Una volta  oggi", "01/01/2027    oggi"};
    }
    // More than a small sort's threshold: an unstable sort would mix their order.
    void manyDueOnOneDayKeepTheirRecordsOrder()
    {
        QList<Record> records;
        QStringList expected;
        for (int n = 1; n <= 40; ++n) {
            // The multiples of 3 up to 39 take the earlier date, which makes 13 early records
            // scattered among 27 later ones.
            const bool early = n % 3 == 0; // interleaved with earlier deadlines
            // Padded to two digits with a zero, so record 7 is R07 in the input and in both groups
            // of expected lines.
            const QString description = QString("R%1").arg(n, 2, 10, QChar('0'));
            // On 10/03 a notice of 30 days covers both 12/03 and 20/03, so all 40 records are due
            // at once.
            records << Record{early ? "12/03/2027" : "20/03/2027", description, "-30", ""};
            if (early)
                expected << "12/03/2027  " + description + "  tra 2 giorni";
        }
        // A second pass adds the later deadlines after all the early ones, each group in the order
        // of its records, which is what a stable sort by date gives.
        for (int n = 1; n <= 40; ++n)
            if (n % 3 != 0)
                expected << QString("20/03/2027  R%1  tra 10 giorni").arg(n, 2, 10, QChar('0'));
        QCOMPARE(DueLines(records, "10/03/2027", 0), expected);
    }

    void dueList()
    {
        QFETCH(QList<Record>, records);
        QFETCH(QString, today);
        QFETCH(int, days);
        QFETCH(QStringList, lines);
        QCOMPARE(DueLines(records, today, days), lines);
    }

    // Expects the messages in the order of the records. A message quotes the four fields with
    // outer spaces removed, then says what is wrong and what follows from it.
    void problemsReported_data()
    {
        QTest::addColumn<QList<Record>>("records");
        QTest::addColumn<QStringList>("problems");
        // A record made of nothing but spaces counts as empty and is passed over without a
        // message.
        QTest::newRow("good records and empty ones: none")
            << QList<Record>{BOLLO, {"  ", QString(35, ' '), "   ", "  "}, AFFITTO}
            << QStringList{};
        // Numbers start at 1 and count the good records too: BOLLO is record 2 and produces no
        // message, so the next one is record 3. A missing date and an impossible one have
        // different texts, and a bad renewal is reported although the deadline stays valid.
        QTest::newRow("each kind, by record number")
            << QList<Record>{{"31/02/2027", "Nulla  ", "-5 ", "1 anno"},
                             BOLLO,
                             {"", "Senza data", "", ""},
                             {"01/01/2027", "Preavviso", "5gg", ""},
                             {"01/01/2027", "Rinnovo", "", "ogni anno   "}}
            << QStringList{
                   "record 1 (data \"31/02/2027\", descrizione \"Nulla\", preavviso \"-5\", "
                   "rinnovo \"1 anno\"): la data non esiste o non è nella forma GG/MM/AAAA, "
                   "non è una scadenza",
                   "record 3 (data \"\", descrizione \"Senza data\", preavviso \"\", rinnovo "
                   "\"\"): "
                   "manca la data, non è una scadenza",
                   "record 4 (data \"01/01/2027\", descrizione \"Preavviso\", preavviso \"5gg\", "
                   "rinnovo \"\"): il preavviso non è un numero intero di giorni (come -5, 0 o "
                   "+1), non è una scadenza",
                   "record 5 (data \"01/01/2027\", descrizione \"Rinnovo\", preavviso \"\", "
                   "rinnovo \"ogni anno\"): il rinnovo non è nella forma \"5 anni\", \"6 mesi\", "
                   "\"4 settimane\" o \"15 giorni\": la scadenza vale come se non si rinnovasse"};
        // A long field is shortened and ends in an ellipsis, which keeps the message readable
        // however long the text in the record is.
        QTest::newRow("a renewal as long as a line, cut")
            << QList<Record>{{"01/01/2027", "Lungo", "", QString(10'000, 'x')}}
            << QStringList{QString::fromUtf8(
                   "record 1 (data \"01/01/2027\", descrizione \"Lungo\", preavviso \"\", "
                   "rinnovo \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…\"): il rinnovo non è "
                   "nella forma \"5 anni\", \"6 mesi\", \"4 settimane\" o \"15 giorni\": la "
                   "scadenza vale come se non si rinnovasse")};
        // One filled field is enough for a record not to count as empty, so the lack of a date is
        // reported.
        QTest::newRow("a renewal only")
            << QList<Record>{{"", "", "", "1 anno"}}
            << QStringList{"record 1 (data \"\", descrizione \"\", preavviso \"\", rinnovo "
                           "\"1 anno\"): manca la data, non è una scadenza"};
        QTest::newRow("a renewal count too large")
            << QList<Record>{{"01/01/2027", "Lungo", "", "36500 giorni"}}
            << QStringList{"record 1 (data \"01/01/2027\", descrizione \"Lungo\", preavviso "
                           "\"\", rinnovo \"36500 giorni\"): il numero del rinnovo è troppo "
                           "grande (al massimo 9999): la scadenza vale come se non si rinnovasse"};
        // Messages replace control characters as the due lines do: escape and bell become U+FFFD
        // and the tab a space.
        QTest::newRow("control characters cannot reach the terminal")
            << QList<Record>{{"\x1b[2J", "a\tb\x07", "", ""}}
            << QStringList{QString::fromUtf8("record 1 (data \"�[2J\", descrizione \"a b�\", "
                                             "preavviso \"\", rinnovo \"\"): la data non esiste "
                                             "o non è nella forma GG/MM/AAAA, non è una scadenza")};
    }
    void problemsReported()
    {
        QFETCH(QList<Record>, records);
        QFETCH(QStringList, problems);
        QStringList got;
        // Kept for the whole loop, so that the table is still there while the problems are put
        // into words.
        const Interpreted interpreted = Interpret(records);
        for (const RecordProblem &p : interpreted.in.problems)
            got << QString::fromStdString(DescribeProblem(p));
        QCOMPARE(got, problems);
    }

    // Compares a whole calendar byte for byte: one yearly deadline with a notice before it, and
    // one without renewal that has a notice after it and characters that iCalendar escapes.
    void calendarFile()
    {
        const Interpreted interpreted =
            Interpret({BOLLO, {"31/01/27", "Affitto; box, cantina\\", "+1", ""}});
        using namespace std::chrono;
        // A fixed moment makes the output repeatable. It appears in DTSTAMP as 20261218T130509Z.
        const sys_seconds stamp = sys_days(2026y / 12 / 18) + 13h + 5min + 9s;
        // DTEND is exclusive in iCalendar, so a whole day on 15/01 ends on 16/01. A notice of -5
        // becomes the alarm -P5D and +1 becomes P1D. The doubled backslash before n stands for the
        // two characters with which iCalendar writes a line break inside a text, not for a real
        // one.
        const QByteArray expected = "BEGIN:VCALENDAR\r\n"
                                    "VERSION:2.0\r\n"
                                    "PRODID:-//Scadiario//scadiario-scadenze//IT\r\n"
                                    "CALSCALE:GREGORIAN\r\n"
                                    "BEGIN:VEVENT\r\n"
                                    // The SHA-1 of "20270115\nBollo auto Panda", by sha1sum.
                                    "UID:50afdb46966bcc460be8881b341699c187d77c65@scadiario\r\n"
                                    "DTSTAMP:20261218T130509Z\r\n"
                                    "DTSTART;VALUE=DATE:20270115\r\n"
                                    "DTEND;VALUE=DATE:20270116\r\n"
                                    "RRULE:FREQ=YEARLY\r\n"
                                    "SUMMARY:Bollo auto Panda\r\n"
                                    "DESCRIPTION:Preavviso in gg.: -5\\nRinnovo di: 1 anno\r\n"
                                    "TRANSP:TRANSPARENT\r\n"
                                    "BEGIN:VALARM\r\n"
                                    "ACTION:DISPLAY\r\n"
                                    "DESCRIPTION:Bollo auto Panda\r\n"
                                    "TRIGGER:-P5D\r\n"
                                    "END:VALARM\r\n"
                                    "END:VEVENT\r\n"
                                    "BEGIN:VEVENT\r\n"
                                    "UID:110de5e9c5d3ef5832a2f79df1024ba4a81a66dd@scadiario\r\n"
                                    "DTSTAMP:20261218T130509Z\r\n"
                                    "DTSTART;VALUE=DATE:20270131\r\n"
                                    "DTEND;VALUE=DATE:20270201\r\n"
                                    "SUMMARY:Affitto\\; box\\, cantina\\\\\r\n"
                                    "DESCRIPTION:Preavviso in gg.: +1\\nRinnovo di: nessuno\r\n"
                                    "TRANSP:TRANSPARENT\r\n"
                                    "BEGIN:VALARM\r\n"
                                    "ACTION:DISPLAY\r\n"
                                    "DESCRIPTION:Affitto\\; box\\, cantina\\\\\r\n"
                                    "TRIGGER:P1D\r\n"
                                    "END:VALARM\r\n"
                                    "END:VEVENT\r\n"
                                    "END:VCALENDAR\r\n";
        QCOMPARE(QByteArray::fromStdString(CalendarOf(interpreted.in.reminders, stamp)), expected);
    }

    void calendarEventOfControlCharacters()
    {
        const QString description = "a\x1b[2Jb\x7f" + QString(QChar(0x9d)) + "c\td";
        // The temporary from Interpret lives until the end of the full expression, so its table is
        // still there while CalendarOf reads the reminders. The empty stamp is the epoch.
        const QByteArray ics = QByteArray::fromStdString(
            CalendarOf(Interpret({{"14/03/2027", description, "", ""}}).in.reminders, {}));
        // The literal is split before "c d" because a hexadecimal escape takes all the hex digits
        // that follow, and c is one of them.
        const QByteArray printable = "a\xef\xbf\xbd[2Jb\xef\xbf\xbd\xef\xbf\xbd"
                                     "c d";
        QVERIFY2(ics.contains("\r\nSUMMARY:" + printable + "\r\n"), ics);
        // Matches the alarm's DESCRIPTION, which is the bare text; the event's own begins with
        // "Preavviso in gg.:". The line breaks on both sides make sure that the whole line is
        // compared.
        QVERIFY2(ics.contains("\r\nDESCRIPTION:" + printable + "\r\n"), ics);
        // Cast to uchar because char may be signed, and the octets of U+FFFD would then be
        // negative and seem smaller than 0x20. A raw tab would fail as well.
        for (const char c : ics)
            QVERIFY2(uchar(c) >= 0x20 || c == '\r' || c == '\n', ics);
        // The loop lets delete pass, since 0x7f is above 0x20, and also U+009D, whose two UTF-8
        // octets are 0xc2 and 0x9d. Both are looked for by themselves.
        QVERIFY(!ics.contains('\x7f'));
        QVERIFY(!ics.contains("\xc2\x9d"));
    }

    // One calendar per event, each the whole calendar's event between the same first and last
    // lines, with the same UID.
    void calendarEventsOneEach()
    {
        using namespace std::chrono;
        const sys_seconds stamp = sys_days(2026y / 12 / 18) + 13h + 5min + 9s;
        // The same record comes twice so that one UID needs a suffix. The rent on the 31st needs
        // one event, so three reminders give three events.
        const Interpreted interpreted = Interpret({BOLLO, AFFITTO, BOLLO});
        const QByteArray whole =
            QByteArray::fromStdString(CalendarOf(interpreted.in.reminders, stamp));
        const std::vector<CalendarEvent> events = CalendarEvents(interpreted.in.reminders, stamp);
        QCOMPARE(events.size(), size_t(3));
        const QByteArray start = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                                 "PRODID:-//Scadiario//scadiario-scadenze//IT\r\n"
                                 "CALSCALE:GREGORIAN\r\n";
        const QByteArray end = "END:VCALENDAR\r\n";
        // Collects the bare events. With the common first and last lines put back around them,
        // they must equal the calendar written in one go.
        QByteArray joined = start;
        for (const CalendarEvent &event : events) {
            const QByteArray calendar = QByteArray::fromStdString(event.calendar);
            QVERIFY(calendar.startsWith(
                start + "BEGIN:VEVENT\r\nUID:" + QByteArray::fromStdString(event.uid) + "\r\n"));
            QVERIFY(calendar.endsWith("END:VEVENT\r\n" + end));
            QCOMPARE(calendar.count("BEGIN:VEVENT"), 1);
            // Cuts off the shared head and tail checked just above and leaves the text from
            // BEGIN:VEVENT to END:VEVENT.
            joined += calendar.mid(start.size()).chopped(end.size());
        }
        QCOMPARE(joined + end, whole);
        QCOMPARE(events[0].uid, "50afdb46966bcc460be8881b341699c187d77c65@scadiario");
        // The repeated record gets "-2" before the "@", while the first keeps the plain digest.
        // Without the suffix two events would have the same UID.
        QCOMPARE(events[2].uid, "50afdb46966bcc460be8881b341699c187d77c65-2@scadiario");
    }

    // Only DTSTAMP follows the moment of the export.
    void calendarEventsDependOnTheStampByOneLine()
    {
        using namespace std::chrono;
        const Interpreted interpreted = Interpret({BOLLO});
        const sys_seconds first = sys_days(2026y / 12 / 18) + 13h + 5min + 9s;
        const auto a = QByteArray::fromStdString(
            CalendarEvents(interpreted.in.reminders, first).front().calendar);
        // 400 days and a second after 18/12/2026 13:05:09 is 22/01/2028 13:05:10, so every part of
        // the stamp except the hour and the minutes changes.
        auto b = QByteArray::fromStdString(
            CalendarEvents(interpreted.in.reminders, first + days(400) + 1s).front().calendar);
        QByteArray withoutStamp = a;
        withoutStamp.replace("DTSTAMP:20261218T130509Z\r\n", "");
        // Proves that the stamp line was there to be removed. Had the replacement found nothing,
        // the comparison below would be weaker than it looks.
        QVERIFY(withoutStamp != a);
        QCOMPARE(b.replace("DTSTAMP:20280122T130510Z\r\n", ""), withoutStamp);
    }

    // A renewal that can be written as one rule gives one event. When the 29th or 30th meets
    // Februaries without that day, a second event covers those, and its lines follow those of the
    // first.
    void calendarRules_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("renewal");
        QTest::addColumn<QByteArrayList>("lines"); // each event's DTSTART, RRULE, EXDATE (cut)
        const QByteArray start = "DTSTART;VALUE=DATE:";
        QTest::newRow("no renewal") << "15/01/2027"
                                    << "" << QByteArrayList{start + "20270115"};
        QTest::newRow("bad renewal") << "15/01/2027"
                                     << "ogni tanto" << QByteArrayList{start + "20270115"};
        QTest::newRow("daily") << "15/01/2027"
                               << "1 giorno"
                               << QByteArrayList{start + "20270115", "RRULE:FREQ=DAILY"};
        QTest::newRow("15 days") << "15/01/2027"
                                 << "15 giorni"
                                 << QByteArrayList{start + "20270115",
                                                   "RRULE:FREQ=DAILY;INTERVAL=15"};
        QTest::newRow("weekly") << "15/01/2027"
                                << "1 settimana"
                                << QByteArrayList{start + "20270115", "RRULE:FREQ=WEEKLY"};
        QTest::newRow("4 weeks") << "15/01/2027"
                                 << "4 settimane"
                                 << QByteArrayList{start + "20270115",
                                                   "RRULE:FREQ=WEEKLY;INTERVAL=4"};
        // Every month has a 28th, so the rule needs no day: it is taken from DTSTART.
        QTest::newRow("monthly on the 28th")
            << "28/01/2027"
            << "1 mese" << QByteArrayList{start + "20270128", "RRULE:FREQ=MONTHLY"};
        // The 29th and the 30th: the months that have the day, and the Februaries that do not.
        QTest::newRow("monthly on the 29th")
            << "29/01/2027"
            << "1 mese"
            << QByteArrayList{start + "20270129",
                              "RRULE:FREQ=YEARLY;BYMONTH=1,3,4,5,6,7,8,9,10,11,12;BYMONTHDAY=29",
                              start + "20270228", "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1"};
        // Starting in February swaps the two parts: the first event takes the Februaries by their
        // last day, and the second starts on 29/03 for the other eleven months.
        QTest::newRow("monthly from 29 February")
            << "29/02/2028"
            << "1 mese"
            << QByteArrayList{start + "20280229", "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1",
                              start + "20280329",
                              "RRULE:FREQ=YEARLY;BYMONTH=1,3,4,5,6,7,8,9,10,11,12;BYMONTHDAY=29"};
        // Twelve months from a February are again a February, so one rule suffices, and day -1
        // gives the 29th or the 28th according to the year.
        QTest::newRow("29 February every 12 months")
            << "29/02/2028"
            << "12 mesi"
            << QByteArrayList{start + "20280229", "RRULE:FREQ=MONTHLY;INTERVAL=12;BYMONTHDAY=-1"};
        // The months reached are January, April, July and October, all of which have a 29th, so no
        // second event is needed.
        QTest::newRow("the 29th every 3 months, never in February")
            << "29/01/2027"
            << "3 mesi" << QByteArrayList{start + "20270129", "RRULE:FREQ=MONTHLY;INTERVAL=3"};
        // Steps of 5 months from January 2027 reach February after 25 months, in 2029, and then
        // every 5 years. In leap years such as 2044 the first rule already gives 29/02, so the
        // second event's 28/02 of that year has to be excluded.
        QTest::newRow("the 29th every 5 months: the common years' 28 February")
            << "29/01/2027"
            << "5 mesi"
            << QByteArrayList{start + "20270129", "RRULE:FREQ=MONTHLY;INTERVAL=5;BYMONTHDAY=29",
                              start + "20290228",
                              "RRULE:FREQ=YEARLY;INTERVAL=5;BYMONTH=2;BYMONTHDAY=28",
                              "EXDATE;VALUE=DATE:20440228,20640228,20840228"};
        // No February has a 30th, so the first rule skips them all and the second can take the
        // last day of each without exclusions. The step of 3 months meets February once a year.
        QTest::newRow("the 30th every 3 months")
            << "30/11/2027"
            << "3 mesi"
            << QByteArrayList{start + "20271130", "RRULE:FREQ=MONTHLY;INTERVAL=3;BYMONTHDAY=30",
                              start + "20280229", "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1"};
        // The first February comes 49 months after January 2027, in 2031, and then returns every 7
        // years, hence the start and the interval of the second event.
        QTest::newRow("the 30th every 7 months")
            << "30/01/2027"
            << "7 mesi"
            << QByteArrayList{start + "20270130", "RRULE:FREQ=MONTHLY;INTERVAL=7;BYMONTHDAY=30",
                              start + "20310228",
                              "RRULE:FREQ=YEARLY;INTERVAL=7;BYMONTH=2;BYMONTHDAY=-1"};
        // The first February of these falls in the year 10000, which has no date to write.
        QTest::newRow("the 30th every 2 months, from December 9999")
            << "30/12/9999"
            << "2 mesi"
            << QByteArrayList{start + "99991230", "RRULE:FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=30"};
        // Reached one month at a time, the first February is again that of the year 10000, so the
        // second event is left out here too.
        QTest::newRow("the 30th monthly, from November 9999")
            << "30/11/9999"
            << "1 mese" << QByteArrayList{start + "99991130", "RRULE:FREQ=MONTHLY;BYMONTHDAY=30"};
        QTest::newRow("the 29th every 2 months, from December 9999")
            << "29/12/9999"
            << "2 mesi"
            << QByteArrayList{start + "99991229", "RRULE:FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=29"};
        // A deadline on the 31st falls on the last day of whichever month it reaches, so day -1
        // describes August and February alike in a single rule.
        QTest::newRow("6 months on the 31st")
            << "31/08/2027"
            << "6 mesi"
            << QByteArrayList{start + "20270831", "RRULE:FREQ=MONTHLY;INTERVAL=6;BYMONTHDAY=-1"};
        QTest::newRow("yearly") << "31/12/2027"
                                << "1 anno"
                                << QByteArrayList{start + "20271231", "RRULE:FREQ=YEARLY"};
        // The 28th stays the 28th in leap years, so day -1 would be wrong here; a plain yearly
        // rule is right.
        QTest::newRow("yearly on 28 February")
            << "28/02/2027"
            << "1 anno" << QByteArrayList{start + "20270228", "RRULE:FREQ=YEARLY"};
        QTest::newRow("yearly on 29 February")
            << "29/02/2028"
            << "1 anno"
            << QByteArrayList{start + "20280229", "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1"};
        QTest::newRow("5 years on 29 February")
            << "29/02/2028"
            << "5 anni"
            << QByteArrayList{start + "20280229",
                              "RRULE:FREQ=YEARLY;INTERVAL=5;BYMONTH=2;BYMONTHDAY=-1"};
    }
    void calendarRules()
    {
        QFETCH(QString, date);
        QFETCH(QString, renewal);
        QFETCH(QByteArrayList, lines);
        QByteArray ics = QByteArray::fromStdString(
            CalendarOf(Interpret({{date, "X", "", renewal}}).in.reminders, {}));
        // Joins folded lines again, since a long EXDATE is spread over several and would otherwise
        // be cut at the first.
        ics.replace("\r\n ", "");
        QByteArrayList got;
        for (const QByteArray &line : ics.split('\n')) {
            // Splitting at the line feed leaves the carriage return at the end, and chopped(1)
            // removes it.
            if (line.startsWith("DTSTART") || line.startsWith("RRULE:"))
                got << line.chopped(1);
            else if (line.startsWith("EXDATE"))
                got << line.left(44);
        }
        QCOMPARE(got, lines);
    }

    // The second event of a reminder: the same texts and alarm, the first's UID with "-serie-2".
    // The last day that can be written has no DTEND, whose day would be past 9999. A description
    // of only spaces says so.
    void calendarSecondEventLastDayAndNoDescription()
    {
        // The first record gives two events, the second has the last day that can be written and a
        // description of 35 spaces.
        const Interpreted interpreted = Interpret({{"30/01/2027", "Rata", "-3", "1 mese"},
                                                   {"31/12/9999", QString(35, ' '), "", "1 anno"}});
        QByteArray ics = QByteArray::fromStdString(CalendarOf(interpreted.in.reminders, {}));
        // The last event has DURATION:P1D in place of DTEND, and its empty notice gives an alarm
        // at PT0S. Its digest is taken over the date and an empty text, so the spaces are dropped
        // before hashing and the replacement text "(senza descrizione)" does not enter the UID.
        const QByteArray expected =
            "BEGIN:VEVENT\r\n"
            // The SHA-1 of "20270130\nRata", by sha1sum.
            "UID:7f0f1bbb55934e0fb457cbba5facb620b8332a08@scadiario\r\n"
            "DTSTAMP:19700101T000000Z\r\n"
            "DTSTART;VALUE=DATE:20270130\r\n"
            "DTEND;VALUE=DATE:20270131\r\n"
            "RRULE:FREQ=MONTHLY;BYMONTHDAY=30\r\n"
            "SUMMARY:Rata\r\n"
            "DESCRIPTION:Preavviso in gg.: -3\\nRinnovo di: 1 mese\r\n"
            "TRANSP:TRANSPARENT\r\n"
            "BEGIN:VALARM\r\n"
            "ACTION:DISPLAY\r\n"
            "DESCRIPTION:Rata\r\n"
            "TRIGGER:-P3D\r\n"
            "END:VALARM\r\n"
            "END:VEVENT\r\n"
            "BEGIN:VEVENT\r\n"
            "UID:7f0f1bbb55934e0fb457cbba5facb620b8332a08-serie-2@scadiario\r\n"
            "DTSTAMP:19700101T000000Z\r\n"
            "DTSTART;VALUE=DATE:20270228\r\n"
            "DTEND;VALUE=DATE:20270301\r\n"
            "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1\r\n"
            "SUMMARY:Rata\r\n"
            "DESCRIPTION:Preavviso in gg.: -3\\nRinnovo di: 1 mese\r\n"
            "TRANSP:TRANSPARENT\r\n"
            "BEGIN:VALARM\r\n"
            "ACTION:DISPLAY\r\n"
            "DESCRIPTION:Rata\r\n"
            "TRIGGER:-P3D\r\n"
            "END:VALARM\r\n"
            "END:VEVENT\r\n"
            "BEGIN:VEVENT\r\n"
            // The SHA-1 of "99991231\n", by sha1sum.
            "UID:11ffd9867135c7a23ca6df9cfc89eb266d5b5318@scadiario\r\n"
            "DTSTAMP:19700101T000000Z\r\n"
            "DTSTART;VALUE=DATE:99991231\r\n"
            "DURATION:P1D\r\n"
            "RRULE:FREQ=YEARLY\r\n"
            "SUMMARY:(senza descrizione)\r\n"
            "DESCRIPTION:Preavviso in gg.: nessuno\\nRinnovo di: 1 anno\r\n"
            "TRANSP:TRANSPARENT\r\n"
            "BEGIN:VALARM\r\n"
            "ACTION:DISPLAY\r\n"
            "DESCRIPTION:(senza descrizione)\r\n"
            "TRIGGER:PT0S\r\n"
            "END:VALARM\r\n"
            "END:VEVENT\r\n";
        // The expected text starts at the first event, so the calendar's own head and tail are cut
        // away. 12 is the length of "END:VEVENT" with its CR LF.
        const qsizetype from = ics.indexOf("BEGIN:VEVENT");
        QCOMPARE(ics.mid(from, ics.lastIndexOf("END:VEVENT\r\n") + 12 - from), expected);
        // The vdir's files: one for each event.
        const std::vector<CalendarEvent> events = CalendarEvents(interpreted.in.reminders, {});
        QCOMPARE(events.size(), size_t(3));
        QCOMPARE(events[1].uid, "7f0f1bbb55934e0fb457cbba5facb620b8332a08-serie-2@scadiario");
    }

    // A line holds at most 75 octets, and these descriptions place the fold at different points
    // within a character. After "SUMMARY:" 67 octets remain: 22 characters of three octets take
    // 66, so the line must stop at 74.
    void calendarLinesFoldedWithoutCuttingCharacters_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("ASCII, 35 characters") << QString(35, 'a');
        QTest::newRow("two-octet characters") << QString::fromUtf8("è").repeated(35);
        QTest::newRow("three-octet characters") << QString::fromUtf8("€").repeated(35);
        // The leading "a" shifts the rest by one: 1 plus 22 times 3 fills the 67 octets exactly,
        // and the line reaches its full 75.
        QTest::newRow("shifted by one octet") << "a" + QString::fromUtf8("€").repeated(34);
        // Each of the 33 characters doubles when escaped. The 66 octets still fit after
        // "SUMMARY:", at 74, but not after the alarm's "DESCRIPTION:", where they make 78 and the
        // line is folded.
        QTest::newRow("escapes") << QString(",;\\").repeated(11);
        // Past what the archive keeps, folded twice: each continuation line too holds 75 octets.
        QTest::newRow("three lines") << QString(200, 'a');
    }
    void calendarLinesFoldedWithoutCuttingCharacters()
    {
        QFETCH(QString, description);
        const QByteArray ics = QByteArray::fromStdString(
            CalendarOf(Interpret({{"01/01/2027", description, "", ""}}).in.reminders, {}));
        QVERIFY(ics.endsWith("\r\n"));
        QCOMPARE(ics.count('\n'), ics.count("\r\n")); // every line ends with CR LF
        for (const QByteArray &line : ics.split('\n')) {
            QVERIFY2(line.size() <= 76, line); // 75 octets and the CR
            // A line is decoded by itself, so a character cut in two by the fold would show up as
            // U+FFFD.
            QVERIFY(!QString::fromUtf8(line).contains(QChar::ReplacementCharacter));
        }
        QByteArray unfolded = ics;
        unfolded.replace("\r\n ", "");
        // Stays empty if no summary line is found, and the comparison at the end then fails, as no
        // row has an empty description.
        QString summary;
        for (const QByteArray &line : unfolded.split('\n'))
            if (line.startsWith("SUMMARY:"))
                summary = QString::fromUtf8(line.mid(8).chopped(1));
        QString escaped = description;
        // The backslash comes first. Escaped last, it would also double the backslashes just added
        // before commas and semicolons.
        escaped.replace("\\", "\\\\").replace(",", "\\,").replace(";", "\\;");
        QCOMPARE(summary, escaped);
    }

    // The UIDs are SHA-1 digests: a description whose length meets the padding's boundaries (55
    // bytes fit one block with the length, 56 need a second one, 64 fill a block) must get the
    // digest every other tool gives. Digests by sha1sum.
    void sha1AtPaddingBoundaries_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("empty") << QByteArray()
                               << QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709");
        QTest::newRow("abc") << QByteArray("abc")
                             << QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d");
        QTest::newRow("the 56 bytes of the standard")
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
            << QByteArray("84983e441c3bd26ebaae4aa1f95129e5e54670f1");
        // Padding adds one byte and an 8-byte length: 55 + 1 + 8 is exactly 64, one block. At 56
        // the length no longer fits and a second block is needed.
        QTest::newRow("55 bytes") << QByteArray(55, 'a')
                                  << QByteArray("c1c8bbdc22796e28c0e15163d20899b65621d65a");
        QTest::newRow("56 bytes") << QByteArray(56, 'a')
                                  << QByteArray("c2db330f6083854c99d4b5bfb6e8f29f201be699");
        QTest::newRow("57 bytes") << QByteArray(57, 'a')
                                  << QByteArray("f08f24908d682555111be7ff6f004e78283d989a");
        // The single padding byte fills the block to 64, so the second one holds zeros and the
        // length. With 64 bytes of data the padding byte itself moves there.
        QTest::newRow("63 bytes") << QByteArray(63, 'a')
                                  << QByteArray("03f09f5b158a7a8cdad920bddc29b81c18a551f5");
        QTest::newRow("64 bytes") << QByteArray(64, 'a')
                                  << QByteArray("0098ba824b5c16427bd7a1122a5a442a25ec644d");
    }
    void sha1AtPaddingBoundaries()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, digest);
        QCOMPARE(QByteArray::fromStdString(Sha1Hex(bytes.toStdString())), digest);
    }

    // A UID depends on the date as read and on the description, plus a number for repeated
    // records. Calendar programs recognise an event by its UID, so a change in this rule would
    // turn events already imported into new ones.
    void eventUidsStayAndDiffer()
    {
        const Record a{"15/01/2027", "Bollo auto", "-5", "1 anno"};
        const Record sameDay{"15/1/27", "Bollo auto", "0", ""}; // the same deadline, retyped
        const Record other{"15/01/2027", "Bollo moto", "-5", "1 anno"};
        // Collects the UIDs in file order. Even with a suffix such a line stays below 75 octets,
        // so it is not folded and can be read without joining lines first.
        const auto uids = [](const QList<Record> &records) {
            QByteArrayList out;
            for (const QByteArray &line :
                 QByteArray::fromStdString(CalendarOf(Interpret(records).in.reminders, {}))
                     .split('\n'))
                if (line.startsWith("UID:"))
                    out << line.mid(4).chopped(1);
            return out;
        };
        const QByteArrayList first = uids({a, other, a});
        QCOMPARE(first.size(), 3);
        // chopped(10) takes off "@scadiario", so that the "-2" can be placed before it.
        QCOMPARE(first[2], first[0].chopped(10) + "-2@scadiario");
        // With another deadline put in front, the UIDs of the rest stay the same: they do not
        // depend on the position in the table.
        QCOMPARE(uids({BOLLO, a, other, a}).mid(1), first);
        QCOMPARE(uids({sameDay}).first(), first[0]);
        // A new notice or renewal is the same deadline: the event keeps its UID.
        QCOMPARE(uids({{"15/01/2027", "Bollo auto", "-30", "1 anno"}}).first(), first[0]);
        QCOMPARE(uids({{"15/01/2027", "Bollo auto", "-5", "2 anni"}}).first(), first[0]);
        QVERIFY(first[0] != first[1]);
        // A new date or a new description is another deadline: a new UID.
        QVERIFY(uids({{"16/01/2027", "Bollo auto", "-5", "1 anno"}}).first() != first[0]);
        QVERIFY(uids({{"15/01/2027", "Bollo auto rossa", "-5", "1 anno"}}).first() != first[0]);
        // The second event of a month end follows its first in all of this.
        const Record rata{"30/01/2027", "Rata", "-3", "1 mese"};
        const QByteArrayList both = uids({rata});
        QCOMPARE(both.size(), 2);
        // Every 5 months from 30/01/2027 the series meets its first February in 2029, so the
        // second event starts on another date and has another rule, and both UIDs are still the
        // same.
        QCOMPARE(uids({{"30/01/2027", "Rata", "+2", "5 mesi"}}), both);
        QVERIFY(uids({{"30/01/2027", "Rata mensile", "-3", "1 mese"}})[0] != both[0]);
    }
};

// Creates a main without an application object, since nothing here needs an event loop. The
// include after it brings in the code moc generates for a Q_OBJECT class defined in a source file;
// without it the program would not link.
QTEST_APPLESS_MAIN(TestReminders)
#include "tst_reminders.moc"
