/*
 * Checks the record table on its own, with no window or archive file, by loading it with made-up
 * records and reading slots, position and count back. Records are numbered from 1, and slot 0 is
 * where the position goes once the only record is removed. Count and position are separate: with a
 * count of 0 the position is 0 on a new table or after the last removal, but 1 after loading an
 * empty archive. Each test builds its own table, mostly through one helper whose texts show which
 * record and column they came from.
 */
#include "Fixtures.h"
#include "RecordTable.h"

#include <QStringList>
#include <QTest>

namespace {

// For "A" the slot gets "date A", "A", "nA" and "rA", so a text that lands in the wrong column or
// slot shows up in a comparison. An empty list still runs the two load calls, which leaves the
// position at 1 with no records.
RecordTable TableOfDescriptions(const QStringList &descriptions)
{
    RecordTable table;
    table.BeginLoad();
    table.ForgetRecords();
    for (const QString &d : descriptions)
        table.AddLoadedRecord(("date " + d).toStdU16String(), d.toStdU16String(),
                              ("n" + d).toStdU16String(), ("r" + d).toStdU16String());
    return table;
}

// Both ends are included, and slots past the count can be read too.
QStringList Descriptions(const RecordTable &table, qint16 from, qint16 to)
{
    QStringList out;
    for (qint16 n = from; n <= to; ++n)
        out << QText(table.Field(Column::Descriptions, n));
    return out;
}

} // namespace

