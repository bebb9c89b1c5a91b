#include "ArchiveFile.h"
#include "ChildFaults.h"
#include "Ext4Disk.h"
#include "Fixtures.h"
#include "TinyDisk.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

RecordTable Records(int count)
{
    QList<QStringList> records;
    for (int n = 1; n <= count; ++n)
        records.append({"01/01/2027", QString("Scadenza %1").arg(n), "-5", "1 anno"});
    return TableOf(records);
}

// A tiny disk holding a three-record archive, filled until less than 8 KiB is free.
struct FullDisk
{
    QTemporaryDir dir;
    TinyDisk disk{dir.path(), 64};
    QString archive = QDir(dir.path()).filePath(ARCHIVE_FILE_NAME);
    QByteArray old = "01/01/2027Scadenza 1                         -5 1 anno      \r\n"
                     "01/01/2027Scadenza 2                         -5 1 anno      \r\n"
                     "01/01/2027Scadenza 3                         -5 1 anno      \r\n";

    bool Fill() { return WriteBytes(archive, old) && disk.Fill("filler", 8 * 1024); }
};

} // namespace

class TestSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void diskFillsDuringSave()
    {
        FullDisk full;
        if (!full.disk.mounted())
            QSKIP("mounting a tmpfs needs root");
        QVERIFY(full.Fill());
        const FileError result = SaveArchive(Records(999), NativePath(full.archive));
        QCOMPARE(result.step, FileError::Step::Write);
        QCOMPARE(result.number, ENOSPC);
        QCOMPARE(ReadBytes(full.archive), full.old);
        QStringList left = QDir(full.dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, QStringList({ARCHIVE_FILE_NAME, "filler"}));
    }

    // The folder takes no temporary file, so the archive is written in place; the disk has no
    // room for the larger archive. The old bytes must still be there.
    void diskFullWhenWritingInPlace()
    {
        FullDisk full;
        if (!full.disk.mounted())
            QSKIP("mounting a tmpfs needs root");
        QVERIFY(full.Fill());
        QVERIFY(QFile::setPermissions(full.archive, QFile::Permissions(0x6666)));
        const int status = RunUnprivileged(
            [&] { return ExitStatusOf(SaveArchive(Records(999), NativePath(full.archive))); });
        QCOMPARE(status, ENOSPC);
        QCOMPARE(ReadBytes(full.archive), full.old);
    }

    // A save reported done survives a power cut right after it: the new file and the folder that
    // names it are both on the disk. Cut on a real ext4, whose journal is left unwritten. The
    // archive replaced beside itself, written in place (its folder takes no new file), and
    // replaced in another folder through a symbolic link.
    void powerCutAfterSave_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("replaced") << "replace";
        QTest::newRow("in place") << "in place";
        QTest::newRow("through a link into another folder") << "link";
    }
    void powerCutAfterSave()
    {
        QFETCH(QString, how);
        Ext4Disk disk;
        if (!disk.mounted())
            QSKIP(qPrintable("needs a real ext4 in a loop device: " + disk.why()));
        const QDir root(disk.folder());
        QString archive = root.filePath(ARCHIVE_FILE_NAME);
        const QByteArray old = "01/01/2027Vecchio" + QByteArray(28, ' ') + "-5 1 anno      \r\n";
        QString file = archive;
        if (how == "link") {
            QVERIFY(root.mkpath("a/b"));
            QVERIFY(root.mkpath("real"));
            file = root.filePath("real/archive.txt");
            archive = root.filePath("a/b/" + QString(ARCHIVE_FILE_NAME));
            QVERIFY(QFile::link(file, archive));
        }
        QVERIFY(WriteBytes(file, old));
        if (how == "in place") {
            QCOMPARE(chmod(QFile::encodeName(file), 0666), 0);
            QCOMPARE(chmod(QFile::encodeName(disk.folder()), 0755), 0);
            // The unprivileged saver must reach the disk's folder.
            QCOMPARE(chmod(QFile::encodeName(QFileInfo(disk.folder()).path()), 0755), 0);
        }
        sync();
        struct stat before
        {
        };
        QCOMPARE(stat(QFile::encodeName(file), &before), 0);
        const auto save = [&] {
            return ExitStatusOf(SaveArchive(Records(2), NativePath(archive)));
        };
        QCOMPARE(how == "in place" ? RunUnprivileged(save) : save(), 0);
        struct stat saved
        {
        };
        QCOMPARE(stat(QFile::encodeName(file), &saved), 0);
        QCOMPARE(saved.st_ino == before.st_ino, how == "in place");
        QVERIFY2(disk.CutPower(), qPrintable(disk.why()));
        QVERIFY2(disk.Remount(), qPrintable(disk.why()));
        QCOMPARE(ReadBytes(file),
                 QByteArray("01/01/2027Scadenza 1                         -5 1 anno      \r\n"
                            "01/01/2027Scadenza 2                         -5 1 anno      \r\n"));
        if (how == "link")
            QVERIFY(QFileInfo(archive).isSymLink());
    }

    // A save that meets a file size limit midway leaves the old archive byte for byte and nothing
    // beside it. With SIGXFSZ ignored, as both programs ignore it, the save fails and says why;
    // killed by the signal, as a process that does not ignore it is, the new file had no name yet.
    void fileSizeLimitDuringSave_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::addColumn<int>("status");
        QTest::newRow("signal ignored: the save fails") << false << EFBIG;
        QTest::newRow("killed by the signal midway") << true << 128 + SIGXFSZ;
    }
    void fileSizeLimitDuringSave()
    {
        QFETCH(bool, killed);
        QFETCH(int, status);
        QTemporaryDir dir;
        if (killed && !TakesUnnamedFiles(dir.path()))
            QSKIP("the temporary folder's file system makes no file without a name");
        const QString archive = QDir(dir.path()).filePath(ARCHIVE_FILE_NAME);
        QVERIFY(WriteBytes(archive, "01/01/2027Vecchio\r\n"));
        const int ended = RunInChild([&] {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
            const rlimit tight{4096, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &tight);
            return ExitStatusOf(SaveArchive(Records(999), NativePath(archive)));
        });
        QCOMPARE(ended, status);
        QCOMPARE(ReadBytes(archive), QByteArray("01/01/2027Vecchio\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{ARCHIVE_FILE_NAME});
    }

    // Without /proc the file made without a name cannot be given one: the save goes on with a file
    // named from the start, and succeeds.
    void saveWithoutProc()
    {
        QTemporaryDir dir;
        if (!TakesUnnamedFiles(dir.path()))
            QSKIP("the temporary folder's file system makes no file without a name");
        const QString archive = QDir(dir.path()).filePath(ARCHIVE_FILE_NAME);
        QVERIFY(WriteBytes(archive, "01/01/2027Vecchio\r\n"));
        const int status = RunInChild([&] {
            if (!HideProc())
                return 77;
            return ExitStatusOf(SaveArchive(Records(2), NativePath(archive)));
        });
        if (status == 77)
            QSKIP("a mount namespace of its own needs root");
        QCOMPARE(status, 0);
        QCOMPARE(ReadBytes(archive),
                 QByteArray("01/01/2027Scadenza 1                         -5 1 anno      \r\n"
                            "01/01/2027Scadenza 2                         -5 1 anno      \r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{ARCHIVE_FILE_NAME});
    }

    // A new file whose close fails (as on a network file system, where that is when the data is
    // sent) may not hold the bytes: the save fails and the old archive stays.
    void failedCloseOfTheNewFile()
    {
        QTemporaryDir dir;
        const QString archive = QDir(dir.path()).filePath(ARCHIVE_FILE_NAME);
        QVERIFY(WriteBytes(archive, "01/01/2027Vecchio\r\n"));
        const int status = RunInChild([&] {
            if (!FailCloseOfNextDescriptor(EIO))
                return 77;
            return ExitStatusOf(SaveArchive(Records(2), NativePath(archive)));
        });
        if (status == 77)
            QSKIP("no seccomp filter can be installed here");
        QCOMPARE(status, EIO);
        QCOMPARE(ReadBytes(archive), QByteArray("01/01/2027Vecchio\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{ARCHIVE_FILE_NAME});
    }

    // A save killed at any moment leaves the old archive or the new one, never a mixture.
    void killedDuringSave()
    {
        QTemporaryDir dir;
        const QString saver = QCoreApplication::applicationDirPath() + "/save_loop";
        QProcess print;
        print.start(saver, {"--print"});
        QVERIFY(print.waitForFinished());
        const QByteArray both = print.readAllStandardOutput();
        const QByteArray a = both.left(both.size() / 2), b = both.mid(both.size() / 2);
        QVERIFY(a.size() == 999 * 62 && a != b);

        const QString archive = QDir(dir.path()).filePath(ARCHIVE_FILE_NAME);
        QVERIFY(WriteBytes(archive, a)); // a kill may come before the first save completes
        QRandomGenerator random(42);
        int leftovers = 0;
        for (int round = 0; round < 40; ++round) {
            QProcess loop;
            loop.setWorkingDirectory(dir.path());
            loop.start(saver, QStringList());
            QVERIFY(loop.waitForStarted());
            QTest::qSleep(random.bounded(5, 60));
            ::kill(pid_t(loop.processId()), SIGKILL);
            QVERIFY(loop.waitForFinished());
            QCOMPARE(loop.exitStatus(), QProcess::CrashExit);
            const QByteArray now = ReadBytes(archive);
            QVERIFY2(now == a || now == b,
                     qPrintable(QString("round %1: %2 bytes").arg(round).arg(now.size())));
            // A kill can leave the save's temporary file behind; a completed save never does.
            for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
                if (name != ARCHIVE_FILE_NAME) {
                    ++leftovers;
                    QVERIFY(QFile::remove(QDir(dir.path()).filePath(name)));
                }
            }
        }
        qInfo("temporary files left by killed saves: %d of 40", leftovers);
    }
};

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
