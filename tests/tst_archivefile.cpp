/*
 * Tests the conversion between the archive's bytes and a record table in both directions, and what
 * loading, saving, creating and comparing the archive do to the files around it. Each test gets
 * its own temporary folder as working directory, because the calls made without a path look for
 * the archive there. Functions ending in _data fill a table of rows, and the function of the same
 * name without the suffix runs once for each row. Tests of the file system compare more than the
 * result: contents, inode, mode, or the folder's listing, to show that nothing was replaced or
 * left behind. Steps that depend on a refused permission run through RunUnprivileged, and those
 * that need a device node or another owner are skipped without root.
 */
#include "ArchiveFile.h"
#include "DescribeError.h"
#include "Fixtures.h"
#include "OtherCase.h"
#include "Unprivileged.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using Record = QStringList; // date, description, notice, renewal
// Makes the list type known to Qt's meta-object system, through which addColumn and QFETCH pass
// the values of a row.
Q_DECLARE_METATYPE(QList<Record>)

namespace {

// Each line is 60 characters (date 10, description 35, notice 3, renewal 12) and a CR LF, so 62
// bytes. The tests rely on this: left(62) is exactly the first record with its line end.
const QByteArray THREE_RECORDS = "01/01/2027Bollo auto                         -5 1 anno      \r\n"
                                 "15/03/2027Revisione caldaia                  0  2 anni      \r\n"
                                 "30/06/2027Passaporto                         +1 10 anni     \r\n";

// Reads the table back into plain lists, so that one comparison covers it whole. Records are
// numbered from 1, and the fields follow FIELD_LAYOUT, whose order must match the one written
// beside Record.
QList<Record> RecordsOf(const RecordTable &table)
{
    QList<Record> records;
    for (qint16 n = 1; n <= table.Count(); ++n) {
        Record r;
        for (const FieldLayout &f : FIELD_LAYOUT)
            r << QText(table.Field(f.column, n));
        records << r;
    }
    return records;
}

// Makes lines of full width that begin with their own number and go on with dots. The date field
// of record 999 is therefore "999.......", which tells a test which line of the file ended up in
// which record.
QByteArray Lines(int count)
{
    QByteArray out;
    for (int n = 1; n <= count; ++n)
        out += QByteArray::number(n).leftJustified(LINE_WIDTH, '.') + "\r\n";
    return out;
}

} // namespace

class TestArchiveFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Full path of the file that ARCHIVE_FILE_NAME names relative to the working directory. The
    // tests use both forms for the same file.
    QString archive;

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the files of the one before.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        QVERIFY(QDir::setCurrent(dir->path()));
        archive = dir->filePath(ARCHIVE_FILE_NAME);
    }
    void cleanup()
    {
        // The working directory is moved out before the folder is deleted. The owner's permissions
        // are then restored, since tests change them and removal needs write and search
        // permission. The results are not checked, because one test has already deleted the folder
        // by now.
        QDir::setCurrent(QDir::tempPath());
        QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        dir.reset();
    }

    // A line shorter than 60 characters gives shorter or empty fields, not padded ones: "A" is
    // {"A", "", "", ""}. Spaces that are in the file are kept as they are.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<Record>>("records");
        // What 60 spaces give: four fields filled to their widths of 10, 35, 3 and 12. Only a line
        // of no characters is skipped, so a line of spaces still takes a record number.
        const Record blank{"          ", QString(35, ' '), "   ", QString(12, ' ')};
        QTest::newRow("empty file") << QByteArray() << QList<Record>{};
        QTest::newRow("first line empty is skipped")
            << QByteArray("\r\nA\r\n") << QList<Record>{{"A", "", "", ""}};
        QTest::newRow("empty line between records is skipped")
            << QByteArray("A\r\n\r\nB\r\n") << QList<Record>{{"A", "", "", ""}, {"B", "", "", ""}};
        // Four line ends in a row: CR LF, LF, CR, CR LF. The lone CR is followed by another CR and
        // not by a LF, so it ends a line by itself.
        QTest::newRow("only empty lines") << QByteArray("\r\n\n\r\r\n") << QList<Record>{};
        QTest::newRow("line of spaces is a record")
            << QByteArray(60, ' ') + "\r\nX" << QList<Record>{blank, {"X", "", "", ""}};
        QTest::newRow("last line without line end")
            << QByteArray("A\r\nB") << QList<Record>{{"A", "", "", ""}, {"B", "", "", ""}};
        // The first 10 characters are the date and the 2 left over begin the description. The
        // fields are cut by position alone, whatever the text holds.
        QTest::newRow("12 characters")
            << QByteArray("0123456789ab\r\n") << QList<Record>{{"0123456789", "ab", "", ""}};
        // The renewal begins at character 48 and takes the rest of the line on loading, here 22
        // characters. The width of 12 is applied only when the table is formatted.
        QTest::newRow("70 characters keep the whole renewal")
            << QByteArray("D").leftJustified(48, '.') + "0123456789ABCDEFGHIJKL\r\n"
            << QList<Record>{{"D.........", QString(35, '.'), "...", "0123456789ABCDEFGHIJKL"}};
        QTest::newRow("padding kept")
            << THREE_RECORDS.left(62)
            << QList<Record>{
                   {"01/01/2027", "Bollo auto" + QString(25, ' '), "-5 ", "1 anno      "}};
        // Commas and quotes have no meaning in this format: the first 10 characters, quotes and
        // spaces included, are the date, and the description begins with the comma after them.
        QTest::newRow("commas, quotes, leading spaces")
            << QByteArray(" a,\"b\"    ,\"c\"")
            << QList<Record>{{" a,\"b\"    ", ",\"c\"", "", ""}};
        QTest::newRow("lone LF ends a line")
            << QByteArray("A\nB\n") << QList<Record>{{"A", "", "", ""}, {"B", "", "", ""}};
        QTest::newRow("lone CR ends a line")
            << QByteArray("A\rB\r") << QList<Record>{{"A", "", "", ""}, {"B", "", "", ""}};
        QTest::newRow("CR CR is an empty line, skipped")
            << QByteArray("A\r\rB") << QList<Record>{{"A", "", "", ""}, {"B", "", "", ""}};
        // Only CR followed by LF counts as one line end. In the opposite order the LF ends "A" and
        // the CR ends an empty line, which is skipped.
        QTest::newRow("LF CR is an empty line, skipped")
            << QByteArray("A\n\rB") << QList<Record>{{"A", "", "", ""}, {"B", "", "", ""}};
        QTest::newRow("mixed line ends")
            << QByteArray("A\r\nB\nC\rD")
            << QList<Record>{
                   {"A", "", "", ""}, {"B", "", "", ""}, {"C", "", "", ""}, {"D", "", "", ""}};
        // The bytes are read as Windows-1252: 0x80 is the euro sign and 0xE8 is è. 0x81 has no
        // character in that code page and becomes U+0081, so that it can be written back as the
        // same byte.
        QTest::newRow("code page") << QByteArray("\x80\xe8\x81")
                                   << QList<Record>{{QString::fromUtf8("€è\u0081"), "", "", ""}};
    }
    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<Record>, records);
        RecordTable table = TableOf({});
        QCOMPARE(ParseArchive(View(bytes), table), 0);
        QCOMPARE(RecordsOf(table), records);
        // The current record is number 1 after loading, also in the rows where the table stays
        // empty.
        QCOMPARE(table.Current(), 1);
    }

    void format_data()
    {
        QTest::addColumn<QList<Record>>("records");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no record") << QList<Record>{} << QByteArray();
        QTest::newRow("short fields padded")
            << QList<Record>{{"01/01/2027", "Bollo auto", "-5", "1 anno"}}
            << THREE_RECORDS.left(62);
        // Each field is cut to its own width: 16 characters to 10, 40 to 35, "+100" to "+10" and
        // the renewal to 12. In the expected bytes the second 0 after "+1" is therefore the first
        // character of the renewal, not the last one of the notice.
        QTest::newRow("long fields cut")
            << QList<Record>{{"01/01/2027 ore 9", QString(40, 'd'), "+100", "0123456789ABCDEF"}}
            << "01/01/2027" + QByteArray(35, 'd') + "+100123456789AB\r\n";
        // 10 spaces, the x and 49 more spaces make 60. An empty field must still fill its width,
        // or the fields after it would be read from the wrong columns.
        QTest::newRow("empty fields are spaces")
            << QList<Record>{{"", "x", "", ""}}
            << QByteArray(10, ' ') + "x" + QByteArray(49, ' ') + "\r\n";
    }
    void format()
    {
        QFETCH(QList<Record>, records);
        QFETCH(QByteArray, bytes);
        QCOMPARE(QBytes(FormatArchive(TableOf(records))), bytes);
    }

    void programsFileLoadsAndSavesUnchanged()
    {
        RecordTable table;
        QCOMPARE(ParseArchive(View(THREE_RECORDS), table), 0);
        QCOMPARE(table.Count(), 3);
        QCOMPARE(QBytes(FormatArchive(table)), THREE_RECORDS);
        // Three lines of 62 bytes. This checks the fixture itself, on whose widths the other tests
        // count when they cut it or change a byte at a fixed offset.
        QCOMPARE(THREE_RECORDS.size(), 186);
    }

    void everyByteSurvivesLoadAndSave()
    {
        // All bytes but the line ends, spread over lines of exactly 60 characters.
        QByteArray bytes;
        // CR and LF are left out because they would split the lines. NUL and the bytes without a
        // character in the code page stay in, which leaves 254 values.
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                bytes.append(char(b));
        // The 254 bytes are filled up with z to 300, five full lines. With every line at exactly
        // 60 characters, formatting has nothing to pad or cut, so the file must come back byte for
        // byte.
        bytes = bytes.leftJustified(5 * LINE_WIDTH, 'z');
        QByteArray file;
        for (int line = 0; line < 5; ++line)
            file += bytes.mid(line * LINE_WIDTH, LINE_WIDTH) + "\r\n";
        RecordTable table;
        ParseArchive(View(file), table);
        QCOMPARE(table.Count(), 5);
        QCOMPARE(QBytes(FormatArchive(table)), file);
    }

    // The table holds 999 records, and the loader returns how many more the file had: 1005 lines
    // leave out 6. Empty lines count neither as records nor as left out, and a last line without
    // line end counts as a record.
    void recordsPastTheTableAreCounted_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("leftOut");
        QTest::newRow("999 fit") << Lines(999) << 0;
        QTest::newRow("1005 lines") << Lines(1005) << 6;
        QTest::newRow("1003 lines, the last without line end") << Lines(1003).chopped(2) << 4;
        QTest::newRow("1000 lines, the last without line end") << Lines(1000).chopped(2) << 1;
        QTest::newRow("empty lines between are no records") << Lines(1000) + "\r\n" + Lines(5) << 6;
        // Each record here is followed by two empty lines, one ended by LF and one by CR, and
        // another empty line opens the file. Only the 1002 records count, so 3 are left out.
        QTest::newRow("empty lines do not count")
            << "\r\n" + Lines(1002).replace("\r\n", "\r\n\n\r") << 3;
    }
    void recordsPastTheTableAreCounted()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, leftOut);
        RecordTable table;
        QCOMPARE(ParseArchive(View(bytes), table), leftOut);
        QCOMPARE(table.Count(), 999);
        // The last record kept is the 999th of the file: the records left out are those at its
        // end.
        QCOMPARE(QText(table.Field(Column::Dates, 999)), "999.......");
    }

    void loadFromWorkingDirectory()
    {
        QVERIFY(WriteBytes(ARCHIVE_FILE_NAME, Lines(1001)));
        RecordTable table;
        const LoadResult result = LoadArchive(table);
        QVERIFY(!result.error.failed());
        QCOMPARE(result.recordsLeftOut, 2);
        QCOMPARE(table.Count(), 999);
        QCOMPARE(table.Current(), 1);
    }

    void loadFailures_data()
    {
        // 0 leaves the folder empty, 1 makes a folder with the archive's name, 2 makes a link with
        // that name whose target does not exist.
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << 0 << "Il file non esiste.";
        QTest::newRow("folder of that name")
            << 1 << "Al posto del file c'è una cartella con lo stesso nome.";
        QTest::newRow("dangling link") << 2 << "Il file non esiste.";
    }
    void loadFailures()
    {
        QFETCH(int, setup);
        QFETCH(QString, reason);
        if (setup == 1)
            QVERIFY(QDir().mkdir(ARCHIVE_FILE_NAME));
        if (setup == 2)
            QVERIFY(QFile::link("nowhere.TXT", ARCHIVE_FILE_NAME));
        // QDir::System is needed for the dangling link to be listed. The same listing is compared
        // after the load, which must neither create a file nor remove what it found.
        const QStringList before =
            QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        RecordTable table;
        QCOMPARE(QString::fromStdString(DescribeError(LoadArchive(table).error)), reason);
        // After a failed load the table is an empty one with current record 1, the same state an
        // empty file gives.
        QCOMPARE(table.Count(), 0);
        QCOMPARE(table.Current(), 1);
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
    }

    void loadAccessDenied()
    {
        QVERIFY(WriteBytes(ARCHIVE_FILE_NAME, THREE_RECORDS));
        QVERIFY(QFile::setPermissions(ARCHIVE_FILE_NAME, QFile::WriteOwner));
        // The hexadecimal digits are the rights of owner, user, group and others, so this is mode
        // 755. Others can enter the folder, and the refusal can then come only from the archive,
        // which gives nobody the right to read.
        QVERIFY(QFile::setPermissions(dir->path(), QFile::Permissions(0x7755)));
        // Root may read a file whatever its mode, so the load has to run without that privilege
        // for the mode to matter. What comes back is a number, compared here with the errno value.
        const int status = RunUnprivileged([] {
            RecordTable table;
            return ExitStatusOf(LoadArchive(table).error);
        });
        QCOMPARE(status, EACCES);
    }

    void saveWritesTheRecords()
    {
        RecordTable table = TableOf({{"01/01/2027", "Bollo auto", "-5", "1 anno"}});
        QVERIFY(!SaveArchive(table).failed());
        QCOMPARE(ReadBytes(archive), THREE_RECORDS.left(62));
        // Hidden files are listed too, so that a temporary file left by the save would show up
        // whatever its name.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{ARCHIVE_FILE_NAME});
    }

    // A table without records is stored as a file of 0 bytes, not by deleting the archive. Loading
    // that file is no error, unlike loading a missing one.
    void saveWithNoRecordEmptiesTheFile()
    {
        QVERIFY(WriteBytes(archive, THREE_RECORDS));
        QVERIFY(!SaveArchive(TableOf({})).failed());
        QCOMPARE(ReadBytes(archive), QByteArray());
        RecordTable table;
        QVERIFY(!LoadArchive(table).error.failed());
        QCOMPARE(table.Count(), 0);
    }

    void saveKeepsPermissions()
    {
        QVERIFY(WriteBytes(archive, THREE_RECORDS));
        const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(archive, mode));
        QVERIFY(!SaveArchive(TableOf({{"a", "b", "c", "d"}})).failed());
        // Besides the owner's and group's rights, Qt reports what the current user may do as
        // separate User flags. They are not part of the mode that was set and are masked out
        // before comparing.
        QCOMPARE(QFile::permissions(archive) & ~(QFile::ReadUser | QFile::WriteUser), mode);
    }

    void saveWritesThroughSymbolicLink()
    {
        QVERIFY(QDir().mkdir("real"));
        QVERIFY(WriteBytes("real/archive.txt", THREE_RECORDS));
        QVERIFY(QFile::link("real/archive.txt", ARCHIVE_FILE_NAME));
        QVERIFY(!SaveArchive(TableOf({})).failed());
        // A save that renamed a new file over the link's own name would turn the link into a file
        // and leave the real archive with its old records.
        QVERIFY(QFileInfo(ARCHIVE_FILE_NAME).isSymLink());
        QCOMPARE(ReadBytes("real/archive.txt"), QByteArray());
    }

    void saveInFolderThatTakesNoNewFile()
    {
        // The folder refuses a temporary file, the archive itself is writable: written in place.
        QVERIFY(WriteBytes(archive, THREE_RECORDS));
        QVERIFY(QFile::setPermissions(archive, QFile::ReadOther | QFile::WriteOther |
                                                   QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(dir->path(), QFile::ReadOther | QFile::ExeOther |
                                                       QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ExeOwner));
        const int status = RunUnprivileged([this] {
            return ExitStatusOf(SaveArchive(TableOf({{"a", "b", "c", "d"}}), NativePath(archive)));
        });
        QCOMPARE(status, 0);
        // One record at full width: a and 9 spaces, b and 34, c and 2, d and 11, which is 60
        // characters. The old file had 186 bytes, so a write in place must also cut off the rest.
        QCOMPARE(ReadBytes(archive), "a" + QByteArray(9, ' ') + "b" + QByteArray(34, ' ') + "c  d" +
                                         QByteArray(11, ' ') + "\r\n");
    }

    void failedSaveLeavesOldBytes_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("folder of that name") << "folder";
        QTest::newRow("file size limit") << "fsize";
        QTest::newRow("read-only file") << "readonly";
        QTest::newRow("read-only file of the saver's own") << "readonly own";
    }
    void failedSaveLeavesOldBytes()
    {
        QFETCH(QString, cause);
        // Ten records are 620 bytes, more than the 300 allowed in the size limit case, so that
        // save cannot finish.
        const RecordTable table = TableOf(QList<Record>(10, {"a", "b", "c", "d"}));
        FileError error;
        if (cause == "folder") {
            QVERIFY(QDir().mkdir(ARCHIVE_FILE_NAME));
            error = SaveArchive(table);
            QVERIFY(QFileInfo(ARCHIVE_FILE_NAME).isDir());
        } else if (cause == "fsize") {
            QVERIFY(WriteBytes(archive, THREE_RECORDS));
            rlimit old{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
            rlimit tight = old;
            // 300 bytes are enough for the 186 of the archive already there and too few for the
            // 620 to be written. The write therefore fails after a part of the data has gone out,
            // the moment at which an archive written directly would be damaged.
            tight.rlim_cur = 300;
            // By default SIGXFSZ ends the process. With the signal ignored, the write that passes
            // the limit fails with EFBIG instead, and the save can report it.
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
            const FileError saved = SaveArchive(table);
            error = saved;
            // Limit and handler are restored before the save's outcome is checked, since a failing
            // check returns from the function at once and the limit would then apply to the tests
            // that follow.
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
            std::signal(SIGXFSZ, oldHandler);
            QCOMPARE(ReadBytes(archive), THREE_RECORDS);
            QCOMPARE(saved.number, EFBIG);
            QVERIFY(QString::fromStdString(DescribeError(saved))
                        .startsWith(QString::fromUtf8("Il file supera il limite alla dimensione "
                                                      "dei file imposto a questo programma.")));
        } else {
            QVERIFY(WriteBytes(archive, THREE_RECORDS));
            QVERIFY(QFile::setPermissions(archive, QFile::ReadOwner | QFile::ReadOther));
            // Everyone may create and rename files in this folder, so a replacement through a
            // temporary file would be possible. Only the mode of the archive itself says no, and
            // the save must respect it.
            QVERIFY(QFile::setPermissions(dir->path(), QFile::Permissions(0x7777)));
            // Owned by the saver, the file could be replaced with the folder's leave alone.
            if (cause == "readonly own")
                QCOMPARE(chown(QFile::encodeName(archive), 65534, 65534), 0);
            const int status = RunUnprivileged(
                [&] { return ExitStatusOf(SaveArchive(table, NativePath(archive))); });
            QVERIFY(status > 0);
            // The unprivileged run hands back a number, not its FileError. A failed one is set
            // here by hand so that the check shared by the three branches also holds for this one.
            error.step = FileError::Step::Open;
            QCOMPARE(ReadBytes(archive), THREE_RECORDS);
        }
        QVERIFY(error.failed());
        // No temporary file may remain, hidden or not. A folder is not listed by QDir::Files, so
        // that case expects 0 entries and the others just the archive.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden).size(), cause == "folder" ? 0 : 1);
    }

    void hostileInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstDate");
        // 64 KiB that form a single line, because CR and LF are replaced by letters. The first 10
        // bytes are fixed so that the date expected for the row is known. Their literal is in two
        // parts because a hex escape takes in all the hex digits after it, and \x01 would swallow
        // "abcd".
        QByteArray binary = RandomBytes(64 * 1024, 7);
        binary.replace('\r', 'r').replace('\n', 'n').replace(0, 10,
                                                             "\x80\x8a\x9f\xa0\xff\x01"
                                                             "abcd");
        // The byte-order mark is not skipped. Its three bytes are read as three characters and
        // fill the first places of the date, which leaves room for only 7 of its 10 characters.
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xef\xbb\xbf"
                                                                  "01/01/2027Caff\xc3\xa8\r\n")
                                                    << 1 << QString::fromUtf8("ï»¿01/01/2");
        QTest::newRow("NUL in every field") << QByteArray(60, '\0') + "\r\n"
                                            << 1 << QString(10, QChar(0));
        QTest::newRow("line of 10 MiB") << QByteArray(10 << 20, 'x') << 1 << QString(10, 'x');
        QTest::newRow("100 000 lines, every other one empty")
            << Lines(100'000).replace("\r\n", "\r\n\r\n") << 999 << "1.........";
        QTest::newRow("100 000 lines") << Lines(100'000) << 999 << "1.........";
        QTest::newRow("not text at all")
            << binary << 1 << QString::fromUtf8("€ŠŸ\u00a0ÿ\u0001abcd");
    }
    void hostileInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        QFETCH(QString, firstDate);
        RecordTable table;
        const qsizetype leftOut = ParseArchive(View(bytes), table);
        QCOMPARE(table.Count(), count);
        QCOMPARE(QText(table.Field(Column::Dates, 1)), firstDate);
        // Only the two large rows fill the table. Both hold 100,000 records, the empty lines of
        // one not counting, so 99,001 are left out.
        QCOMPARE(leftOut, count == 999 ? 100'000 - 999 : 0);
        // In the line of 10 MiB more than ten million characters follow column 48. The renewal
        // kept in memory has to stay within 1,000 of them.
        QVERIFY(table.Field(Column::Renewals, 1).size() <= 1000);
        const QByteArray stored = QBytes(FormatArchive(table));
        // A stored record takes 62 bytes whatever was loaded, so the size of the file depends only
        // on the number of records.
        QCOMPARE(stored.size(), count * 62);
        // Applies to the short rows of a single line that fits in 60 characters. Nothing is cut
        // there, so the stored line must begin with the very bytes that were read, and only
        // padding may follow.
        if (bytes.size() < 100 && bytes.endsWith("\r\n") &&
            bytes.size() - 2 <= qsizetype(LINE_WIDTH))
            QCOMPARE(stored.left(bytes.size() - 2), bytes.left(bytes.size() - 2));
        // Storing may cut a long line the first time. From then on, loading and storing must
        // change nothing more.
        RecordTable again;
        ParseArchive(View(stored), again);
        QCOMPARE(QBytes(FormatArchive(again)), stored);
    }

    void saveLoadSaveIsStable()
    {
        // Random tables, with characters in and out of the code page and fields of any length.
        QRandomGenerator random(20261218);
        // NUL is added apart because fromUtf8 stops at it in a C string. Ā and ж are not in the
        // code page, while U+0081 and U+009D stand for bytes it leaves undefined. Line ends are
        // left out, as they would split a record.
        const QString alphabet =
            QString::fromUtf8(" aZ09,\"'.-+/èàù€“”\u0081\u009dĀж\t") + QChar(0);
        for (int round = 0; round < 200; ++round) {
            QList<Record> records(random.bounded(0, 40));
            for (Record &r : records) {
                // The upper bound is exclusive, so a field has 0 to 69 characters, which covers
                // empty fields and fields longer than each of the four widths. The fixed seed
                // gives the same tables on every run.
                for (int f = 0; f < COLUMN_COUNT; ++f) {
                    QString text;
                    for (int n = random.bounded(0, 70); n > 0; --n)
                        text += alphabet[random.bounded(alphabet.size())];
                    r << text;
                }
            }
            // Formatting may cut fields and cannot keep characters outside the code page, so the
            // random records are no measure for the result. The bytes of the first formatting are,
            // and loading them must reproduce them.
            const QByteArray first = QBytes(FormatArchive(TableOf(records)));
            RecordTable loaded;
            QCOMPARE(ParseArchive(View(first), loaded), 0);
            // A record with four empty fields is stored as 60 spaces, not as an empty line, so it
            // is still counted when loaded back.
            QCOMPARE(loaded.Count(), records.size());
            QCOMPARE(QBytes(FormatArchive(loaded)), first);
        }
    }

    // The file is read in pieces of 1 MiB: a record that straddles two pieces, a CR at the end of
    // one and its LF at the start of the next, and a line far longer than a piece.
    void loadAcrossPieces()
    {
        constexpr qsizetype PIECE = 1 << 20;
        QByteArray bytes = QByteArray(PIECE - 5, 'a') + "\r\n"; // ends 3 bytes before the boundary
        bytes += "0123456789straddling\r\n";                    // a record across the boundary
        // The next line's CR is the last byte of the second piece, its LF the first of the third.
        bytes += QByteArray(2 * PIECE - 1 - bytes.size(), 'b') + "\r\n";
        // This record begins one byte after the second boundary and runs across the next three,
        // with its line end in the sixth piece. Its date must still be read from its start, and
        // the text after it must come out as a record of its own.
        bytes += "D.........E" + QByteArray(3 * PIECE, 'r') + "\r\nlast";
        QCOMPARE(bytes[2 * PIECE - 1], '\r');
        QCOMPARE(bytes[2 * PIECE], '\n');
        QVERIFY(WriteBytes(archive, bytes));
        RecordTable table;
        const LoadResult result = LoadArchive(table);
        QVERIFY(!result.error.failed());
        QCOMPARE(table.Count(), 5);
        QCOMPARE(QText(table.Field(Column::Dates, 2)), "0123456789");
        QCOMPARE(QText(table.Field(Column::Descriptions, 2)), "straddling");
        QCOMPARE(QText(table.Field(Column::Dates, 3)), "bbbbbbbbbb");
        QCOMPARE(QText(table.Field(Column::Dates, 4)), "D.........");
        // The renewal is cut at 1,000 characters; what is stored (its first 12) is unchanged.
        QCOMPARE(QText(table.Field(Column::Renewals, 4)), QString(1000, 'r'));
        QCOMPARE(QText(table.Field(Column::Dates, 5)), "last");
        // The size in the fingerprint is that of the whole file, including the part of the long
        // line that the table does not keep.
        QCOMPARE(result.fingerprint.size, bytes.size());
    }

    void recordsPastTheTableAreCountedAcrossPieces()
    {
        // Both bytes of the line end become LF, so an empty line follows each record. The file has
        // 2,480,000 bytes and spans three pieces: the count of records left out must carry over
        // from one piece to the next.
        QVERIFY(WriteBytes(archive, Lines(40'000).replace("\r\n", "\n\n")));
        RecordTable table;
        const LoadResult result = LoadArchive(table);
        QCOMPARE(result.recordsLeftOut, 40'000 - 999);
        QCOMPARE(QText(table.Field(Column::Dates, 999)), "999.......");
    }

    // Only a regular file, or a link to one, is an archive: anything else is named, never read
    // (a FIFO would block, a device would feed the program without end) and never replaced.
    void notARegularFile_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<FileKind>("kind");
        QTest::addColumn<QString>("named");
        QTest::newRow("FIFO") << "fifo" << FileKind::Fifo << "FIFO";
        // The kind reported is that of the link's target, not of the link. A value of make that
        // begins with a slash is such a target.
        QTest::newRow("link to /dev/zero")
            << "/dev/zero" << FileKind::CharacterDevice << "dispositivo a caratteri";
        QTest::newRow("link to /dev/urandom")
            << "/dev/urandom" << FileKind::CharacterDevice << "dispositivo a caratteri";
        QTest::newRow("character device node")
            << "char" << FileKind::CharacterDevice << "dispositivo a caratteri";
        QTest::newRow("block device node")
            << "block" << FileKind::BlockDevice << "dispositivo a blocchi";
        QTest::newRow("socket") << "socket" << FileKind::Socket << "socket";
    }
    void notARegularFile()
    {
        QFETCH(QString, make);
        QFETCH(FileKind, kind);
        QFETCH(QString, named);
        const QByteArray name = ARCHIVE_FILE_NAME;
        if (make == "fifo") {
            QCOMPARE(mkfifo(name, 0644), 0);
        } else if (make.startsWith('/')) {
            QVERIFY(QFile::link(make, name));
        } else if (make == "socket") {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, name);
            QCOMPARE(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
            // Closing the descriptor does not remove the name that bind made: the socket stays in
            // the folder as a file, which is what the test needs.
            close(fd);
        } else {
            if (geteuid() != 0)
                QSKIP("making a device node needs root");
            // The null device and the first loop device, neither of them touched.
            const dev_t device = make == "char" ? makedev(1, 3) : makedev(7, 0);
            QCOMPARE(mknod(name, (make == "char" ? S_IFCHR : S_IFBLK) | 0666, device), 0);
        }
        struct stat before
        {
        };
        // lstat looks at the link itself, so in the rows with a link it is the link, not the
        // device, that must be the same afterwards.
        QCOMPARE(lstat(name, &before), 0);

        RecordTable table;
        const LoadResult loaded = LoadArchive(table);
        QVERIFY(loaded.error.refusedWhatIsThere());
        QCOMPARE(loaded.error.kind, kind);
        QVERIFY2(QString::fromStdString(DescribeError(loaded.error)).contains(named),
                 DescribeError(loaded.error).c_str());
        QCOMPARE(table.Count(), 0);

        const FileError saved = SaveArchive(TableOf({{"a", "b", "c", "d"}}));
        QVERIFY(saved.refusedWhatIsThere());
        QVERIFY(QString::fromStdString(DescribeError(saved)).contains(named));
        struct stat after
        {
        };
        QCOMPARE(lstat(name, &after), 0);
        // Same inode and same type and mode bits: the save neither renamed a new file over it nor
        // made it again. The listing that follows needs QDir::System to show devices, sockets and
        // FIFOs.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{ARCHIVE_FILE_NAME});
    }

    // Whether another program changed the file since it was loaded: by its bytes, not its times.
    void stateSinceLoad_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<ArchiveState>("state");
        QTest::newRow("untouched") << "" << ArchiveState::Unchanged;
        QTest::newRow("same bytes written again, newer time")
            << "rewrite" << ArchiveState::Unchanged;
        QTest::newRow("one byte changed, same size and time") << "byte" << ArchiveState::Changed;
        QTest::newRow("a record added") << "append" << ArchiveState::Changed;
        QTest::newRow("emptied") << "empty" << ArchiveState::Changed;
        QTest::newRow("deleted") << "delete" << ArchiveState::Gone;
        QTest::newRow("replaced by a FIFO") << "fifo" << ArchiveState::Gone;
    }
    void stateSinceLoad()
    {
        QFETCH(QString, change);
        QFETCH(ArchiveState, state);
        QVERIFY(WriteBytes(archive, THREE_RECORDS));
        RecordTable table;
        const LoadResult loaded = LoadArchive(table);
        QVERIFY(!loaded.error.failed());
        const QDateTime time = QFileInfo(archive).lastModified();
        if (change == "rewrite") {
            QVERIFY(WriteBytes(archive, THREE_RECORDS));
            QFile file(archive);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The time moves a minute ahead while the bytes stay the same. A comparison by time
            // would report a change here.
            QVERIFY(file.setFileTime(time.addSecs(60), QFileDevice::FileModificationTime));
        } else if (change == "byte") {
            QByteArray other = THREE_RECORDS;
            // Byte 70 is 8 bytes into the second line, which starts at 62, so its date becomes
            // "15/03/20X7". The size stays 186 and the old time is put back below, which leaves
            // the contents as the only difference.
            other[70] = 'X';
            QVERIFY(WriteBytes(archive, other));
            QFile file(archive);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
        } else if (change == "append") {
            QVERIFY(WriteBytes(archive, THREE_RECORDS + THREE_RECORDS.left(62)));
        } else if (change == "empty") {
            QVERIFY(WriteBytes(archive, QByteArray()));
        } else if (change == "delete") {
            QVERIFY(QFile::remove(archive));
        } else if (change == "fifo") {
            QVERIFY(QFile::remove(archive));
            QCOMPARE(mkfifo(ARCHIVE_FILE_NAME, 0644), 0);
        }
        // Gone covers both a missing file and something else in its place: the FIFO has the right
        // name but is not an archive, and opening it to compare could block.
        QCOMPARE(StateSince(loaded.fingerprint), state);
    }

    // After a store the window may go on: what it stored is then the file as it knows it, and only
    // a later change of another program counts.
    void storedBytesAreNoOtherChange()
    {
        QVERIFY(WriteBytes(archive, THREE_RECORDS));
        RecordTable table;
        QVERIFY(!LoadArchive(table).error.failed());
        table.StoreField(Column::Descriptions, u"Bollo auto moto");
        ArchiveFingerprint stored;
        // The save fills in a fingerprint of what it wrote. The one from the load would no longer
        // do, since the stored description differs from the loaded one.
        QVERIFY(!SaveArchive(table, ARCHIVE_FILE_NAME, &stored).failed());
        QCOMPARE(StateSince(stored), ArchiveState::Unchanged);
        QByteArray other = ReadBytes(archive);
        // Byte 12 is the third character of the first description. The size does not change, so
        // the difference has to be found in the contents.
        other[12] = 'X';
        QVERIFY(WriteBytes(archive, other));
        QCOMPARE(StateSince(stored), ArchiveState::Changed);
    }

    // Through the temporary file that replaces it, the archive keeps its owner, its group (a group
    // shared with others too) and its mode.
    void saveKeepsOwnerGroupAndMode_data()
    {
        QTest::addColumn<uint>("owner");
        QTest::addColumn<uint>("group");
        QTest::addColumn<uint>("mode");
        QTest::newRow("another user's") << 65534u << 65534u << 0604u;
        QTest::newRow("own, in a shared group") << 0u << 65534u << 0660u;
        QTest::newRow("another user's, in the saver's group") << 65534u << 0u << 0640u;
        QTest::newRow("set-group-ID kept") << 0u << 65534u << 02660u;
    }
    void saveKeepsOwnerGroupAndMode()
    {
        QFETCH(uint, owner);
        QFETCH(uint, group);
        QFETCH(uint, mode);
        if (geteuid() != 0)
            QSKIP("giving the archive to another user or group needs root");
        QVERIFY(WriteBytes(archive, THREE_RECORDS));
        QCOMPARE(chown(QFile::encodeName(archive), owner, group), 0);
        // The mode is set after the owner because changing the owner may clear the set-group-ID
        // bit, which one row depends on.
        QCOMPARE(chmod(QFile::encodeName(archive), mode), 0);
        struct stat before
        {
        };
        QCOMPARE(stat(QFile::encodeName(archive), &before), 0);
        QVERIFY(!SaveArchive(TableOf({{"01/01/2027", "Bollo auto", "-5", "1 anno"}})).failed());
        QCOMPARE(ReadBytes(archive), THREE_RECORDS.left(62));
        struct stat after
        {
        };
        QCOMPARE(stat(QFile::encodeName(archive), &after), 0);
        QVERIFY(after.st_ino != before.st_ino); // replaced, not written in place
        QCOMPARE(after.st_uid, uid_t(owner));
        QCOMPARE(after.st_gid, gid_t(group));
        // The mask drops the file type and keeps the permissions together with the set-user-ID,
        // set-group-ID and sticky bits, so the 02660 row is compared in full.
        QCOMPARE(after.st_mode & 07777, mode_t(mode));
    }

    // What is not a regular file is written to in place when the caller asks for it, as cp does:
    // it keeps its inode and its type, and no file is made beside it.
    void writeInPlaceIntoWhatIsNotAFile_data()
    {
        QTest::addColumn<QString>("make");
        QTest::newRow("FIFO with a reader") << "fifo";
        QTest::newRow("character device node") << "char";
    }
    void writeInPlaceIntoWhatIsNotAFile()
    {
        QFETCH(QString, make);
        const std::string name = "target";
        const std::string bytes = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
        if (make == "fifo") {
            QCOMPARE(mkfifo(name.c_str(), 0644), 0);
        } else {
            if (geteuid() != 0)
                QSKIP("making a device node needs root");
            // Numbered as the null device: written bytes go nowhere, and nothing else is touched.
            QCOMPARE(mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        }
        struct stat before
        {
        };
        QCOMPARE(lstat(name.c_str(), &before), 0);
        std::string read;
        std::thread reader;
        if (make == "fifo") {
            // Opening a FIFO for writing normally waits until somebody opens it for reading, so
            // the reader has to run in a thread of its own while the function under test writes.
            reader = std::thread([&] {
                const int fd = open(name.c_str(), O_RDONLY);
                char buffer[256];
                // Reading goes on until read returns 0, which happens once the writer has closed
                // its end. The :: is needed because the local string named read hides the
                // function.
                for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
                    read.append(buffer, std::size_t(got));
                close(fd);
            });
        }
        const FileError result = ReplaceFileContents(name, bytes, NotRegular::WriteInPlace);
        // The join comes before the checks: a check that fails returns at once, and destroying a
        // thread still joinable ends the program. It also makes the string complete before it is
        // compared.
        if (reader.joinable())
            reader.join();
        QVERIFY(!result.failed());
        if (make == "fifo")
            QCOMPARE(QByteArray::fromStdString(read), QByteArray::fromStdString(bytes));
        struct stat after
        {
        };
        QCOMPARE(lstat(name.c_str(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        // For the device node the device number must be the same too, as type and mode alone would
        // not show that it had become another device.
        QCOMPARE(after.st_rdev, before.st_rdev);
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{"target"});
        // Refused, it is left alone.
        const FileError refused = ReplaceFileContents(name, bytes, NotRegular::Refuse);
        // Nobody reads the FIFO any more at this point, so a refusal that came only after a
        // blocking open for writing would hang the test.
        QVERIFY(refused.refusedWhatIsThere());
        QCOMPARE(refused.kind, make == "fifo" ? FileKind::Fifo : FileKind::CharacterDevice);
    }

    // The new file cannot be given to the archive's owner: the archive is written in place, so it
    // stays its owner's.
    void saveThatCannotKeepTheOwnerWritesInPlace()
    {
        QVERIFY(WriteBytes(archive, THREE_RECORDS));
        QCOMPARE(chmod(QFile::encodeName(archive), 0666), 0);
        // Everyone may write to the folder and to the archive, so making a temporary file and
        // renaming it would both succeed. What an unprivileged process cannot do is give the new
        // file to another owner.
        QCOMPARE(chmod(QFile::encodeName(dir->path()), 0777), 0);
        struct stat before
        {
        };
        QCOMPARE(stat(QFile::encodeName(archive), &before), 0);
        const int status = RunUnprivileged([this] {
            return ExitStatusOf(SaveArchive(TableOf({{"01/01/2027", "Bollo auto", "-5", "1 anno"}}),
                                            NativePath(archive)));
        });
        QCOMPARE(status, 0);
        QCOMPARE(ReadBytes(archive), THREE_RECORDS.left(62));
        struct stat after
        {
        };
        QCOMPARE(stat(QFile::encodeName(archive), &after), 0);
        QCOMPARE(after.st_uid, before.st_uid);
        // The same inode shows that the file was written in place. The new contents are 62 bytes
        // against the old 186, so the comparison above also shows that the old end was cut off.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{ARCHIVE_FILE_NAME});
    }

    // A new archive is made only where there is none: whatever appeared there since the program
    // looked is kept, a link's file too, and a link to nothing makes no file.
    void createEmptyArchiveReplacesNothing_data()
    {
        QTest::addColumn<QString>("there");
        QTest::newRow("nothing") << "";
        QTest::newRow("a file") << "file";
        QTest::newRow("a link to a file") << "link";
        QTest::newRow("a link to nothing") << "dangling";
    }
    void createEmptyArchiveReplacesNothing()
    {
        QFETCH(QString, there);
        if (there == "file")
            QVERIFY(WriteBytes(archive, THREE_RECORDS));
        if (there == "link" || there == "dangling")
            QVERIFY(QFile::link("other.txt", ARCHIVE_FILE_NAME));
        if (there == "link")
            QVERIFY(WriteBytes("other.txt", THREE_RECORDS));
        const bool created = !CreateEmptyArchive().failed();
        QCOMPARE(created, there.isEmpty());
        // Existing contents must be untouched, and only the row with nothing there ends with an
        // empty file. "<unreadable>" is what ReadBytes returns for the link that leads nowhere.
        QCOMPARE(ReadBytes(archive), there.isEmpty()       ? QByteArray()
                                     : there == "dangling" ? QByteArray("<unreadable>")
                                                           : THREE_RECORDS);
        // An ordinary open that may create files follows a dangling link and makes its target. In
        // that row other.txt must therefore still be missing.
        QCOMPARE(QFile::exists("other.txt"), there == "link");
    }

    // An archive written on Windows may be named with other capitals: the files so named are
    // found by the folder's names alone, only regular files and links to them, and no other name.
    void archiveInOtherCase_data()
    {
        // "name" a file of that name; "folder:", "fifo:", "link:" (to a file), "dangling:" others.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("none") << QStringList{"other.txt"} << QStringList{};
        QTest::newRow("the archive's own name is not another case")
            << QStringList{"Scadiario.TXT"} << QStringList{};
        QTest::newRow("all small") << QStringList{"scadiario.txt"} << QStringList{"scadiario.txt"};
        QTest::newRow("all capitals, beside the archive")
            << QStringList{"SCADIARIO.TXT", "Scadiario.TXT"} << QStringList{"SCADIARIO.TXT"};
        // The order is by character code, where capitals come before small letters: "SC" sorts
        // before "Sc", and "Sc" before "sc".
        QTest::newRow("two, sorted by name")
            << QStringList{"scadiario.txt", "ScAdIaRiO.tXt", "SCADIARIO.TXT"}
            << QStringList{"SCADIARIO.TXT", "ScAdIaRiO.tXt", "scadiario.txt"};
        QTest::newRow("a link to a file")
            << QStringList{"link:scadiario.txt"} << QStringList{"scadiario.txt"};
        QTest::newRow("not a file")
            << QStringList{"folder:scadiario.txt", "fifo:SCADIARIO.TXT", "dangling:Scadiario.txt"}
            << QStringList{};
        QTest::newRow("names that only look alike")
            << QStringList{"scadiario.txt~",
                           "scadiario.tx",
                           "Scadiario.TXT.bak",
                           "scadiario_txt",
                           QString::fromUtf8("scadiar\u0131o.txt"),
                           QString::fromUtf8("\u017fcadiario.txt")}
            << QStringList{};
    }
    void archiveInOtherCase()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, found);
        for (const QString &entry : entries) {
            // Takes what follows the last colon. An entry without a prefix has no colon and comes
            // back whole, so it is made as an ordinary file by the last branch.
            const QString name = entry.section(':', -1);
            if (entry.startsWith("folder:"))
                QVERIFY(QDir().mkdir(name));
            else if (entry.startsWith("fifo:"))
                QCOMPARE(mkfifo(NativePath(name).c_str(), 0644), 0);
            else if (entry.startsWith("link:"))
                QVERIFY(WriteBytes("target.bin", THREE_RECORDS) && QFile::link("target.bin", name));
            else if (entry.startsWith("dangling:"))
                QVERIFY(QFile::link("missing.bin", name));
            else
                QVERIFY(WriteBytes(name, THREE_RECORDS));
        }
        QStringList names;
        for (const std::string &name : ArchiveInOtherCase())
            names << QString::fromStdString(name);
        QCOMPARE(names, found);
        // The same search with the folder given by its path must find the same names as the search
        // in the working directory, and return them without the folder in front.
        QStringList inFolder;
        for (const std::string &name : ArchiveInOtherCase(NativePath(dir->path())))
            inFolder << QString::fromStdString(name);
        QCOMPARE(inFolder, found);
    }

    // The working folder is deleted while the program runs: no retry can succeed, and the error
    // says why.
    void workingFolderDeleted()
    {
        QVERIFY(QDir().mkdir("work"));
        QVERIFY(QDir::setCurrent("work"));
        QVERIFY(WriteBytes(ARCHIVE_FILE_NAME, THREE_RECORDS));
        RecordTable table;
        const LoadResult loaded = LoadArchive(table);
        QVERIFY(!loaded.error.failed());
        // Deletes the whole temporary folder, with the working directory inside it. A false result
        // is accepted as long as "work" is gone, since that is all the checks below need.
        QVERIFY(QDir(dir->path()).removeRecursively() || !QDir(dir->path() + "/work").exists());
        QCOMPARE(StateSince(loaded.fingerprint), ArchiveState::Gone);
        const FileError saved = SaveArchive(table);
        QVERIFY(saved.folderGone);
        QCOMPARE(DescribeError(saved), "La cartella non esiste.");
        // Loading must give the same reason as saving: the folder is gone, which is a different
        // case from a file missing in a folder that exists.
        QVERIFY(LoadArchive(table).error.folderGone);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestArchiveFile)
#include "tst_archivefile.moc"
