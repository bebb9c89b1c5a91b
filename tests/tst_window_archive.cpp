// The window and the archive file together: the first use of an empty archive, another program
// writing the file while the window is open, hostile files at start and a folder deleted meanwhile.
#include "ArchiveFile.h"
#include "Fixtures.h"
#include "Messages.h"
#include "WindowHarness.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray A = "01/01/2027Bollo auto                         -5 1 anno      \r\n";
const QByteArray B = "15/03/2027Revisione caldaia                  0  2 anni      \r\n";

constexpr uid_t NOBODY = 65534;

} // namespace

class TestWindowArchive : public QObject, WindowHarness
{
    Q_OBJECT

    // Clicks into a field, selects all and types, as a user does.
    void TypeInto(QLineEdit *field, const QString &text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        Type(field, text);
    }

    // "&Fine", with the answers to the boxes it opens queued first.
    void Finish(std::initializer_list<QMessageBox::StandardButton> answers)
    {
        for (const QMessageBox::StandardButton answer : answers)
            boxes->Click(answer);
        Click(Ui().finishButton);
        QTRY_COMPARE(boxes->Pending(), 0);
    }

private slots:
    void initTestCase() { SetUpTestCase(); }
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
            Click(Ui().deleteButton); // "Annulla", the only record
            QTRY_COMPARE(boxes->Pending(), 0);
        }
        QCOMPARE(Ui().positionBox->text(), position);
        for (QLineEdit *field : Ui().Fields()) {
            QVERIFY(field->isReadOnly());
            QVERIFY(field->placeholderText().contains("Aggiungi"));
        }
        TypeInto(Ui().dateBox, "01/01/2027");
        TypeInto(Ui().descriptionBox, "perso?");
        QCOMPARE(Ui().dateBox->text(), QString());
        QCOMPARE(Ui().descriptionBox->text(), QString());

        Click(Ui().addButton); // "&Aggiungi"
        QTRY_COMPARE(Ui().positionBox->text(), " 1/ 1");
        for (QLineEdit *field : Ui().Fields()) {
            QVERIFY(!field->isReadOnly());
            QVERIFY(field->placeholderText().isEmpty());
        }
        TypeInto(Ui().dateBox, "02/02/2028");
        TypeInto(Ui().descriptionBox, "Nuova scadenza");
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
        TypeInto(Ui().descriptionBox, "Bollo moto");
        QByteArray other = meanwhile == "byte" ? QByteArray(A).replace("Bollo", "Bolli") : A + B;
        if (meanwhile == "delete")
            QVERIFY(QFile::remove(Archive()));
        else
            QVERIFY(WriteBytes(Archive(), meanwhile == "same" ? A : other));
        const QByteArray mine = "01/01/2027Bollo moto                         -5 1 anno      \r\n";

        if (asked) {
            Finish({QMessageBox::Yes, QMessageBox::No});
            QCOMPARE(boxes->seen.size(), 2);
            QCOMPARE(boxes->seen[1].title, "Archivio cambiato");
            QVERIFY(boxes->seen[1].text.contains("altro programma"));
            QCOMPARE(boxes->seen[1].defaultButton, QMessageBox::No);
            QVERIFY(ended->isEmpty());
            QVERIFY(window->isVisible());
            QCOMPARE(Ui().descriptionBox->text(), "Bollo moto");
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
        QVERIFY(window->isVisible());
    }

    // More records than the table holds: storing would drop those past it, and "Fine" asks again,
    // naming how many; No, the default, keeps the window open and the file as it is.
    void recordsDroppedAskedAtFine_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("named");
        QTest::newRow("one past the table, the 1000th") << 1000 << "quei 1 record andranno persi";
        QTest::newRow("four past the table") << 1003 << "quei 4 record andranno persi";
    }
    void recordsDroppedAskedAtFine()
    {
        QFETCH(int, lines);
        QFETCH(QString, named);
        QByteArray many;
        for (int n = 1; n <= lines; ++n)
            many += QByteArray::number(n).leftJustified(60) + "\r\n";
        QVERIFY(WriteBytes(Archive(), many));
        boxes->Click(QMessageBox::Ok); // the warning at start
        Open();
        boxes->Click(QMessageBox::Yes);
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        boxes->Answer([&](QMessageBox *box) {
            defaultButton = box->standardButton(box->defaultButton());
            MessageBoxes::KeyTo(box, Qt::Key_Return);
        });
        Click(Ui().finishButton);
        QTRY_COMPARE(boxes->Pending(), 0);
        QCOMPARE(boxes->seen.size(), 3);
        QCOMPARE(boxes->seen[2].title, "Record non caricati");
        QVERIFY2(boxes->seen[2].text.contains(named), qPrintable(boxes->seen[2].text));
        QCOMPARE(defaultButton, QMessageBox::No);
        QVERIFY(ended->isEmpty());
        QVERIFY(window->isVisible());
        QCOMPARE(ReadBytes(Archive()), many);
        Finish({QMessageBox::Yes, QMessageBox::Yes});
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(ReadBytes(Archive()), many.left(999 * 62));
    }

    // No archive on a first start: the box also offers to make a new, empty one. Return ends the
    // program and makes nothing; "Crea" opens the window on the new archive, ready for "Aggiungi".
    void newArchiveOffered_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Return") << "Return";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("Crea by mouse") << "Crea";
        QTest::newRow("Crea by Tab and Space") << "Tab Space";
        QTest::newRow("Crea by Alt+C") << "Alt+C";
    }
    void newArchiveOffered()
    {
        QFETCH(QString, answer);
        boxes->Answer([answer](QMessageBox *box) {
            if (answer == "Crea") {
                for (QAbstractButton *button : box->buttons())
                    if (button->text().startsWith("&Crea"))
                        QTest::mouseClick(button, Qt::LeftButton);
            } else if (answer == "Alt+C") {
                QTest::keyClick(box->focusWidget(), Qt::Key_C, Qt::AltModifier);
            } else if (answer == "Tab Space") {
                MessageBoxes::KeyTo(box, Qt::Key_Tab);
                MessageBoxes::KeyTo(box, Qt::Key_Space);
            } else {
                MessageBoxes::KeyTo(box, answer == "Return" ? Qt::Key_Return : Qt::Key_Escape);
            }
        });
        Open();
        QTRY_COMPARE(boxes->Pending(), 0);
        QCOMPARE(boxes->seen.size(), 1);
        QStringList buttons = boxes->seen[0].buttonTexts;
        buttons.sort();
        QCOMPARE(buttons, QStringList({"&Crea un nuovo archivio", "OK"}));
        // A screen reader is told the access key of "Crea" with it.
        const qsizetype crea = boxes->seen[0].buttonTexts.indexOf("&Crea un nuovo archivio");
        QCOMPARE(boxes->seen[0].buttonDescriptions[crea], "Alt+C");
        QCOMPARE(boxes->seen[0].defaultButton, QMessageBox::Ok);
        if (answer == "Return" || answer == "Escape") {
            QTRY_COMPARE(EndStatus(), 1);
            QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
            return;
        }
        QTRY_VERIFY(window->isEnabled());
        QCOMPARE(EndStatus(), -1);
        QCOMPARE(ReadBytes(Archive()), QByteArray());
        QCOMPARE(Ui().positionBox->text(), " 1/ 0");
        QCOMPARE(window->focusWidget(), Ui().addButton);
        QTest::keyClick(Ui().addButton, Qt::Key_Return);
        QCOMPARE(Ui().positionBox->text(), " 1/ 1");
        QTest::keyClicks(window->focusWidget(), "02/02/2028");
        Finish({QMessageBox::Yes});
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(ReadBytes(Archive()), "02/02/2028" + QByteArray(50, ' ') + "\r\n");
    }

    // A folder in the archive's place, or a file that cannot be read: no new archive is offered.
    void newArchiveOnlyWhereNone()
    {
        QVERIFY(QDir().mkdir(ARCHIVE_FILE_NAME));
        boxes->PressKey(Qt::Key_Return);
        Open();
        QTRY_COMPARE(EndStatus(), 1);
        QCOMPARE(boxes->seen[0].buttonTexts, QStringList{"OK"});
    }

    // An archive brought from Windows under other capitals. With no Scadiario.TXT the box names
    // the file and offers to open it, as the default; opened, it is the archive, stored back under
    // its own name with nothing made beside it. Declined, the program ends and changes nothing.
    void archiveInOtherCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer");
        QTest::newRow("all small, Return") << "scadiario.txt"
                                           << "Return";
        QTest::newRow("all capitals, its access key") << "SCADIARIO.TXT"
                                                      << "Alt+A";
        QTest::newRow("mixed, by mouse") << "scadiario.TXT"
                                         << "click";
        QTest::newRow("declined by Escape") << "scadiario.txt"
                                            << "Escape";
        QTest::newRow("declined by Chiudi") << "scadiario.txt"
                                            << "Chiudi";
    }
    void archiveInOtherCase()
    {
        QFETCH(QString, name);
        QFETCH(QString, answer);
        QVERIFY(WriteBytes(name, A + B));
        const QString open = "&Apri " + name;
        QString defaultButton;
        boxes->Answer([&](QMessageBox *box) {
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            QAbstractButton *offered = nullptr;
            for (QAbstractButton *button : box->buttons())
                if (button->text() == open)
                    offered = button;
            if (answer == "click")
                QTest::mouseClick(offered, Qt::LeftButton);
            else if (answer == "Chiudi")
                QTest::mouseClick(box->button(QMessageBox::Close), Qt::LeftButton);
            else if (answer == "Alt+A")
                QTest::keyClick(box->focusWidget(), Qt::Key_A, Qt::AltModifier);
            else
                MessageBoxes::KeyTo(box, answer == "Return" ? Qt::Key_Return : Qt::Key_Escape);
        });
        Open();
        QTRY_COMPARE(boxes->Pending(), 0);
        QCOMPARE(boxes->seen.size(), 1);
        const MessageBoxes::Seen &offer = boxes->seen[0];
        QCOMPARE(offer.title, "Scadiario");
        QCOMPARE(offer.icon, QMessageBox::Question);
        QCOMPARE(offer.format, Qt::PlainText);
        for (const QString &said :
             {"non c'è l'archivio \"Scadiario.TXT\", ma c'è \"" + name + "\"",
              "\n" + QDir::currentPath() + "\n", "Premete \"Apri " + name + "\""})
            QVERIFY2(offer.text.contains(said), qPrintable(offer.text));
        QStringList buttons = offer.buttonTexts;
        buttons.sort();
        QCOMPARE(buttons, QStringList({open, "Chiudi"}));
        QCOMPARE(defaultButton, open);
        if (answer == "Escape" || answer == "Chiudi") {
            QTRY_COMPARE(EndStatus(), 1);
            QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{name});
            QCOMPARE(ReadBytes(name), A + B);
            return;
        }
        QTRY_VERIFY(window->isEnabled());
        QCOMPARE(EndStatus(), -1);
        QCOMPARE(Ui().positionBox->text(), " 1/ 2");
        QCOMPARE(Ui().descriptionBox->text(), "Bollo auto");
        QCOMPARE(window->focusWidget(), Ui().dateBox);
        TypeInto(Ui().descriptionBox, "Bollo moto");
        Finish({QMessageBox::Yes});
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{name});
        QCOMPARE(ReadBytes(name),
                 "01/01/2027Bollo moto                         -5 1 anno      \r\n" + B);
    }

    // Two or more files of the archive's name in other capitals, and no Scadiario.TXT: the box
    // names them all and opens none, since the window cannot tell which is the archive; it makes
    // no new one either.
    void archivesInOtherCase()
    {
        QVERIFY(WriteBytes("scadiario.txt", A));
        QVERIFY(WriteBytes("SCADIARIO.TXT", B));
        boxes->PressKey(Qt::Key_Return);
        Open();
        QTRY_COMPARE(EndStatus(), 1);
        QCOMPARE(boxes->seen.size(), 1);
        QCOMPARE(boxes->seen[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes->seen[0].buttonTexts, QStringList{"OK"});
        const QString text = boxes->seen[0].text;
        for (const QString &said : {QString("ci sono 2 file"),
                                    QString("\n    SCADIARIO.TXT\n    "
                                            "scadiario.txt\n"),
                                    QString("Non ne apro nessuno")})
            QVERIFY2(text.contains(said), qPrintable(text));
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({"SCADIARIO.TXT", "scadiario.txt"}));
        QCOMPARE(ReadBytes("scadiario.txt"), A);
        QCOMPARE(ReadBytes("SCADIARIO.TXT"), B);
    }

    // Opened in other capitals, the file is the one the window checks and stores, whatever comes
    // or goes beside it; but renamed or copied to Scadiario.TXT, the name the next start opens,
    // it is stored there.
    void otherCaseMeanwhile_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("asked"); // the question of a file changed by another program
        QTest::addColumn<QString>("storedIn");
        QTest::addColumn<QByteArray>(
            "beside"); // the other file's bytes at the end, if there is one
        QTest::newRow("rewritten by another program")
            << "rewrite" << true << "scadiario.txt" << QByteArray();
        QTest::newRow("deleted") << "delete" << false << "scadiario.txt" << QByteArray();
        QTest::newRow("renamed to Scadiario.TXT")
            << "rename" << false << "Scadiario.TXT" << QByteArray();
        QTest::newRow("copied to Scadiario.TXT") << "copy" << false << "Scadiario.TXT" << A + B;
        QTest::newRow("another Scadiario.TXT beside it")
            << "another" << false << "scadiario.txt" << B;
    }
    void otherCaseMeanwhile()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, asked);
        QFETCH(QString, storedIn);
        QFETCH(QByteArray, beside);
        QVERIFY(WriteBytes("scadiario.txt", A + B));
        boxes->PressKey(Qt::Key_Return);
        Open();
        QTRY_VERIFY(window->isEnabled());
        TypeInto(Ui().descriptionBox, "Bollo moto");
        if (meanwhile == "rewrite")
            QVERIFY(WriteBytes("scadiario.txt", B));
        else if (meanwhile == "delete")
            QVERIFY(QFile::remove("scadiario.txt"));
        else if (meanwhile == "rename")
            QVERIFY(QFile::rename("scadiario.txt", ARCHIVE_FILE_NAME));
        else if (meanwhile == "copy")
            QVERIFY(QFile::copy("scadiario.txt", ARCHIVE_FILE_NAME));
        else
            QVERIFY(WriteBytes(ARCHIVE_FILE_NAME, B));
        if (asked)
            Finish({QMessageBox::Yes, QMessageBox::Yes});
        else
            Finish({QMessageBox::Yes});
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(boxes->seen.size(), asked ? 3 : 2);
        if (asked)
            QVERIFY2(boxes->seen[2].text.contains("ha cambiato il file scadiario.txt."),
                     qPrintable(boxes->seen[2].text));
        QCOMPARE(ReadBytes(storedIn),
                 "01/01/2027Bollo moto                         -5 1 anno      \r\n" + B);
        const QStringList files = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(files.size(), beside.isEmpty() ? 1 : 2);
        for (const QString &file : files)
            if (file != storedIn)
                QCOMPARE(ReadBytes(file), beside);
    }

    // The archive can no longer be read at "Fine" (its mode made 0200 meanwhile): whether another
    // program changed it cannot be told, so the window asks before replacing it, No the default.
    void writeOnlyArchiveAtFine()
    {
        QVERIFY(WriteBytes(Archive(), A));
        Open();
        TypeInto(Ui().descriptionBox, "Bollo moto");
        QVERIFY(QFile::setPermissions(Archive(), QFile::WriteOwner));
        // Root reads whatever the mode: the window works as the archive's owner would.
        QVERIFY(chown(qPrintable(dir->path()), NOBODY, NOBODY) == 0);
        QVERIFY(chown(qPrintable(Archive()), NOBODY, NOBODY) == 0);
        const uid_t uid = geteuid();
        if (uid == 0) {
            setfsgid(NOBODY);
            setfsuid(NOBODY);
        }
        Finish({QMessageBox::Yes, QMessageBox::No});
        QCOMPARE(boxes->seen.size(), 2);
        QCOMPARE(boxes->seen[1].title, "Archivio cambiato");
        QVERIFY2(boxes->seen[1].text.contains("non si può leggere"),
                 qPrintable(boxes->seen[1].text));
        QCOMPARE(boxes->seen[1].defaultButton, QMessageBox::No);
        QVERIFY(ended->isEmpty());
        Finish({QMessageBox::Yes, QMessageBox::Yes});
        if (uid == 0) {
            setfsuid(0);
            setfsgid(0);
        }
        QCOMPARE(EndStatus(), 0);
        QCOMPARE(ReadBytes(Archive()),
                 "01/01/2027Bollo moto                         -5 1 anno      \r\n");
        struct stat kept
        {
        };
        QCOMPARE(stat(qPrintable(Archive()), &kept), 0);
        QCOMPARE(kept.st_mode & 07777, 0200u);
    }

    // The advice to create an empty file is given only where there is no file: in place of one
    // that cannot be read, it would replace the archive.
    void emptyFileAdvisedOnlyWithoutFile_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<bool>("advised");
        QTest::newRow("no file") << ENOENT << false << true;
        QTest::newRow("access denied") << EACCES << false << false;
        QTest::newRow("read error") << EIO << false << false;
        QTest::newRow("FIFO") << 0 << true << false;
    }
    void emptyFileAdvisedOnlyWithoutFile()
    {
        QFETCH(int, number);
        QFETCH(bool, fifo);
        QFETCH(bool, advised);
        const FileError error{FileError::Step::Read, "Scadiario.TXT", number,
                              fifo ? FileKind::Fifo : FileKind::Regular};
        QCOMPARE(Messages::LoadFailed(error, "/home/anna").contains("file vuoto"), advised);
    }
};

QTEST_MAIN(TestWindowArchive)
#include "tst_window_archive.moc"
