#include "ArchiveFile.h"
#include "CodePage.h"
#include "Fixtures.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using Record = QStringList; // date, description, notice, renewal
Q_DECLARE_METATYPE(QList<Record>)

namespace {

const QByteArray THREE_RECORDS = "01/01/2027Bollo auto                         -5 1 anno      \r\n"
                                 "15/03/2027Revisione caldaia                  0  2 anni      \r\n"
                                 "30/06/2027Passaporto                         +1 10 anni     \r\n";

QList<Record> RecordsOf(const RecordTable &table)
{
    QList<Record> records;
    for (qint16 n = 1; n <= table.Count(); ++n) {
        Record r;
        for (const FieldLayout &f : FIELD_LAYOUT)
            r << table.Field(f.column, n);
        records << r;
    }
    return records;
}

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
    QString archive;

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        QVERIFY(QDir::setCurrent(dir->path()));
        archive = dir->filePath(ARCHIVE_FILE_NAME);
    }
    void cleanup()
    {
        QDir::setCurrent(QDir::tempPath());
        QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        dir.reset();
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<Record>>("records");
        const Record blank{"          ", QString(35, ' '), "   ", QString(12, ' ')};
        QTest::newRow("empty file") << QByteArray() << QList<Record>{};
        QTest::newRow("first line empty") << QByteArray("\r\nA\r\n") << QList<Record>{};
        QTest::newRow("data ends at empty line")
            << QByteArray("A\r\n\r\nB\r\n") << QList<Record>{{"A", "", "", ""}};
        QTest::newRow("line of spaces is a record")
            << QByteArray(60, ' ') + "\r\nX" << QList<Record>{blank, {"X", "", "", ""}};
        QTest::newRow("last line without line end")
            << QByteArray("A\r\nB") << QList<Record>{{"A", "", "", ""}, {"B", "", "", ""}};
        QTest::newRow("12 characters")
            << QByteArray("0123456789ab\r\n") << QList<Record>{{"0123456789", "ab", "", ""}};
        QTest::newRow("70 characters keep the whole renewal")
            << QByteArray("D").leftJustified(48, '.') + "0123456789ABCDEFGHIJKL\r\n"
            << QList<Record>{{"D.........", QString(35, '.'), "...", "0123456789ABCDEFGHIJKL"}};
        QTest::newRow("padding kept")
            << THREE_RECORDS.left(62)
            << QList<Record>{
                   {"01/01/2027", "Bollo auto" + QString(25, ' '), "-5 ", "1 anno      "}};
        QTest::newRow("commas, quotes, leading spaces")
            << QByteArray(" a,\"b\"    ,\"c\"")
            << QList<Record>{{" a,\"b\"    ", ",\"c\"", "", ""}};
        QTest::newRow("lone LF ends a line")
            << QByteArray("A\nB\n") << QList<Record>{{"A", "", "", ""}, {"B", "", "", ""}};
        QTest::newRow("lone CR ends a line")
            << QByteArray("A\rB\r") << QList<Record>{{"A", "", "", ""}, {"B", "", "", ""}};
        QTest::newRow("CR CR is an empty line")
            << QByteArray("A\r\rB") << QList<Record>{{"A", "", "", ""}};
        QTest::newRow("LF CR is an empty line")
            << QByteArray("A\n\rB") << QList<Record>{{"A", "", "", ""}};
        QTest::newRow("mixed line ends")
            << QByteArray("A\r\nB\nC\rD")
            << QList<Record>{
                   {"A", "", "", ""}, {"B", "", "", ""}, {"C", "", "", ""}, {"D", "", "", ""}};
        QTest::newRow("code page") << QByteArray("\x80\xe8\x81")
                                   << QList<Record>{{QString::fromUtf8("€è\u0081"), "", "", ""}};
    }
    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<Record>, records);
        RecordTable table = TableOf({});
        QCOMPARE(ParseArchive(bytes, table), 0);
        QCOMPARE(RecordsOf(table), records);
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
        QTest::newRow("long fields cut")
            << QList<Record>{{"01/01/2027 ore 9", QString(40, 'd'), "+100", "0123456789ABCDEF"}}
            << "01/01/2027" + QByteArray(35, 'd') + "+100123456789AB\r\n";
        QTest::newRow("empty fields are spaces")
            << QList<Record>{{"", "x", "", ""}}
            << QByteArray(10, ' ') + "x" + QByteArray(49, ' ') + "\r\n";
    }
    void format()
    {
        QFETCH(QList<Record>, records);
        QFETCH(QByteArray, bytes);
        QCOMPARE(FormatArchive(TableOf(records)), bytes);
    }

    void programsFileLoadsAndSavesUnchanged()
    {
        RecordTable table;
        QCOMPARE(ParseArchive(THREE_RECORDS, table), 0);
        QCOMPARE(table.Count(), 3);
        QCOMPARE(FormatArchive(table), THREE_RECORDS);
        QCOMPARE(THREE_RECORDS.size(), 186);
    }

    void everyByteSurvivesLoadAndSave()
    {
        // All bytes but the line ends, spread over lines of exactly 60 characters.
        QByteArray bytes;
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                bytes.append(char(b));
        bytes = bytes.leftJustified(5 * LINE_WIDTH, 'z');
        QByteArray file;
        for (int line = 0; line < 5; ++line)
            file += bytes.mid(line * LINE_WIDTH, LINE_WIDTH) + "\r\n";
        RecordTable table;
        ParseArchive(file, table);
        QCOMPARE(table.Count(), 5);
        QCOMPARE(FormatArchive(table), file);
    }

    void recordsPastTheTableAreCounted_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("leftOut");
        QTest::newRow("999 fit") << Lines(999) << 0;
        QTest::newRow("1005 lines") << Lines(1005) << 6;
        QTest::newRow("only up to the end of the data") << Lines(1000) + "\r\n" + Lines(5) << 1;
    }
    void recordsPastTheTableAreCounted()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, leftOut);
        RecordTable table;
        QCOMPARE(ParseArchive(bytes, table), leftOut);
        QCOMPARE(table.Count(), 999);
        QCOMPARE(table.Field(Column::Dates, 999), "999.......");
    }

    void loadFromWorkingDirectory()
    {
        QVERIFY(WriteBytes(ARCHIVE_FILE_NAME, Lines(1001)));
        RecordTable table;
        const LoadResult result = LoadArchive(table);
        QCOMPARE(result.error, LoadError::None);
        QCOMPARE(result.recordsLeftOut, 2);
        QCOMPARE(table.Count(), 999);
        QCOMPARE(table.Current(), 1);
    }

    void loadFailures_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<LoadError>("error");
        QTest::newRow("missing") << 0 << LoadError::NotFound;
        QTest::newRow("folder of that name") << 1 << LoadError::IsFolder;
        QTest::newRow("dangling link") << 2 << LoadError::NotFound;
    }
    void loadFailures()
    {
        QFETCH(int, setup);
        QFETCH(LoadError, error);
        if (setup == 1)
            QVERIFY(QDir().mkdir(ARCHIVE_FILE_NAME));
        if (setup == 2)
            QVERIFY(QFile::link("nowhere.TXT", ARCHIVE_FILE_NAME));
        const QStringList before =
            QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        RecordTable table;
        QCOMPARE(LoadArchive(table).error, error);
        QCOMPARE(table.Count(), 0);
        QCOMPARE(table.Current(), 1);
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
    }

    void loadAccessDenied()
    {
        QVERIFY(WriteBytes(ARCHIVE_FILE_NAME, THREE_RECORDS));
        QVERIFY(QFile::setPermissions(ARCHIVE_FILE_NAME, QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(dir->path(), QFile::Permissions(0x7755)));
        const int status = RunUnprivileged([] {
            RecordTable table;
            return int(LoadArchive(table).error);
        });
        QCOMPARE(status, int(LoadError::AccessDenied));
    }

    void saveWritesTheRecords()
    {
        RecordTable table = TableOf({{"01/01/2027", "Bollo auto", "-5", "1 anno"}});
        QCOMPARE(SaveArchive(table).error, SaveError::None);
        QCOMPARE(ReadBytes(archive), THREE_RECORDS.left(62));
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{ARCHIVE_FILE_NAME});
    }

    void saveWithNoRecordEmptiesTheFile()
    {
        QVERIFY(WriteBytes(archive, THREE_RECORDS));
        QCOMPARE(SaveArchive(TableOf({})).error, SaveError::None);
        QCOMPARE(ReadBytes(archive), QByteArray());
        RecordTable table;
        QCOMPARE(LoadArchive(table).error, LoadError::None);
        QCOMPARE(table.Count(), 0);
    }

    void saveKeepsPermissions()
    {
        QVERIFY(WriteBytes(archive, THREE_RECORDS));
        const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(archive, mode));
        QCOMPARE(SaveArchive(TableOf({{"a", "b", "c", "d"}})).error, SaveError::None);
        QCOMPARE(QFile::permissions(archive) & ~(QFile::ReadUser | QFile::WriteUser), mode);
    }

    void saveWritesThroughSymbolicLink()
    {
        QVERIFY(QDir().mkdir("real"));
        QVERIFY(WriteBytes("real/archive.txt", THREE_RECORDS));
        QVERIFY(QFile::link("real/archive.txt", ARCHIVE_FILE_NAME));
        QCOMPARE(SaveArchive(TableOf({})).error, SaveError::None);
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
            return int(SaveArchive(TableOf({{"a", "b", "c", "d"}}), archive).error);
        });
        QCOMPARE(status, int(SaveError::None));
        QCOMPARE(ReadBytes(archive), FormatArchive(TableOf({{"a", "b", "c", "d"}})));
    }

    void failedSaveLeavesOldBytes_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("folder of that name") << "folder";
        QTest::newRow("file size limit") << "fsize";
        QTest::newRow("read-only file") << "readonly";
    }
    void failedSaveLeavesOldBytes()
    {
        QFETCH(QString, cause);
        const RecordTable table = TableOf(QList<Record>(10, {"a", "b", "c", "d"}));
        SaveError error = SaveError::None;
        if (cause == "folder") {
            QVERIFY(QDir().mkdir(ARCHIVE_FILE_NAME));
            error = SaveArchive(table).error;
            QVERIFY(QFileInfo(ARCHIVE_FILE_NAME).isDir());
        } else if (cause == "fsize") {
            QVERIFY(WriteBytes(archive, THREE_RECORDS));
            rlimit old{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
            rlimit tight = old;
            tight.rlim_cur = 300;
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
            error = SaveArchive(table).error;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
            std::signal(SIGXFSZ, oldHandler);
            QCOMPARE(ReadBytes(archive), THREE_RECORDS);
        } else {
            QVERIFY(WriteBytes(archive, THREE_RECORDS));
            QVERIFY(QFile::setPermissions(archive, QFile::ReadOwner | QFile::ReadOther));
            QVERIFY(QFile::setPermissions(dir->path(), QFile::Permissions(0x7777)));
            error =
                SaveError(RunUnprivileged([&] { return int(SaveArchive(table, archive).error); }));
            QCOMPARE(ReadBytes(archive), THREE_RECORDS);
        }
        QVERIFY(error != SaveError::None);
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden).size(), cause == "folder" ? 0 : 1);
    }

    void hostileInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstDate");
        QByteArray binary = RandomBytes(64 * 1024, 7);
        binary.replace('\r', 'r').replace('\n', 'n');
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xef\xbb\xbf"
                                                                  "01/01/2027Caff\xc3\xa8\r\n")
                                                    << 1 << QString::fromUtf8("ï»¿01/01/2");
        QTest::newRow("NUL in every field") << QByteArray(60, '\0') + "\r\n"
                                            << 1 << QString(10, QChar(0));
        QTest::newRow("line of 10 MiB") << QByteArray(10 << 20, 'x') << 1 << QString(10, 'x');
        QTest::newRow("100 000 lines") << Lines(100'000) << 999 << "1.........";
        QTest::newRow("not text at all") << binary << 1 << CodePage::Decode(binary.constData(), 10);
    }
    void hostileInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        QFETCH(QString, firstDate);
        RecordTable table;
        const qsizetype leftOut = ParseArchive(bytes, table);
        QCOMPARE(table.Count(), count);
        QCOMPARE(table.Field(Column::Dates, 1), firstDate);
        QCOMPARE(leftOut, count == 999 ? 100'000 - 999 : 0);
        const QByteArray stored = FormatArchive(table);
        QCOMPARE(stored.size(), count * 62);
        if (bytes.size() < 100 && bytes.endsWith("\r\n") && bytes.size() - 2 <= LINE_WIDTH)
            QCOMPARE(stored.left(bytes.size() - 2), bytes.left(bytes.size() - 2));
        RecordTable again;
        ParseArchive(stored, again);
        QCOMPARE(FormatArchive(again), stored);
    }

    void saveLoadSaveIsStable()
    {
        // Random tables, with characters in and out of the code page and fields of any length.
        QRandomGenerator random(20261218);
        const QString alphabet =
            QString::fromUtf8(" aZ09,\"'.-+/èàù€“”\u0081\u009dĀж\t") + QChar(0);
        for (int round = 0; round < 200; ++round) {
            QList<Record> records(random.bounded(0, 40));
            for (Record &r : records) {
                for (int f = 0; f < COLUMN_COUNT; ++f) {
                    QString text;
                    for (int n = random.bounded(0, 70); n > 0; --n)
                        text += alphabet[random.bounded(alphabet.size())];
                    r << text;
                }
            }
            const QByteArray first = FormatArchive(TableOf(records));
            RecordTable loaded;
            QCOMPARE(ParseArchive(first, loaded), 0);
            QCOMPARE(loaded.Count(), records.size());
            QCOMPARE(FormatArchive(loaded), first);
        }
    }
};

QTEST_GUILESS_MAIN(TestArchiveFile)
#include "tst_archivefile.moc"