class TestRecordTable : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty()
    {
        RecordTable table;
        QCOMPARE(table.Current(), 0);
        QCOMPARE(table.Count(), 0);
        // The highest slot number that can be read; it is empty before anything is loaded.
        QCOMPARE(QText(table.Field(Column::Renewals, RecordTable::SLOT_COUNT - 1)), QString());
    }

    void loadedRecordsFillSlotsFromOne()
    {
        RecordTable table = TableOfDescriptions({"A", "B"});
        QCOMPARE(table.Current(), 1);
        QCOMPARE(table.Count(), 2);
        QCOMPARE(QText(table.Field(Column::Dates, 2)), "date B");
        QCOMPARE(QText(table.Field(Column::Notices, 2)), "nB");
        QCOMPARE(QText(table.Field(Column::Renewals, 1)), "rA");
        QCOMPARE(QText(table.Field(Column::Descriptions, 0)), QString());
    }

    void browsing_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("startAt"); // 0 means as loaded
        QTest::addColumn<QString>("moves");
        QTest::addColumn<int>("expected");
        QTest::newRow("previous on first stays") << QStringList{"A", "B"} << 0 << "-" << 1;
        QTest::newRow("next on last stays") << QStringList{"A", "B"} << 0 << "+++" << 2;
        QTest::newRow("there and back") << QStringList{"A", "B", "C"} << 0 << "++-" << 2;
        // With no records the position stays at the 1 that loading set: it neither drops to 0 nor
        // moves on to 2.
        QTest::newRow("empty archive just loaded") << QStringList{} << 0 << "+-+" << 1;
    }
    void browsing()
    {
        QFETCH(QStringList, records);
        QFETCH(QString, moves);
        QFETCH(int, expected);
        RecordTable table = TableOfDescriptions(records);
        for (QChar move : moves)
            move == '+' ? table.MoveNext() : table.MovePrevious();
        QCOMPARE(table.Current(), expected);
    }

    void browsingAfterLastRemovedStaysAtZero()
    {
        RecordTable table = TableOfDescriptions({"A"});
        QVERIFY(table.RemoveCurrent());
        table.MoveNext();
        table.MovePrevious();
        QCOMPARE(table.Current(), 0);
    }

    void remove_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("current");
        // Removing B from A, B, C moves C down into slot 2 and the position stays at 2, now on C.
        // Only removing the last record makes the position step back, from 3 to 2.
        QTest::newRow("middle") << 2 << QStringList{"A", "C"} << 2;
        QTest::newRow("last") << 3 << QStringList{"A", "B"} << 2;
        QTest::newRow("first") << 1 << QStringList{"B", "C"} << 1;
    }
    void remove()
    {
        QFETCH(int, at);
        QFETCH(QStringList, left);
        QFETCH(int, current);
        RecordTable table = TableOfDescriptions({"A", "B", "C"});
        // Loading leaves the position at 1, so the "first" row makes no move.
        while (table.Current() < at)
            table.MoveNext();
        QVERIFY(table.RemoveCurrent());
        QCOMPARE(table.Count(), 2);
        QCOMPARE(table.Current(), current);
        QCOMPARE(Descriptions(table, 1, 2), left);
        // The slot that fell out of use keeps a copy of the record that was last.
        QCOMPARE(QText(table.Field(Column::Descriptions, 3)), "C");
        QCOMPARE(QText(table.Field(Column::Renewals, 3)), "rC");
        // The other columns must move along with the descriptions, or a record would end up with
        // another one's notice.
        QCOMPARE(QText(table.Field(Column::Notices, 2)), "n" + left[1]);
    }

    void removingTheOnlyRecordLeavesSlotZero()
    {
        RecordTable table = TableOfDescriptions({"A"});
        QVERIFY(table.RemoveCurrent());
        QCOMPARE(table.Count(), 0);
        QCOMPARE(table.Current(), 0);
        // With the position at 0 the text goes to slot 0, and slot 1 keeps what the removed record
        // held.
        table.StoreField(Column::Dates, u"typed");
        QCOMPARE(QText(table.Field(Column::Dates, 0)), "typed");
        QCOMPARE(QText(table.Field(Column::Dates, 1)), "date A");
    }

    void appendShowsWhatTheSlotHeld()
    {
        RecordTable table = TableOfDescriptions({"A", "B", "C"});
        table.MoveNext();
        table.MoveNext();
        // Removes C at position 3, which leaves count and position at 2; the append then takes
        // slot 3 again without clearing it.
        QVERIFY(table.RemoveCurrent());
        QVERIFY(table.AppendRecord());
        QCOMPARE(table.Current(), 3);
        QCOMPARE(table.Count(), 3);
        QCOMPARE(QText(table.Field(Column::Descriptions, 3)), "C");
        QCOMPARE(QText(table.Field(Column::Dates, 3)), "date C");
    }

    void textStoredOnEmptyArchiveBecomesRecordOnAppend()
    {
        RecordTable table = TableOfDescriptions({});
        // The position is 1 while the count is 0, so the text waits in slot 1 and the append
        // counts that slot as record 1.
        table.StoreField(Column::Descriptions, u"held");
        QCOMPARE(table.Count(), 0);
        QVERIFY(table.AppendRecord());
        QCOMPARE(table.Current(), 1);
        QCOMPARE(table.Count(), 1);
        QCOMPARE(QText(table.Field(Column::Descriptions, 1)), "held");
    }

    void fullTableRefusesAppendAndLoad()
    {
        RecordTable table;
        table.BeginLoad();
        table.ForgetRecords();
        for (int n = 1; n <= RecordTable::MAX_RECORDS; ++n)
            QVERIFY(table.AddLoadedRecord(u"d", QString::number(n).toStdU16String(), u"", u""));
        QVERIFY(!table.AddLoadedRecord(u"d", u"1000", u"", u""));
        while (table.Current() < table.Count())
            table.MoveNext();
        QVERIFY(!table.AppendRecord());
        QCOMPARE(table.Count(), RecordTable::MAX_RECORDS);
        QCOMPARE(table.Current(), RecordTable::MAX_RECORDS);
        // The refused record must not have overwritten the last slot.
        QCOMPARE(QText(table.Field(Column::Descriptions, 999)), "999");
    }

    void removeWithNoRecordChangesNothing_data()
    {
        QTest::addColumn<bool>("justLoaded");
        QTest::newRow("empty archive just loaded") << true;
        QTest::newRow("after the last record was removed") << false;
    }
    void removeWithNoRecordChangesNothing()
    {
        QFETCH(bool, justLoaded);
        RecordTable table = TableOfDescriptions(justLoaded ? QStringList{} : QStringList{"A"});
        if (!justLoaded)
            QVERIFY(table.RemoveCurrent());
        // The position differs between the two rows, 1 after loading and 0 after the removal, so
        // it is compared with itself.
        const qint16 current = table.Current();
        QVERIFY(!table.RemoveCurrent());
        QCOMPARE(table.Count(), 0);
        QCOMPARE(table.Current(), current);
    }
};

// The table needs no application object or event loop.
QTEST_APPLESS_MAIN(TestRecordTable)
#include "tst_recordtable.moc"
