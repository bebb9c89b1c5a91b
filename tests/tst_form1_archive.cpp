// The window and the archive file together: the first use of an empty archive, another program
// writing the file while the window is open, hostile files at start and a folder deleted meanwhile.
#include "ArchiveFile.h"
#include "Fixtures.h"
#include "Fonts.h"
#include "Form1Harness.h"
#include "Messages.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QByteArray A = "01/01/2027Bollo auto                         -5 1 anno      \r\n";
const QByteArray B = "15/03/2027Revisione caldaia                  0  2 anni      \r\n";

} // namespace

class TestForm1Archive : public QObject, Form1Harness
{
    Q_OBJECT

    // Clicks into a field, selects all and types, as a user does.
    void TypeInto(int field, const QString &text)
    {
        QTest::mouseClick(Text(field), Qt::LeftButton);
        Type(field, text);
    }

    // "&Fine", with the answers to the boxes it opens queued first.
    void Finish(std::initializer_list<QMessageBox::StandardButton> answers)
    {
        for (const QMessageBox::StandardButton answer : answers)
            boxes->Click(answer);
        Click(1);
        QTRY_COMPARE(boxes->Pending(), 0);
    }

private slots:
    void initTestCase() { RegisterFontSubstitutes(); }

    void init() { SetUp(); }
    void cleanup() { TearDown(); }

    // A new user starts with an empty file, or deletes the only record: what is typed before
    // "Aggiungi" has nowhere to go, so the fields take no typing and say what to do; after
    // "Aggiungi" what is typed is stored.
    void firstUse_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QByteArray>("saved");
        const QByteArray typed = "02/02/2028Nuova scadenza" + QByteArray(21, ' ');
        QTest::newRow("empty archive")
            << QByteArray() << " 1/ 0" << typed + QByteArray(15, ' ') + "\r\n";
        // The slot that falls out of use keeps its texts, and "Aggiungi" shows them again.
        QTest::newRow("only record deleted") << A << " 0/ 0" << typed + "-5 1 anno      \r\n";
    }
    void firstUse()
    {
        QFETCH(QByteArray, start);
        QFETCH(QString, position);
        QFETCH(QByteArray, saved);
        QVERIFY(WriteBytes(Archive(), start));
        Open();
        if (!start.isEmpty()) {
            boxes->Click(QMessageBox::Yes);
            Click(5); // "Annulla", the only record
            QTRY_COMPARE(boxes->Pending(), 0);
        }
        QCOMPARE(Text(5)->text(), position);
        for (int n = 1; n <= 4; ++n) {
            QVERIFY(Text(n)->isReadOnly());
            QVERIFY(Text(n)->placeholderText().contains("Aggiungi"));
        }
        TypeInto(1, "01/01/2027");
        TypeInto(2, "perso?");
        QCOMPARE(Text(1)->text(), QString());
        QCOMPARE(Text(2)->text(), QString());

        Click(4); // "&Aggiungi"
        QTRY_COMPARE(Text(5)->text(), " 1/ 1");
        for (int n = 1; n <= 4; ++n) {
            QVERIFY(!Text(n)->isReadOnly());
            QVERIFY(Text(n)->placeholderText().isEmpty());
        }
        TypeInto(1, "02/02/2028");
        TypeInto(2, "Nuova scadenza");
        Finish({QMessageBox::Yes});
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(ReadBytes(Archive()), saved);
    }

    // Another program changes the file while the window is open. At "Fine" and Yes the window asks
    // before replacing it, No being the default; No keeps the window and every edit.
    void anotherWriterAtFine_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("asked");
        QTest::newRow("rewritten with other bytes") << "other" << true;
        QTest::newRow("same size, one byte changed") << "byte" << true;
        QTest::newRow("rewritten with the same bytes") << "same" << false;
        QTest::newRow("deleted") << "delete" << false;
    }
    void anotherWriterAtFine()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, asked);
        QVERIFY(WriteBytes(Archive(), A));
        Open();
        TypeInto(2, "Bollo moto");
        QByteArray other = meanwhile == "byte" ? QByteArray(A).replace("Bollo", "Bolli") : A + B;
        if (meanwhile == "delete")
            QVERIFY(QFile::remove(Archive()));
        else
            QVERIFY(WriteBytes(Archive(), meanwhile == "same" ? A : other));
        const QByteArray mine = "01/01/2027Bollo moto                         -5 1 anno      \r\n";

        if (asked) {
            Finish({QMessageBox::Yes, QMessageBox::No});
            QCOMPARE(boxes->seen.size(), 2);
            QCOMPARE(boxes->seen[1].title, Messages::OVERWRITE_TITLE);
            QVERIFY(boxes->seen[1].text.contains("altro programma"));
            QCOMPARE(boxes->seen[1].defaultButton, QMessageBox::No);
            QVERIFY(ended->isEmpty());
            QVERIFY(form->isVisible());
            QCOMPARE(Text(2)->text(), "Bollo moto");
            QCOMPARE(ReadBytes(Archive()), other);
            Finish({QMessageBox::Yes, QMessageBox::Yes});
            QCOMPARE(boxes->seen.size(), 4);
        } else {
            Finish({QMessageBox::Yes});
            QCOMPARE(boxes->seen.size(), 1);
        }
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(ReadBytes(Archive()), mine);
    }

    // Anything but a regular file in the archive's place: named in the error box, the program
    // ends with status 1, nothing changed, and no wait for a FIFO's writer or a device's end.
    void notAFileAtStart_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("named");
        QTest::newRow("FIFO") << "fifo"
                              << "FIFO";
        QTest::newRow("link to /dev/zero") << "/dev/zero"
                                           << "dispositivo a caratteri";
        QTest::newRow("link to /dev/urandom") << "/dev/urandom"
                                              << "dispositivo a caratteri";
    }
    void notAFileAtStart()
    {
        QFETCH(QString, make);
        QFETCH(QString, named);
        if (make == "fifo")
            QCOMPARE(mkfifo(ARCHIVE_FILE_NAME, 0644), 0);
        else
            QVERIFY(QFile::link(make, ARCHIVE_FILE_NAME));
        boxes->Click(QMessageBox::Ok);
        Open();
        QTRY_COMPARE(EndStatus(), 1);
        QCOMPARE(boxes->seen.size(), 1);
        QVERIFY2(boxes->seen[0].text.contains(named), qPrintable(boxes->seen[0].text));
        QVERIFY(!boxes->seen[0].text.contains("file vuoto"));
        QCOMPARE(QFileInfo(ARCHIVE_FILE_NAME).isSymLink(), make != "fifo");
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(),
                 1);
    }

    // The working folder is deleted while the window is open: the save cannot succeed, now or on
    // a retry, and the box says so instead of naming an empty folder and asking to try again.
    void folderDeletedWhileOpen()
    {
        QVERIFY(QDir().mkdir("work"));
        QVERIFY(QDir::setCurrent("work"));
        QVERIFY(WriteBytes(Archive(), A));
        Open();
        QVERIFY(QDir(dir->filePath("work")).removeRecursively());
        Finish({QMessageBox::Yes, QMessageBox::Ok});
        QCOMPARE(boxes->seen.size(), 2);
        const QString text = boxes->seen[1].text;
        QVERIFY2(text.contains("non esiste più"), qPrintable(text));
        QVERIFY2(!text.contains("di nuovo"), qPrintable(text));
        QVERIFY(ended->isEmpty());
        QVERIFY(form->isVisible());
    }

    // The advice to create an empty file is given only where there is no file: in place of one
    // that cannot be read, it would replace the archive.
    void emptyFileAdvisedOnlyWithoutFile_data()
    {
        QTest::addColumn<LoadError>("error");
        QTest::addColumn<bool>("advised");
        QTest::newRow("no file") << LoadError::NotFound << true;
        QTest::newRow("access denied") << LoadError::AccessDenied << false;
        QTest::newRow("read error") << LoadError::ReadFailed << false;
        QTest::newRow("FIFO") << LoadError::NotRegularFile << false;
    }
    void emptyFileAdvisedOnlyWithoutFile()
    {
        QFETCH(LoadError, error);
        QFETCH(bool, advised);
        LoadResult result;
        result.error = error;
        result.kind = FileKind::Fifo;
        QCOMPARE(Messages::LoadFailed(result, "/home/anna").contains("file vuoto"), advised);
    }
};

QTEST_MAIN(TestForm1Archive)
#include "tst_form1_archive.moc"
