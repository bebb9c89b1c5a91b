/*
 * Installs the built program under a temporary prefix and runs it as a child process on archives
 * written for the purpose, checking its output, its exit status and the files left behind. Before
 * each test, and each row of its data, init() makes fresh folders for the archive and for the
 * record of the days notified. Start() turns arguments and a Launch into a finished run, while
 * tests that act during a run drive QProcess themselves. One table of cases calls Run() in the
 * test's own process through RunHere(). Messages are compared in Italian, so rewording them in the
 * program means changing them here.
 */
#include "Fixtures.h"
#include "Run.h"
#include "TinyDisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Windows-1252, as the editor writes it.
const QByteArray ARCHIVE =
    ArchiveLine("15/01/2027", "Bollo auto Panda", "-5", "1 anno") +
    ArchiveLine("31/01/2027", "Affitto", "0", "1 mese") +
    ArchiveLine("31/02/2027", "Nulla", "", "") + ArchiveLine("", "", "", "") +
    ArchiveLine("10/01/27", "Caff\xe8 \x80 e <b>biscotti</b> &", "+1", "2 ANNI");

// count records, each its own reminder: "NAME 1", "NAME 2"... on days of 2027.
QByteArray ArchiveOf(const QByteArray &name, int count)
{
    // The remainder keeps the dates inside 2027, which has 365 days: record 1 falls on 2 January,
    // record 364 on 31 December and record 365 back on 1 January.
    QByteArray archive;
    for (int n = 1; n <= count; ++n)
        archive += ArchiveLine(QDate(2027, 1, 1).addDays(n % 365).toString("dd/MM/yyyy").toLatin1(),
                               name + " " + QByteArray::number(n), "-5", "1 anno");
    return archive;
}

// The summaries of a vdir's events, sorted, and the UIDs its mark lists.
QStringList SummariesIn(const QString &vdir)
{
    QStringList summaries;
    for (const QString &name : QDir(vdir).entryList({"*.ics"}, QDir::Files)) {
        const QByteArray event = ReadBytes(vdir + "/" + name);
        // The search includes the line end before the property, so that the word inside another
        // value is not taken for it. The 10 skips what was searched for, two bytes of line end and
        // eight of "SUMMARY:", and the text then runs to the next carriage return. This suits
        // summaries short enough to stay on one unfolded line.
        const qsizetype at = event.indexOf("\r\nSUMMARY:") + 10;
        summaries << QString::fromUtf8(event.mid(at, event.indexOf('\r', at) - at));
    }
    // The files come in the order of their names, which need not be that of their summaries.
    // Sorting lets the list be compared with the one SummariesOf() makes.
    summaries.sort();
    return summaries;
}
qsizetype UidsInMark(const QString &vdir)
{
    // The mark has one line before its UIDs and then a line for each, so 61 line ends mean 60
    // UIDs. Tests compare this with the number of event files, to see that mark and folder were
    // written together.
    return ReadBytes(vdir + "/.scadiario-vdir").count('\n') - 1;
}
QStringList SummariesOf(const QByteArray &name, int count)
{
    QStringList summaries;
    for (int n = 1; n <= count; ++n)
        summaries << QString::fromLatin1(name) + " " + QString::number(n);
    // Sorted as text, not by number, as SummariesIn() does: "Primo 10" comes before "Primo 2" in
    // both lists.
    summaries.sort();
    return summaries;
}

// The first record of ARCHIVE as listed on 10/01/2027. Its notice of "-5" makes it due from five
// days before 15/01, which is that very day.
const QString BOLLO = "15/01/2027  Bollo auto Panda  tra 5 giorni (rinnovo: 1 anno)";
// What a run that reads ARCHIVE says on standard error. The third record has a day February lacks;
// the fourth, blank in every field, is passed over in silence. Runs that stop before reading the
// archive must not say this, so its presence or absence also tells whether the archive was read.
const QString NULLA_PROBLEM =
    "scadiario-scadenze: record 3 (data \"31/02/2027\", descrizione \"Nulla\", preavviso \"\", "
    "rinnovo \"\"): la data non esiste o non è nella forma GG/MM/AAAA, non è una scadenza\n";

// A run that ended in time has finished set. The status is the program's own exit code, or -1 when
// a signal ended it, so a crash can never pass for an expected failure with 1 or 2.
struct Ran
{
    bool finished = false;
    int status = -1;
    QString out, err;
};

// Every damaged file of the editor's tests is read within this, or the test fails rather than
// hangs.
constexpr int TIME_LIMIT_MS = 10'000;

// The tests run as root, whom permissions do not stop: some runs are of the user nobody.
void BecomeNobody()
{
    // The group goes first, because a process that has given up root may no longer change its
    // group. This runs in the child between fork and exec, so a failure leaves through _exit,
    // without running the test's own exit handlers, and with a status the tests do not expect of
    // the program.
    constexpr uid_t NOBODY = 65534;
    if (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)
        _exit(125);
}

// How a run differs from the plain one: the installed program in the test's folder, with the
// test's environment.
struct Launch
{
    // Every member has a default, so a call names just what differs, as in {.inChild =
    // BecomeNobody}. Designated initialisers must follow the order of declaration, so moving a
    // member here can break the calls below.
    QString executable = {}; // the installed program when empty
    QStringList environment = {};
    // This takes names out of the inherited environment alone. What environment gives is added
    // afterwards, so a name may stand in both: dropped as inherited, then set to the test's value.
    QStringList unset = {}; // names of variables to leave out
    // Called in the child after the fork and before the program starts. It may change the user,
    // the signals or the limits the program inherits, and nothing of it touches the test's
    // process.
    std::function<void()> inChild = {};
    // With a file here the run's output goes straight to it, and Ran::out stays empty.
    QString standardOutput = {}; // a file, when not read
};

// What a run in the test's own process said and ended with.
struct Said
{
    // Still -1 when the output could not be redirected and Run() was never called, so such a case
    // fails the comparison of the status.
    int status = -1;
    QString out, err;
};

// The variables of the environment a run in the test's own process reads, set as given (a name
// without "=" unset) for the run and put back after it.
class EnvironmentFor
{
public:
    // Each variable is saved before it is changed. A name should be given once per list: the
    // destructor restores in the order of saving, and a second entry for the same name would have
    // saved the value the first one set.
    explicit EnvironmentFor(const QStringList &variables)
    {
        for (const QString &variable : variables) {
            // The name ends at the first equals sign and the value is all that follows it, further
            // equals signs included: "DBUS_SESSION_BUS_ADDRESS=unix:path=/x/no-bus" sets the value
            // "unix:path=/x/no-bus".
            const QByteArray name = variable.section('=', 0, 0).toUtf8();
            saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            if (variable.contains('='))
                qputenv(name, variable.section('=', 1).toUtf8());
            else
                qunsetenv(name);
        }
    }
    ~EnvironmentFor()
    {
        for (const Saved &s : saved) {
            // A variable that was set but empty is put back as empty, one that was not set is
            // removed. The value alone could not tell the two apart.
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved
    {
        QByteArray name, value;
        bool wasSet;
    };
    QList<Saved> saved;
};

// Runs the program's work in this process, its standard output and error caught in files of
// folder: the library the program's main() calls, on options made here rather than read.
Said RunHere(const Options &options, const QStringList &environment, const QString &folder)
{
    // The descriptors 1 and 2 are pointed at the two files for the length of the call, so whatever
    // way the program's code writes to them is caught. The originals are kept as duplicates and
    // put back before the files are read.
    const QString outFile = folder + "/out", errFile = folder + "/err";
    // The test's own buffered output has to leave before the descriptors change, or it would end
    // up in the files and be taken for the program's.
    std::fflush(stdout);
    std::fflush(stderr);
    const int out = ::open(qPrintable(outFile), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(qPrintable(errFile), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    Said said;
    if (out < 0 || err < 0 || savedOut < 0 || savedErr < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0)
        return said;
    {
        // The inner block ends the life of this object as soon as Run() returns, so the
        // environment is back to the test's own before anything else happens.
        const EnvironmentFor set(environment);
        said.status = Run(options);
    }
    // The program's text may still be in the stdio buffers. Flushed now, it reaches the files;
    // flushed after the descriptors are restored, it would go to the test's output and be missing
    // from what is read below.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    // Descriptors 1 and 2 are duplicates by now and stay open when these four are closed.
    for (const int fd : {out, err, savedOut, savedErr})
        ::close(fd);
    said.out = QString::fromUtf8(ReadBytes(outFile));
    said.err = QString::fromUtf8(ReadBytes(errFile));
    return said;
}

// systemd's own reading of units, as the user's service manager would load them: what it says of
// them, nothing when they are right.
QByteArray SystemdVerify(const QStringList &units)
{
    // The verification gets an empty runtime folder of its own, so it does not depend on a user
    // session being there. The setting is added after the inherited ones, and for QProcess the
    // later entry of a name wins.
    QTemporaryDir runtime;
    QProcess verify;
    QStringList env = QProcess::systemEnvironment();
    env << "XDG_RUNTIME_DIR=" + runtime.path();
    verify.setEnvironment(env);
    // The complaints come on standard error, so both channels are read as one. A warning leaves
    // text even when the exit code is 0, and the callers want no text at all.
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.start("systemd-analyze", QStringList{"--user", "--man=no", "verify"} + units);
    // A tool that is missing, or that hangs, also ends here: the callers compare with an empty
    // result and so fail with this sentence instead of passing unnoticed.
    if (!verify.waitForFinished(TIME_LIMIT_MS))
        return "systemd-analyze did not finish";
    QByteArray said = verify.readAll();
    if (verify.exitStatus() != QProcess::NormalExit || verify.exitCode() != 0)
        said += "systemd-analyze ended with status " + QByteArray::number(verify.exitCode());
    return said;
}

} // namespace

// The prefix is filled once and shared by the tests, which must leave the installed files alone; a
// test that needs the program without its module copies it elsewhere. The folders dir and state
// belong to one test, or one row of its data. Qt Test calls the private slots by name:
// initTestCase() first, init() before each run of a test, and a slot ending in _data to fill the
// table of the test it is named after.
class TestScadenze : public QObject
{
    Q_OBJECT

    QTemporaryDir prefix;
    QString program;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QTemporaryDir> state; // XDG_STATE_HOME: the record of the days notified

    // Starts the program in the archive's folder, waits for it and returns what it said. The
    // environment is built in layers, the inherited one less the names to leave out, then the
    // defaults, then the test's own, and later entries replace earlier ones. Failures are
    // returned, not reported: the caller checks finished, status and text.
    Ran Start(const QStringList &arguments, const Launch &how = {})
    {
        QProcess p;
        p.setWorkingDirectory(dir->path());
        QStringList env;
        for (const QString &v : QProcess::systemEnvironment())
            if (!how.unset.contains(v.section('=', 0, 0)))
                env << v;
        // Reading a device without end must fail, not take the machine's memory.
        env << "ASAN_OPTIONS=max_allocation_size_mb=1024";
        // The days notified are written in the test's own folder unless the test says where.
        if (!how.environment.filter(QRegularExpression("^XDG_STATE_HOME=")).isEmpty())
            env << how.environment;
        else
            env << "XDG_STATE_HOME=" + state->path() << how.environment;
        p.setEnvironment(env);
        // The modifier has to be set before the start, since it runs in the child on its way to
        // the program.
        if (how.inChild)
            p.setChildProcessModifier(how.inChild);
        if (!how.standardOutput.isEmpty())
            p.setStandardOutputFile(how.standardOutput);
        p.start(how.executable.isEmpty() ? program : how.executable, arguments);
        Ran run;
        // A run that hangs is killed and waited for, so that it is gone before the test's folders
        // are removed.
        run.finished = p.waitForFinished(TIME_LIMIT_MS);
        if (!run.finished) {
            p.kill();
            p.waitForFinished();
        }
        // A signal, the kill above included, is no normal exit and gives -1.
        run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.out = QString::fromUtf8(p.readAllStandardOutput());
        run.err = QString::fromUtf8(p.readAllStandardError());
        return run;
    }
    // The name the program looks for in its folder. Runs start in this same folder, so it is found
    // without a folder argument.
    QString Archive() const { return dir->filePath("Scadiario.TXT"); }
    // Where a copy of the program in folder looks for the notification module: where the install
    // put it from the installed program's folder.
    QString ModuleBeside(const QString &folder) const
    {
        // The path is joined and not tidied, because the program's message shows it that way. With
        // the module in the prefix's lib folder, a copy in /tmp/a is expected to look for
        // "/tmp/a/../lib/libscadiario-notify.so".
        return folder + "/" +
               QDir(prefix.filePath("bin"))
                   .relativeFilePath(InstalledFile("libscadiario-notify.so"));
    }
    // A file the install put under the prefix, in the library folder of the build's choosing
    // (lib, or Debian's lib/x86_64-linux-gnu).
    QString InstalledFile(const QString &name) const
    {
        // The prefix is searched down to its subfolders and the first match is taken. When nothing
        // matches, the result is a path straight under the prefix that does not exist, so the
        // caller's check fails and names the file.
        QDirIterator it(prefix.path(), {name}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : prefix.filePath(name);
    }

private slots:
    // Runs once, before the other tests, which all rely on program being set. Working from an
    // installed tree, not from the build folder, also tests the paths by which the installed files
    // find one another. QTemporaryDir keeps its folder to its owner; the mode 0x7755 is Qt's
    // notation, a hexadecimal digit each for owner, current user, group and others, and equals
    // 0755.
    void initTestCase()
    {
        QVERIFY(prefix.isValid());
        // Some runs are of an unprivileged user, who must reach the program.
        QVERIFY(QFile::setPermissions(prefix.path(), QFile::Permissions(0x7755)));
        QProcess install;
        install.start("cmake", {"--install", SCADIARIO_BUILD_DIR, "--prefix", prefix.path()});
        QVERIFY(install.waitForFinished(60'000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError());
        program = prefix.filePath("bin/scadiario-scadenze");
        QVERIFY(QFileInfo(program).isExecutable());
    }
    // Assigning the new folder destroys the one before, files included. What a test left behind,
    // odd permissions among it, is therefore not there for the next.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        state = std::make_unique<QTemporaryDir>();
        QVERIFY(state->isValid());
    }

    // No Qt for the program, Qt D-Bus only in the module it loads to notify; never the widgets.
    void linksQtOnlyInTheModule_data()
    {
        // The file is a path under the prefix or a bare name to search for. The needed names are
        // whole library names, the never ones are beginnings, so "libQt6" stands for any library
        // of Qt 6.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("needed");
        QTest::addColumn<QStringList>("never");
        QTest::newRow("program") << "bin/scadiario-scadenze" << QStringList{"libc.so.6"}
                                 << QStringList{"libQt6"};
        QTest::newRow("notification module")
            << "libscadiario-notify.so" << QStringList{"libQt6DBus.so.6", "libQt6Core.so.6"}
            << QStringList{"libQt6Gui", "libQt6Widgets"};
    }
    void linksQtOnlyInTheModule()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, needed);
        QFETCH(QStringList, never);
        // The name filter matches file names without folders. "bin/scadiario-scadenze" therefore
        // matches nothing in the search and keeps this first path, while the module's bare name is
        // found wherever the install put it.
        QString path = prefix.filePath(file);
        for (QDirIterator it(prefix.path(), {file}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            path = it.next();
        // The dynamic section lists just the libraries the file asks for itself, with each name in
        // square brackets. Looking for the brackets too makes the match exact.
        QProcess readelf;
        readelf.start("readelf", {"-d", path});
        QVERIFY(readelf.waitForFinished());
        const QString dynamic = readelf.readAllStandardOutput();
        for (const QString &library : needed)
            QVERIFY2(dynamic.contains("[" + library + "]"), qPrintable(library + " in " + path));
        for (const QString &library : never)
            QVERIFY2(!dynamic.contains(library), qPrintable(library + " in " + path));
        // Nor through the libraries it needs.
        QProcess ldd;
        ldd.start("ldd", {path});
        QVERIFY(ldd.waitForFinished());
        // Here the whole chain of libraries is listed. The check for the first needed one shows
        // that ldd gave a real answer, since an empty one would satisfy the check for the absence
        // of Qt.
        const QString loaded = ldd.readAllStandardOutput();
        QVERIFY2(loaded.contains(needed.first()), qPrintable(loaded));
        if (QTest::currentDataTag() == QByteArray("program"))
            QVERIFY2(!loaded.contains("libQt6"), qPrintable(loaded));
    }

    // The timer runs it without --date: today is the day of the system's local time, far from UTC
    // on either side, with day and month in their places.
    void todayIsTheLocalDay_data()
    {
        QTest::addColumn<QString>("zone");
        // The two zones are 26 hours apart, so at any moment at least one has a date other than
        // that of UTC: the first from 10:00 UTC on, the second until 12:00 UTC. A program that
        // took the day from UTC would fail one of the rows at any hour. In names of the Etc group
        // the sign is reversed, so "Etc/GMT+12" is twelve hours behind.
        QTest::newRow("UTC+14") << "Pacific/Kiritimati";
        QTest::newRow("UTC-12") << "Etc/GMT+12";
    }
    void todayIsTheLocalDay()
    {
        QFETCH(QString, zone);
        const QTimeZone timeZone(zone.toLatin1());
        QVERIFY(timeZone.isValid());
        // The date is taken before the run and again after it. If it changed in between, the
        // expected text is out of date and the test tries once more; a second change would mean
        // something other than midnight is wrong.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(timeZone).date();
            if (today.day() == today.month())
                QSKIP("day and month are the same today: they cannot be told apart");
            QByteArray archive;
            // A notice of "0" makes a record due on its own day alone, so of yesterday, today and
            // tomorrow just "Giorno 0" may be listed. A day off by one in either direction would
            // list one of the others.
            for (const int offset : {-1, 0, 1}) {
                const QDate d = today.addDays(offset);
                archive += ArchiveLine(d.toString("dd/MM/yyyy").toLatin1(),
                                       "Giorno " + QByteArray::number(offset), "0", "");
            }
            // The day and month swapped, where that is a date.
            const QDate swapped(today.year(), today.day(), today.month());
            if (swapped.isValid())
                archive +=
                    ArchiveLine(swapped.toString("dd/MM/yyyy").toLatin1(), "Scambiato", "0", "");
            QVERIFY(WriteBytes(Archive(), archive));
            // The zone is passed to the child alone, and the test works out the same zone's date
            // through QTimeZone without changing its own.
            const Ran run = Start({}, {.environment = {"TZ=" + zone}});
            if (QDateTime::currentDateTimeUtc().toTimeZone(timeZone).date() != today)
                continue; // midnight came in between
            QCOMPARE(run.err, "");
            QCOMPARE(run.out, today.toString("dd/MM/yyyy") + "  Giorno 0  oggi\n");
            QCOMPARE(run.status, 0);
            return;
        }
        QFAIL("midnight twice");
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // On 10/01 the record with "+1" is not listed although its date is that very day: its
        // notice puts it on the day after.
        QTest::newRow("due today") << QStringList{"--date", "10/01/2027"} << 0 << BOLLO + "\n"
                                   << NULLA_PROBLEM;
        // Both records show here, the one dated the day before through its "+1" and the one still
        // four days off, whose notice began on the 10th. The list goes by date, not by the order
        // of the archive, where the first of the two comes last. Its bytes 0xE8 and 0x80 come out
        // as è and €, and the year 27 as 2027.
        QTest::newRow("+1 the day after")
            << QStringList{"--date", "11/01/2027"} << 0
            << "10/01/2027  Caffè € e <b>biscotti</b> &  ieri (rinnovo: 2 ANNI)\n"
               "15/01/2027  Bollo auto Panda  tra 4 giorni (rinnovo: 1 anno)\n"
            << NULLA_PROBLEM;
        // Nothing to list is no failure: the output is empty and the status 0, though the bad
        // record is still reported.
        QTest::newRow("nothing due")
            << QStringList{"--date=01/06/2027"} << 0 << "" << NULLA_PROBLEM;
        // With --days the notices are set aside and the dates from today to today plus N are
        // listed, both ends included: 01/01 plus 30 days is 31/01, so the rent is just within.
        QTest::newRow("days, GNU style")
            << QStringList{"--date=01/01/2027", "--days=30"} << 0
            << "10/01/2027  Caffè € e <b>biscotti</b> &  tra 9 giorni (rinnovo: 2 ANNI)\n"
               "15/01/2027  Bollo auto Panda  tra 14 giorni (rinnovo: 1 anno)\n"
               "31/01/2027  Affitto  tra 30 giorni (rinnovo: 1 mese)\n"
            << NULLA_PROBLEM;
        // The lowest number accepted. The range shrinks to one day, and the other records, well
        // past by then, stay out.
        QTest::newRow("days 0 is today") << QStringList{"--days", "0", "--date", "31/01/2027"} << 0
                                         << "31/01/2027  Affitto  oggi (rinnovo: 1 mese)\n"
                                         << NULLA_PROBLEM;
        // The highest number accepted. A century ahead lists the same three records once each: a
        // renewal of a month or a year is shown, not expanded into further dates.
        QTest::newRow("days, the most there are")
            << QStringList{"--date=01/01/2027", "--days", "36500"} << 0
            << "10/01/2027  Caffè € e <b>biscotti</b> &  tra 9 giorni (rinnovo: 2 ANNI)\n"
               "15/01/2027  Bollo auto Panda  tra 14 giorni (rinnovo: 1 anno)\n"
               "31/01/2027  Affitto  tra 30 giorni (rinnovo: 1 mese)\n"
            << NULLA_PROBLEM;
        // No message about the third record is expected, so the version is given without reading
        // the archive.
        QTest::newRow("version") << QStringList{"--version"} << 0 << "scadiario-scadenze 1.0.0\n"
                                 << "";
        QTest::newRow("version, short") << QStringList{"-v"} << 0 << "scadiario-scadenze 1.0.0\n"
                                        << "";
        // The ending shared by the messages on wrong usage. These rows expect status 2, no list
        // and nothing about the archive's records, so the arguments are judged before the archive
        // is read.
        const QString help = " Per l'aiuto: scadiario-scadenze --help\n";
        QTest::newRow("unknown option")
            << QStringList{"--domani"} << 2 << ""
            << "scadiario-scadenze: opzione sconosciuta '--domani'." + help;
        QTest::newRow("days without a value")
            << QStringList{"--days"} << 2 << ""
            << "scadiario-scadenze: manca il valore dopo '--days'." + help;
        QTest::newRow("days not a number")
            << QStringList{"--days", "sette"} << 2 << ""
            << "scadiario-scadenze: --days vuole un numero di giorni da 0 a 36500, non 'sette'." +
                   help;
        // The two rows just outside the range, this one and 36501, go with the accepted 0 and
        // 36500 to fix both ends of it.
        QTest::newRow("days negative")
            << QStringList{"--days=-1"} << 2 << ""
            << "scadiario-scadenze: --days vuole un numero di giorni da 0 a 36500, non '-1'." +
                   help;
        QTest::newRow("days too many")
            << QStringList{"--days", "36501"} << 2 << ""
            << "scadiario-scadenze: --days vuole un numero di giorni da 0 a 36500, non '36501'." +
                   help;
        // 2027 is no leap year. The date has the right form and is refused because the calendar
        // does not have it.
        QTest::newRow("date that does not exist")
            << QStringList{"--date", "29/02/2027"} << 2 << ""
            << "scadiario-scadenze: --date vuole una data GG/MM/AAAA che esista, non "
               "'29/02/2027'." +
                   help;
        QTest::newRow("two folders") << QStringList{".", ".."} << 2 << ""
                                     << "scadiario-scadenze: una cartella sola, non 2." + help;
        // An empty name is wrong usage and is told apart from "-", which means standard output.
        QTest::newRow("ics without a name")
            << QStringList{"--ics="} << 2 << ""
            << "scadiario-scadenze: --ics vuole un nome di file, o - per lo standard output." +
                   help;
        QTest::newRow("vdir without a name")
            << QStringList{"--vdir="} << 2 << ""
            << "scadiario-scadenze: --vdir vuole il nome di una cartella." + help;
    }
    // The texts are compared before the status, so that a failure shows what the program said and
    // not just a number.
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        const Ran run = Start(arguments);
        QVERIFY(run.finished);
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, err);
        QCOMPARE(run.status, status);
    }

    void helpInItalian()
    {
        // No archive is written for this test, and standard error must be empty at the end: the
        // help has to come without a look at the archive.
        const Ran run = Start({"--help"});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.startsWith("Uso: scadiario-scadenze [OPZIONI] [CARTELLA]\n"),
                 qPrintable(run.out));
        // Several of these pieces include line ends and leading spaces, so they fix where the help
        // breaks its lines and how it is indented, along with the words.
        for (const char *text :
             {"--days <N>", "--date <GG/MM/AAAA>", "--ics <FILE>", "--notify", "--vdir <CARTELLA>",
              "-h, --help", "-v, --version",
              "Opzioni:", "Stato di uscita:", "N giorni (da 0 a 36500).\n",
              "un anno di due cifre da 69 a 99 è 1969-1999,\n"
              "                       da 00 a 68 è 2000-2068).\n",
              "Con --ics, --vdir o --notify l'elenco non è scritto.\n",
              "\n  0  tutto bene, anche quando non scade nulla\n",
              "\n  1  l'archivio non si può leggere, il calendario o la vdir non si possono "
              "scrivere, o la\n",
              "\n  2  uso sbagliato delle opzioni, un calendario che prenderebbe il posto\n"
              "     dell'archivio, o una cartella di --vdir",
              "\n  75 la notifica non si può ancora consegnare"})
            QVERIFY2(run.out.contains(QString::fromUtf8(text)), text);
        QVERIFY(!run.out.contains("Displays"));
        QCOMPARE(run.err, "");
    }

    void folderArgument()
    {
        QVERIFY(QDir(dir->path()).mkdir("altrove"));
        QVERIFY(WriteBytes(dir->filePath("altrove/Scadiario.TXT"), ARCHIVE.left(62)));
        // The archive is in the subfolder alone, so a run that ignored the argument would find
        // none and fail. 14/01 is one day before the date, inside the five days of notice, hence
        // "domani".
        const Ran run = Start({"--date", "14/01/2027", "altrove"});
        QCOMPARE(run.out, "15/01/2027  Bollo auto Panda  domani (rinnovo: 1 anno)\n");
        QCOMPARE(run.status, 0);
    }

    void unreadableArchive_data()
    {
        QTest::addColumn<QString>("kind");
        // An empty reason still requires the beginning of the message and status 1: every text
        // starts with the empty string, so just the wording after the colon is left open.
        QTest::addColumn<QString>("reason"); // empty: any reason
        QTest::newRow("missing") << "missing"
                                 << "Il file non esiste.";
        QTest::newRow("missing folder") << "missing folder"
                                        << "La cartella non esiste.";
        QTest::newRow("folder of that name")
            << "folder"
            << "Al posto del file c'è una cartella con lo stesso nome.";
        // The link itself exists, but what counts is the file it leads to, so it is reported like
        // a missing file.
        QTest::newRow("dangling link") << "dangling"
                                       << "Il file non esiste.";
        QTest::newRow("no permission") << "unreadable"
                                       << "Accesso negato: manca il permesso di leggere il file.";
        // This row and the next are things that could keep a reader for good: a FIFO nobody writes
        // to and a device that never ends. The program has to refuse them, not wait for them or go
        // on reading.
        QTest::newRow("FIFO") << "fifo"
                              << "";
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "";
    }
    void unreadableArchive()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QStringList arguments{"--date", "10/01/2027"};
        std::function<void()> inChild;
        if (kind == "missing folder")
            arguments << "nessuna";
        if (kind == "folder")
            QVERIFY(QDir(dir->path()).mkdir("Scadiario.TXT"));
        if (kind == "dangling")
            QVERIFY(QFile::link("altrove.TXT", Archive()));
        if (kind == "fifo")
            QCOMPARE(mkfifo(qPrintable(Archive()), 0644), 0);
        if (kind == "zero")
            QVERIFY(QFile::link("/dev/zero", Archive()));
        // The file is closed to others while the folder is opened to them, so that the user nobody
        // gets as far as the file and the refusal is the file's. Run as root, the same file would
        // simply be read.
        if (kind == "unreadable") {
            QVERIFY(WriteBytes(Archive(), ARCHIVE));
            QVERIFY(QFile::setPermissions(Archive(), QFile::WriteOwner));
            QVERIFY(QFile::setPermissions(dir->path(), QFile::Permissions(0x7755)));
            inChild = BecomeNobody;
        }
        const Ran run = Start(arguments, {.inChild = inChild});
        QVERIFY2(run.finished, "still reading after the time limit");
        QCOMPARE(run.out, "");
        const QString folder = kind == "missing folder" ? dir->filePath("nessuna") : dir->path();
        QVERIFY2(run.err.startsWith("scadiario-scadenze: non riesco ad aprire l'archivio "
                                    "\"Scadiario.TXT\" nella cartella " +
                                    folder + ": " + reason),
                 qPrintable(run.err));
        // One line and no more: nothing may be said of records when the archive was not read.
        QCOMPARE(run.err.count('\n'), 1);
        QCOMPARE(run.status, 1);
    }

    void damagedArchiveStillListed_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("err"); // what standard error starts with
        // Bytes are taken as Windows-1252, where the mark is the three characters ï»¿. They fill
        // three of the ten places of the date, leaving "01/01/2" and pushing the rest out, so the
        // record is reported and not repaired.
        QTest::newRow("UTF-8 with byte-order mark")
            << QByteArray("\xef\xbb\xbf"
                          "01/01/2027 Caff\xc3\xa8\r\n")
            << QString::fromUtf8("scadiario-scadenze: record 1 (data \"ï»¿01/01/2\"");
        // A NUL is not printed as such: each of the ten in the date is shown as the replacement
        // character.
        QTest::newRow("NUL in every field")
            << QByteArray(70, '\0')
            << QString::fromUtf8("scadiario-scadenze: record 1 (data \"����������\"");
        // 10 << 20 is 10,485,760 bytes without a line end. The message quotes just the ten
        // characters of the date, and the test below limits the length of each line of errors.
        QTest::newRow("line of 10 MiB")
            << QByteArray(10 << 20, 'x') << "scadiario-scadenze: record 1 (data \"xxxxxxxxxx\"";
        QTest::newRow("100 000 lines")
            <<
            [] {
                QByteArray lines;
                for (int n = 1; n <= 100'000; ++n)
                    lines += QByteArray::number(n) + "/01/2027\r\n";
                // The limit is 999 records, and 100,000 less 999 gives the 99,001 of the message.
                // That message comes first, before those about single records.
                return lines;
            }()
            << QString::fromUtf8("scadiario-scadenze: l'archivio contiene più di 999 record: "
                                 "sono letti solo i primi 999, gli altri 99001 no\n");
        // An empty beginning matches whatever is said. What is tested is that the run ends in time
        // with status 0 and keeps its lines short.
        QTest::newRow("not text at all") << RandomBytes(64 * 1024, 11) << "";
    }
    void damagedArchiveStillListed()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, err);
        QVERIFY(WriteBytes(Archive(), archive));
        // From 01/01 with 31 days the range ends on 01/02, so it takes in the whole of January.
        const Ran run = Start({"--date", "01/01/2027", "--days", "31"});
        QVERIFY(run.finished);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.startsWith(err), qPrintable(run.err.left(300)));
        // A message may quote pieces of a record but not a whole damaged line, which could be
        // megabytes long.
        for (const QString &line : run.err.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(line.size() < 400, qPrintable(line.left(300)));
        if (QTest::currentDataTag() == QByteArray("100 000 lines")) {
            // The description is empty here, which leaves the two spaces before it and the two
            // after it side by side in the list.
            QCOMPARE(run.out.count('\n'), 31); // 1/01 to 31/01; 32/01 and later are no dates
            QVERIFY(run.out.startsWith("01/01/2027    oggi\n02/01/2027    domani\n"));
        }
    }

    void archiveOnlyRead()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        QVERIFY(QFile::setPermissions(Archive(),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        struct stat before
        {
        };
        // Taken after the permissions are changed, because that change itself moves the time of
        // last status change compared at the end.
        QCOMPARE(stat(qPrintable(Archive()), &before), 0);
        const QStringList entries = QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden);
        // The calendars need somewhere to go, as the archive's folder takes no writing. Mode 0777
        // lets the user nobody create them here.
        QTemporaryDir elsewhere;
        QVERIFY(QFile::setPermissions(elsewhere.path(), QFile::Permissions(0x7777)));
        // The runs cover the list, both ways of giving the calendar, the vdir and the
        // notification. The last two ask for the calendar in the archive's own place, by its name
        // and by a roundabout path, and must not touch it.
        const QList<QStringList> runs{
            {"--date", "10/01/2027"},
            {"--date", "10/01/2027", "--days", "400"},
            {"--date", "10/01/2027", "--ics", elsewhere.filePath("scadenze.ics")},
            {"--date", "10/01/2027", "--ics", "-"},
            {"--date", "10/01/2027", "--vdir", elsewhere.filePath("vdir")},
            {"--date", "10/01/2027", "--notify"},
            {"--date", "10/01/2027", "--ics", "Scadiario.TXT"},
            {"--date", "10/01/2027", "--ics", dir->path() + "/./Scadiario.TXT"}};
        for (const QStringList &arguments : runs) {
            // An unprivileged user, in a folder and on a file that take no writing.
            QVERIFY(QFile::setPermissions(dir->path(), QFile::Permissions(0x5555)));
            const Ran run = Start(
                arguments, {.environment = {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"},
                            .inChild = BecomeNobody});
            QVERIFY(run.finished);
            // 125 is the status with which BecomeNobody() gives up. Without this check a run still
            // made as root could be taken for a test of an unprivileged user.
            QVERIFY2(run.status != 125, "could not become nobody");
            // The notification has no bus to go to, and the last two runs are refused, so their
            // statuses are left out; for those runs just the untouched archive counts.
            if (!arguments.contains("--notify") && !arguments.last().contains("Scadiario.TXT"))
                QVERIFY2(run.status == 0, qPrintable(arguments.join(' ') + ": " + run.err));
        }
        QVERIFY(QFile::setPermissions(dir->path(), QFile::Permissions(0x7700)));
        struct stat after
        {
        };
        QCOMPARE(stat(qPrintable(Archive()), &after), 0);
        QCOMPARE(ReadBytes(Archive()), ARCHIVE);
        // The contents alone would not show a file rewritten with the same bytes. The modification
        // time shows writing, the status change time also shows changes of mode or name, and the
        // inode shows a new file put in the old one's place.
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
        QCOMPARE(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden), entries);
        // Makes sure that the runs did their work: an archive left alone by programs that stopped
        // early would prove nothing.
        QVERIFY(ReadBytes(elsewhere.filePath("scadenze.ics")).startsWith("BEGIN:VCALENDAR\r\n"));
    }

    // An archive that cannot be read leaves the vdir as it was: no event is taken from the phone
    // because of a missing file.
    void vdirKeptWhenTheArchiveIsUnreadable()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        const QString vdir = dir->filePath("calendario");
        Ran run = Start({"--vdir", vdir});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, "");
        const QStringList events = QDir(vdir).entryList(QDir::Files | QDir::Hidden);
        // Hidden files are listed because the mark's name begins with a dot. ARCHIVE has five
        // records, of which the impossible date and the blank one give no event.
        QCOMPARE(events.size(), 4); // three reminders and the mark
        QVERIFY(QFile::remove(Archive()));
        run = Start({"--vdir", vdir});
        QCOMPARE(run.status, 1);
        QCOMPARE(QDir(vdir).entryList(QDir::Files | QDir::Hidden), events);
        // A vdir the user may not write: status 1, with the reason, and the files as they were.
        QVERIFY(WriteBytes(Archive(), ARCHIVE + ArchiveLine("01/03/2027", "Nuova", "", "")));
        QVERIFY(QFile::setPermissions(dir->path(), QFile::Permissions(0x7755)));
        // The added record gives the run something new to write, and mode 0755 lets the user
        // nobody read the archive and the vdir without changing them. The failure is therefore one
        // of writing, not of reading.
        run = Start({"--vdir", vdir}, {.inChild = BecomeNobody});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("non riesco a scrivere") && run.err.contains("Permesso negato"),
                 qPrintable(run.err));
        QCOMPARE(QDir(vdir).entryList(QDir::Files | QDir::Hidden), events);
        // And the archive's folder, which holds the archive, is no vdir.
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        // Status 2, not 1: a folder holding files other than calendars is wrong usage, which
        // trying again would not cure. Without this refusal a vdir's upkeep could reach the
        // archive.
        run = Start({"--vdir", "."});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("--vdir vuole una cartella tutta sua e non vi tocca nulla"),
                 qPrintable(run.err));
        QStringList entries = QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        entries.sort();
        // No event was added beside the archive. Sorted as text, the capital comes before the
        // small letter.
        QCOMPARE(entries, (QStringList{"Scadiario.TXT", "calendario"}));
    }

    // Two runs at once on two archives and one vdir (a refresh and a run by hand): one waits for
    // the other, and the folder holds one archive's events, never some of each.
    void runsAtOnceNeverMix()
    {
        QTemporaryDir other;
        QVERIFY(WriteBytes(Archive(), ArchiveOf("Primo", 60)));
        QVERIFY(WriteBytes(other.filePath("Scadiario.TXT"), ArchiveOf("Secondo", 70)));
        const QString vdir = dir->filePath("calendario");
        const QString ics = dir->filePath("scadenze.ics");
        // Which of the two goes last is up to the system, so the race is run several times. From
        // the second round on the folder already holds events, and those of the other archive must
        // be gone when a run is done.
        for (int round = 0; round < 6; ++round) {
            QProcess first, second;
            first.setProgram(program);
            second.setProgram(program);
            // The two options are given in opposite orders, so the order of the locks cannot
            // depend on the order of the arguments; otherwise each run could hold what the other
            // waits for.
            first.setArguments({"--vdir", vdir, "--ics", ics, dir->path()});
            second.setArguments({"--ics", ics, "--vdir", vdir, other.path()});
            first.start();
            second.start();
            QVERIFY(first.waitForFinished(TIME_LIMIT_MS));
            QVERIFY(second.waitForFinished(TIME_LIMIT_MS));
            QVERIFY2(first.exitCode() == 0, first.readAllStandardError());
            QVERIFY2(second.exitCode() == 0, second.readAllStandardError());
            // The archives differ in name and in number, 60 and 70, so a leftover of either kind
            // breaks both comparisons. The calendar file is then counted by the first word of a
            // summary found in the vdir: "Primo 1" gives "Primo", which must occur 60 times there,
            // and would occur none if the file came from the other archive.
            const QStringList summaries = SummariesIn(vdir);
            QVERIFY2(summaries == SummariesOf("Primo", 60) ||
                         summaries == SummariesOf("Secondo", 70),
                     qPrintable(summaries.join(", ")));
            QCOMPARE(UidsInMark(vdir), summaries.size());
            // The calendar file is the same archive's.
            QCOMPARE(
                ReadBytes(ics).count("SUMMARY:" + summaries.first().section(u' ', 0, 0).toUtf8()),
                summaries.size());
        }
    }

    // A save while the calendars are written: the run writes them again from the archive as saved.
    // The calendar file goes into a FIFO of a small buffer, which holds the run up once it has read
    // the archive until the test reads it.
    void savedDuringTheRun()
    {
        QVERIFY(WriteBytes(Archive(), ArchiveOf("Prima", 20)));
        const QString fifo = dir->filePath("calendario.ics");
        const QString vdir = dir->filePath("calendario");
        QCOMPARE(mkfifo(qPrintable(fifo), 0600), 0);
        // The reading end is opened first, because a writer's opening of a FIFO waits for a
        // reader. Without O_NONBLOCK this call would in turn wait for a writer that is not started
        // yet.
        const int reader = ::open(qPrintable(fifo), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        // The test depends on the calendar of 20 events being longer than this buffer. If it
        // fitted, the program could finish writing and look at the archive again before the new
        // one is in place.
        QVERIFY(fcntl(reader, F_SETPIPE_SZ, 4096) > 0);
        QProcess run;
        run.start(program, {"--ics", fifo, "--vdir", vdir, dir->path()});
        QVERIFY(run.waitForStarted());
        QByteArray calendar;
        char piece[4096];
        pollfd wait{reader, POLLIN, 0};
        // The first bytes in the FIFO show that the program has read the archive and begun the
        // calendar. Replacing the archive any earlier could let the first reading find the new
        // one.
        QVERIFY(poll(&wait, 1, TIME_LIMIT_MS) == 1);
        // The archive saved as the editor saves it, by renaming a new file over it.
        QVERIFY(WriteBytes(dir->filePath("nuovo"), ArchiveOf("Dopo", 25)));
        // The new file is complete before it takes the name, and it lies in the same folder, as a
        // rename needs to stay within one file system. A reader sees the old archive or the new
        // one, never half of either.
        QVERIFY(::rename(qPrintable(dir->filePath("nuovo")), qPrintable(Archive())) == 0);
        // Empties the FIFO until the writer closes it, which a read of 0 bytes shows. EAGAIN means
        // there is nothing just now and leads to another wait. The time limit holds for each wait,
        // not for the loop as a whole.
        for (;;) {
            QVERIFY(poll(&wait, 1, TIME_LIMIT_MS) == 1);
            const ssize_t got = ::read(reader, piece, sizeof piece);
            QVERIFY(got >= 0 || errno == EAGAIN);
            if (got == 0)
                break;
            if (got > 0)
                calendar.append(piece, got);
        }
        ::close(reader);
        QVERIFY(run.waitForFinished(TIME_LIMIT_MS));
        QVERIFY2(run.exitCode() == 0, run.readAllStandardError());
        // The FIFO is written once, from the first reading; the vdir again, from the second.
        QCOMPARE(calendar.count("BEGIN:VCALENDAR"), 1);
        // All 20 come from the first reading, even though the archive changed while they were
        // being written.
        QCOMPARE(calendar.count("SUMMARY:Prima "), 20);
        QCOMPARE(SummariesIn(vdir), SummariesOf("Dopo", 25));
        QCOMPARE(UidsInMark(vdir), 25);
    }

    // What a run cut short left beside the calendar file is removed, and only that.
    void removesLeftTemporaryFiles()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        // Just the first of these names goes. The second has four characters where the first has
        // six and is kept, and the other two belong to other files, the archive among them.
        const QStringList left{"scadenze.ics.0a1b2c.tmp", "scadenze.ics.4242.tmp",
                               "altro.ics.0a1b2c.tmp", "Scadiario.TXT.0a1b2c.tmp"};
        for (const QString &name : left)
            QVERIFY(WriteBytes(dir->filePath(name), "BEGIN:VCALENDAR\r\n"));
        const Ran run = Start({"--date", "10/01/2027", "--ics", "scadenze.ics"});
        QCOMPARE(run.status, 0);
        // Sorted by name with case counting, so the capitals come first.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Scadiario.TXT", "Scadiario.TXT.0a1b2c.tmp", "altro.ics.0a1b2c.tmp",
                              "scadenze.ics", "scadenze.ics.4242.tmp"}));
    }

    // A folder of the calendars that the user may not read, or whose leftovers the user may not
    // remove, is said and passed by: the calendars are written all the same. "%1" is the test's
    // folder.
    void calendarFoldersOfOthers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err");
        // The folder chiusa has mode 0733: the user nobody may pass through it and write in it but
        // not open it for reading, which the lock needs. The vdir inside is open to all, so the
        // events can be written without the lock.
        QTest::newRow("the vdir's folder in one that cannot be read: not locked")
            << QStringList{"--vdir", "%1/chiusa/calendario"}
            << "scadiario-scadenze: non riesco a bloccare la cartella \"%1/chiusa\", un'altra "
               "esecuzione che scriva gli stessi calendari potrebbe mescolarsi a questa: Non è "
               "possibile leggere la cartella. (Permesso negato)\n" +
                   NULLA_PROBLEM;
        // In the folder sola, with mode 0755, the user nobody can neither remove nor create files.
        // The calendar there has mode 0666, which is what still lets its contents be written.
        QTest::newRow("a leftover that cannot be removed")
            << QStringList{"--ics", "%1/sola/scadenze.ics"}
            << "scadiario-scadenze: non riesco a togliere i file temporanei rimasti di "
               "\"%1/sola/scadenze.ics\": Non è possibile togliere il file. (Permesso negato)\n" +
                   NULLA_PROBLEM;
    }
    void calendarFoldersOfOthers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        const QString here = dir->path();
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        // Read and searched by all, written by none but its owner.
        QVERIFY(QDir(here).mkpath("chiusa/calendario") && QDir(here).mkdir("sola"));
        // The digits are Qt's, for owner, current user, group and others: 0x7777 is 0777, and
        // 0x6666 below is 0666.
        QVERIFY(QFile::setPermissions(here + "/chiusa/calendario", QFile::Permissions(0x7777)));
        QVERIFY(WriteBytes(here + "/sola/scadenze.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
        QVERIFY(QFile::setPermissions(here + "/sola/scadenze.ics", QFile::Permissions(0x6666)));
        QVERIFY(WriteBytes(here + "/sola/scadenze.ics.0a1b2c.tmp", "BEGIN:VCAL"));
        QCOMPARE(::chmod(qPrintable(here + "/chiusa"), 0733), 0);
        QCOMPARE(::chmod(qPrintable(here + "/sola"), 0755), 0);
        QVERIFY(QFile::setPermissions(here, QFile::Permissions(0x7755)));
        const Ran run =
            Start(QStringList{"--date", "10/01/2027"} + arguments.replaceInStrings("%1", here),
                  {.inChild = BecomeNobody});
        QCOMPARE(run.err, err.replace("%1", here));
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, "");
        // The warning must not have cost the user the calendars: three events are expected in
        // either place.
        if (arguments.contains("--vdir"))
            QCOMPARE(QDir(here + "/chiusa/calendario").entryList({"*.ics"}, QDir::Files).size(), 3);
        else
            QCOMPARE(ReadBytes(here + "/sola/scadenze.ics").count("BEGIN:VEVENT"), 3);
    }

    void calendarNeverTakesTheArchivesPlace_data()
    {
        // In the second row the archive is that of "sub", since the folder argument says so. In
        // the third the name differs and just following the link shows that it is the same file.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("its name") << QStringList{"--ics", "Scadiario.TXT"};
        QTest::newRow("through the folder argument")
            << QStringList{"--ics", "sub/Scadiario.TXT", "sub"};
        QTest::newRow("through a link") << QStringList{"--ics", "link.ics"};
    }
    void calendarNeverTakesTheArchivesPlace()
    {
        QFETCH(QStringList, arguments);
        QVERIFY(QDir(dir->path()).mkdir("sub"));
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        QVERIFY(WriteBytes(dir->filePath("sub/Scadiario.TXT"), ARCHIVE));
        QVERIFY(QFile::link("Scadiario.TXT", dir->filePath("link.ics")));
        const Ran run = Start(QStringList{"--date", "10/01/2027"} + arguments);
        // Refused as wrong usage, and before anything is written: both archives are compared byte
        // for byte afterwards, whichever of them the row aims at.
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("il calendario non può prendere il posto dell'archivio"),
                 qPrintable(run.err));
        QCOMPARE(ReadBytes(Archive()), ARCHIVE);
        QCOMPARE(ReadBytes(dir->filePath("sub/Scadiario.TXT")), ARCHIVE);
    }

    void calendarOutput()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        // On a day something is due: only the calendar goes out, no due list after it.
        const Ran toStdout = Start({"--date", "10/01/2027", "--ics", "-"});
        QCOMPARE(toStdout.status, 0);
        QVERIFY(toStdout.out.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
        QVERIFY2(toStdout.out.endsWith("\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"),
                 qPrintable(toStdout.out.right(200)));
        // Three events for five records, as the impossible date and the blank record give none.
        QCOMPARE(toStdout.out.count("BEGIN:VEVENT"), 3);
        QVERIFY(
            toStdout.out.contains(QString::fromUtf8("SUMMARY:Caffè € e <b>biscotti</b> &\r\n")));
        // The message about the bad record stays on standard error, so that a calendar sent to
        // standard output remains one a calendar program can read.
        QCOMPARE(toStdout.err, NULLA_PROBLEM);

        // A relative name counts from the working folder, which Start() sets to the archive's.
        const Ran toFile = Start({"--date", "10/01/2027", "--ics", "scadenze.ics"});
        QCOMPARE(toFile.status, 0);
        QCOMPARE(toFile.out, "");
        QCOMPARE(ReadBytes(dir->filePath("scadenze.ics")).count("BEGIN:VEVENT"), 3);

        // The folder is not there: the run fails with 1 and repeats the name as it was given.
        const Ran nowhere = Start({"--date", "10/01/2027", "--ics", "nessuna/scadenze.ics"});
        QCOMPARE(nowhere.status, 1);
        QVERIFY2(nowhere.err.contains("scadiario-scadenze: non riesco a scrivere il calendario in "
                                      "\"nessuna/scadenze.ics\""),
                 qPrintable(nowhere.err));
    }

    void controlCharactersNeverReachTheTerminal()
    {
        // ESC, DEL and the code page's undefined 0x9D (U+009D, a C1 control).
        QVERIFY(WriteBytes(Archive(), ArchiveLine("14/03/2027",
                                                  "a\x1b[2Jb\x7f\x9d"
                                                  "c",
                                                  "", "")));
        // Each of the three becomes U+FFFD, the bytes EF BF BD, and the harmless "[2J" stays as
        // plain text. The "c" is a literal of its own because it is a hexadecimal digit: joined to
        // the escape before it, it would be read as part of that number.
        const QByteArray printable = "a\xef\xbf\xbd[2Jb\xef\xbf\xbd\xef\xbf\xbd"
                                     "c";
        const Ran listed = Start({"--date", "14/03/2027"});
        QCOMPARE(listed.out, QString::fromUtf8("14/03/2027  " + printable + "  oggi\n"));
        QCOMPARE(listed.status, 0);
        const Ran calendar = Start({"--date", "14/03/2027", "--ics", "-"});
        QVERIFY2(calendar.out.contains(QString::fromUtf8("\r\nSUMMARY:" + printable + "\r\n")),
                 qPrintable(calendar.out));
        // Allowed are the line ends, the range from 0x20 to 0x7E and everything from 0xA0 up. That
        // leaves out DEL and the controls from 0x80 to 0x9F, while the replacement character
        // passes.
        for (const QChar c : calendar.out)
            QVERIFY2(c.unicode() >= 0x20 ? c.unicode() < 0x7f || c.unicode() >= 0xa0
                                         : c == '\r' || c == '\n',
                     qPrintable(calendar.out));
        QCOMPARE(calendar.status, 0);
    }

    // A FIFO, a device, /dev/stdout: written to as cp would, never replaced by a file.
    void calendarIntoAFifo()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        const QString fifo = dir->filePath("calendario");
        QCOMPARE(mkfifo(qPrintable(fifo), 0644), 0);
        QProcess reader;
        // The reader is started first: opening a FIFO for writing waits until someone reads it,
        // and Start() does not return before the program ends.
        reader.start("cat", {fifo});
        QVERIFY(reader.waitForStarted());
        const Ran run = Start({"--date", "10/01/2027", "--ics", fifo});
        QVERIFY(reader.waitForFinished(TIME_LIMIT_MS));
        QCOMPARE(run.err, NULLA_PROBLEM);
        QCOMPARE(run.status, 0);
        const QByteArray got = reader.readAllStandardOutput();
        QVERIFY2(got.startsWith("BEGIN:VCALENDAR\r\n") && got.endsWith("END:VCALENDAR\r\n"), got);
        QCOMPARE(got.count("BEGIN:VEVENT"), 3);
        struct stat after
        {
        };
        // lstat looks at the name itself, so a regular file put in the FIFO's place would show.
        QCOMPARE(lstat(qPrintable(fifo), &after), 0);
        QVERIFY(S_ISFIFO(after.st_mode));
        // System is needed for the FIFO to be listed. Nothing else may be there, so no temporary
        // file was left. This default order ignores case, which puts "calendario" first.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                 QStringList({"calendario", "Scadiario.TXT"}));
    }

    void calendarIntoADevice()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        // A null device of the test's own, not the system's.
        const QString device = dir->filePath("nulla");
        // The tests run as root, so a program that replaced its target by a file could do so to
        // the real /dev/null. On Linux character device 1, 3 is the null device.
        if (mknod(qPrintable(device), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("making a device node needs root");
        // On a file system mounted without devices the node can be made but not opened, and the
        // test could not tell that refusal from a fault of the program.
        if (!QFile(device).open(QIODevice::WriteOnly))
            QSKIP("the test's folder takes no devices (nodev)");
        const Ran run = Start({"--date", "10/01/2027", "--ics", device});
        QCOMPARE(run.err, NULLA_PROBLEM);
        QCOMPARE(run.status, 0);
        struct stat after
        {
        };
        QCOMPARE(lstat(qPrintable(device), &after), 0);
        QVERIFY(S_ISCHR(after.st_mode));
        // Still a device, and still the same one: its numbers are unchanged.
        QCOMPARE(after.st_rdev, makedev(1, 3));
    }

    // A calendar that does not fit leaves the one before as it was, byte for byte.
    void fullDiskKeepsTheOldCalendar()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        const QString folder = dir->filePath("disco");
        QVERIFY(QDir(dir->path()).mkdir("disco"));
        TinyDisk disk(folder, 64);
        if (!disk.mounted())
            QSKIP("mounting a tmpfs needs root");
        const QString calendar = folder + "/scadenze.ics";
        const QByteArray before = "BEGIN:VCALENDAR\r\nquello di ieri\r\nEND:VCALENDAR\r\n";
        // The old calendar is written before the disk is filled, while there is room for it.
        QVERIFY(WriteBytes(calendar, before));
        QVERIFY(disk.Fill("riempimento", 1024));
        const Ran run = Start({"--date", "10/01/2027", "--ics", calendar});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QString::fromUtf8("non riesco a scrivere il calendario in \"") +
                                  calendar +
                                  "\": Il disco è pieno. (Spazio esaurito sul dispositivo)"),
                 qPrintable(run.err));
        QCOMPARE(ReadBytes(calendar), before);
        // The attempt that failed leaves no temporary file behind, where it would go on taking
        // space on a full disk.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"riempimento", "scadenze.ics"}));
    }

    // Past a file size limit the write fails and says so; the signal that would end the program
    // is not its end.
    void fileSizeLimitKeepsTheOldCalendar()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        const QString calendar = dir->filePath("scadenze.ics");
        const QByteArray before = "BEGIN:VCALENDAR\r\nquello di ieri\r\nEND:VCALENDAR\r\n";
        QVERIFY(WriteBytes(calendar, before));
        const auto limited = [] {
            // An ignored signal stays ignored across the start of a program. Setting the default
            // here means that the program must deal with the signal itself and cannot owe its
            // survival to the test's environment.
            std::signal(SIGXFSZ, SIG_DFL);
            // The old calendar is 48 bytes and within the limit, the new one with its three events
            // goes past 512. The limit is for files, not for pipes, so the error message still
            // gets out.
            const rlimit limit{512, 512};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(125);
        };
        const Ran run = Start({"--date", "10/01/2027", "--ics", calendar}, {.inChild = limited});
        // Ended by the signal, the run would have the status -1 that Start() gives; 1 means it
        // noticed the failed write and said so.
        QVERIFY2(run.status == 1, qPrintable(QString::number(run.status) + " " + run.err));
        QVERIFY2(run.err.contains("non riesco a scrivere il calendario in \"" + calendar +
                                  "\": Il file supera il limite alla dimensione dei file imposto a "
                                  "questo programma. (File troppo grande)"),
                 qPrintable(run.err));
        QCOMPARE(ReadBytes(calendar), before);
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"scadenze.ics", "Scadiario.TXT"}));
    }

    // The calendars' refresh as installed, run by hand from another folder: it finds the program
    // beside it, takes the paths of calendario.conf from the home folder, and passes its status on.
    void calendarRefreshByHand()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        QVERIFY(QDir(dir->path()).mkpath("config/scadiario"));
        QVERIFY(WriteBytes(dir->filePath("config/scadiario/calendario.conf"),
                           "# i miei calendari\nics = Calendari/casa.ics\nvdir = 'cartella #1'\n"));
        QTemporaryDir elsewhere;
        QProcess refresh;
        refresh.setWorkingDirectory(elsewhere.path());
        QStringList env = QProcess::systemEnvironment();
        // Both names may already be in the inherited list; the later entries count.
        env << "HOME=" + dir->path() << "XDG_CONFIG_HOME=" + dir->filePath("config");
        refresh.setEnvironment(env);
        const QString calendario = InstalledFile("scadiario-calendario");
        refresh.start(calendario);
        QVERIFY(refresh.waitForFinished(TIME_LIMIT_MS));
        // The refresh passes on what the program says, and here the program complains of the third
        // record alone.
        QCOMPARE(QString(refresh.readAllStandardError()), NULLA_PROBLEM);
        QCOMPARE(refresh.exitCode(), 0);
        // The relative path counts from the home folder, and the folder Calendari was not there
        // before, so it has been made. In the vdir's name the quotes keep the # from beginning a
        // comment.
        QCOMPARE(ReadBytes(dir->filePath("Calendari/casa.ics")).count("BEGIN:VEVENT"), 3);
        QCOMPARE(QDir(dir->filePath("cartella #1")).entryList({"*.ics"}, QDir::Files).size(), 3);
        // The working folder stays empty: no path of the configuration was taken as relative to
        // it.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        // A line it cannot take: status 2, with the file and the line.
        QVERIFY(WriteBytes(dir->filePath("config/scadiario/calendario.conf"),
                           "ics = ~/a.ics\nics = -\n"));
        // With --watch the refresh would normally stay running. A configuration it cannot take has
        // to end it at once, so the wait below would run out if it stayed.
        refresh.start(calendario, {"--watch"});
        QVERIFY(refresh.waitForFinished(TIME_LIMIT_MS));
        QCOMPARE(QString(refresh.readAllStandardError()),
                 "scadiario-calendario: " + dir->filePath("config/scadiario/calendario.conf") +
                     ", riga 2: la chiave ics c'è già alla riga 1\n");
        // Wrong usage, 2, with both lines named: a key given twice is refused, neither the first
        // nor the last being chosen.
        QCOMPARE(refresh.exitCode(), 2);
    }

    // The refresh copied away from the program it runs, laid out as installed: it says which
    // program is not there, and fails.
    void calendarRefreshWithoutTheProgram()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        const QString installed = InstalledFile("scadiario-calendario");
        // The install's layout is repeated in the new folder, so the copy looks for the program by
        // the same relative path and finds nothing there.
        const QString from = QDir(prefix.path()).relativeFilePath(QFileInfo(installed).path());
        QTemporaryDir alone;
        QVERIFY(QDir(alone.path()).mkpath(from));
        const QString copy = alone.filePath(from + "/scadiario-calendario");
        QVERIFY(QFile::copy(installed, copy));
        QProcess refresh;
        QStringList env = QProcess::systemEnvironment();
        env << "HOME=" + dir->path() << "XDG_CONFIG_HOME=" + dir->filePath("config")
            << "XDG_DATA_HOME=" + dir->filePath("data");
        refresh.setEnvironment(env);
        refresh.start(copy);
        QVERIFY(refresh.waitForFinished(TIME_LIMIT_MS));
        // The expected path is joined without being tidied, as the message shows it. The local
        // name hides the member, hence this->program for the installed one.
        const QString program = alone.filePath(from) + "/" +
                                QDir(QFileInfo(installed).path()).relativeFilePath(this->program);
        QCOMPARE(QString::fromUtf8(refresh.readAllStandardError()),
                 "scadiario-calendario: non riesco ad avviare " + program +
                     ": Il programma non c'è.\n");
        QCOMPARE(refresh.exitCode(), 1);
    }

    // The calendars' units as the user's service manager reads them: refreshed at every save
    // however close the saves, and never stopped by a count of starts.
    void calendarUnits()
    {
        // The texts are read as the install wrote them, so the command line must name the path
        // under this prefix.
        const QString units = prefix.filePath("lib/systemd/user/");
        const QString service = ReadBytes(units + "scadiario-calendario.service");
        const QString path = ReadBytes(units + "scadiario-calendario.path");
        // Each line is sought with the line end on both sides, so a longer or commented-out one
        // does not match. An interval of 0 turns off systemd's limit on starts, which would
        // otherwise leave the service failed after several saves close together.
        for (const QString &line :
             {QString("StartLimitIntervalSec=0"), QString("Type=notify"),
              QString("TimeoutStartSec=infinity"), QString("WorkingDirectory=%h"),
              "ExecStart=" + InstalledFile("scadiario-calendario") + " --watch"})
            QVERIFY2(service.contains("\n" + line + "\n"), qPrintable(line));
        // The limit on triggers is a separate one, set in the path unit, and is turned off in the
        // same way. PathChanged starts the service when the archive is written and closed, or
        // replaced.
        for (const char *line :
             {"PathChanged=%h/Scadiario.TXT", "Unit=scadiario-calendario.service",
              "TriggerLimitIntervalSec=0", "WantedBy=paths.target"})
            QVERIFY2(path.contains(QString("\n") + line + "\n"), line);
        // The two are verified together, since the path unit names the service and would not find
        // it alone.
        QCOMPARE(SystemdVerify(
                     {units + "scadiario-calendario.service", units + "scadiario-calendario.path"}),
                 QByteArray());
    }

    void notifyWithoutSessionBus()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        // An empty runtime folder has no bus socket in it. With the address of the bus removed as
        // well, there is no place left to look for one.
        QTemporaryDir runtime;
        const Ran run = Start(
            {"--notify", "--date", "10/01/2027"},
            {.environment = {"XDG_RUNTIME_DIR=" + runtime.path(), "WAYLAND_DISPLAY=wayland-0"},
             .unset = {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "XDG_RUNTIME_DIR"}});
        // The bus's own words are those of its standard error, in Italian.
        QCOMPARE(run.err, NULLA_PROBLEM +
                              "scadiario-scadenze: non posso inviare la notifica: Non trovo il bus "
                              "di sessione D-Bus. (Operazione non supportata)\n");
        // Not yet deliverable (EX_TEMPFAIL): the timer's service tries again.
        QCOMPARE(run.status, 75);
        QCOMPARE(run.out, "");
    }

    void notifyWithoutItsModule()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        QTemporaryDir alone;
        QVERIFY(QFile::copy(program, alone.filePath("scadiario-scadenze")));
        // The module is looked for from the folder of the running program, so a copy in a folder
        // of its own does not find it. The status is 1, unlike the 75 of a missing bus: waiting
        // does not bring a module back, and the service's unit excludes 1 from the statuses it
        // tries again.
        const Ran run = Start(
            {"--notify", "--date", "10/01/2027"},
            {.executable = alone.filePath("scadiario-scadenze"), .environment = {"DISPLAY=:1"}});
        QCOMPARE(run.err, NULLA_PROBLEM +
                              "scadiario-scadenze: non riesco a caricare il modulo delle notifiche "
                              "\"" +
                              ModuleBeside(alone.path()) + "\": Il file non esiste.\n");
        QCOMPARE(run.status, 1);
    }

    // The day's notification once: the record of the days notified, by archive, before and after
    // a run of the program without its module, where a run that tries to notify fails with 1.
    // "%1" is the test's folder.
    void notifyOncePerDay_data()
    {
        // The record has one line per archive: the day, a space and the archive's path. In these
        // rows an attempt to notify always ends with the missing module, so the error text tells
        // whether the program tried.
        QTest::addColumn<QString>("folder"); // the archive's, in the test's folder
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("display");
        QTest::addColumn<QByteArray>("before"); // no file when empty
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");      // all of standard error; %2 is the module's path
        QTest::addColumn<QByteArray>("after"); // no file when empty
        const QString top;                     // the test's folder itself
        // Five characters: a, a backslash, b, a line end and c. In the record the backslash is
        // written twice and the line end as a backslash and n, so that each archive keeps to a
        // single line.
        const QString odd = "a\\b\nc";
        const QStringList x11{"DISPLAY=:1"}, none;
        // A run that reads the archive says first what is wrong in it.
        const QString tries = NULLA_PROBLEM + "scadiario-scadenze: non riesco a caricare il modulo "
                                              "delle notifiche \"%2\": Il file non esiste.\n";
        const QString done =
            "scadiario-scadenze: le scadenze del 10/01/2027 sono già state notificate\n";
        const QString noDisplay = "scadiario-scadenze: non c'è un display (né DISPLAY né "
                                  "WAYLAND_DISPLAY): la notifica aspetta una sessione grafica\n";
        const QByteArray nothing, doneHere = "2027-01-10 %1/Scadiario.TXT\n",
                                  dayBefore = "2027-01-09 %1/Scadiario.TXT\n",
                                  elsewhere = "2027-01-10 /altro/Scadiario.TXT\n",
                                  oddDone = "2027-01-10 %1/a\\\\b\\nc/Scadiario.TXT\n";
        // The status is 0 although the module is missing, so it was never looked for. The day is
        // recorded all the same, and later runs of that day can end at once.
        QTest::newRow("nothing due: the day recorded, no Qt loaded")
            << top << "01/06/2027" << x11 << nothing << 0 << NULLA_PROBLEM
            << QByteArray("2027-06-01 %1/Scadiario.TXT\n");
        // The message about the bad record is absent, so the archive was not even read.
        QTest::newRow("the day notified: ends at once")
            << top << "10/01/2027" << x11 << doneHere << 0 << done << doneHere;
        QTest::newRow("the day notified, no display: ends at once")
            << top << "10/01/2027" << none << doneHere << 0 << done << doneHere;
        // The day must be today's. The attempt fails and the old line stays: a day is not recorded
        // for a notification that did not go out.
        QTest::newRow("the day before notified: tries")
            << top << "10/01/2027" << x11 << dayBefore << 1 << tries << dayBefore;
        QTest::newRow("another archive notified: tries")
            << top << "10/01/2027" << x11 << elsewhere << 1 << tries << elsewhere;
        // A line that is not complete counts for nothing, and "2027-01-1" is not taken as the
        // start of today's date. It is left as it is when the attempt fails.
        QTest::newRow("a record cut short: tries")
            << top << "10/01/2027" << x11 << QByteArray("2027-01-1") << 1 << tries
            << QByteArray("2027-01-1");
        QTest::newRow("no display: not yet, nothing spent")
            << top << "10/01/2027" << none << nothing << 75 << noDisplay << nothing;
        // The same outcome as with something due, and again nothing about the archive's records:
        // without a display and without calendars to write, the archive is not read, so the run
        // cannot know that nothing is due.
        QTest::newRow("no display, nothing due: nothing spent")
            << top << "01/06/2027" << none << nothing << 75 << noDisplay << nothing;
        QTest::newRow("an empty display is none")
            << top << "10/01/2027" << QStringList{"DISPLAY=", "WAYLAND_DISPLAY="} << nothing << 75
            << noDisplay << nothing;
        QTest::newRow("Wayland's display: tries")
            << top << "10/01/2027" << QStringList{"WAYLAND_DISPLAY=wayland-0"} << nothing << 1
            << tries << nothing;
        // The day is added after the line of the other archive, which stays as it was.
        QTest::newRow("other archives' days kept")
            << top << "01/06/2027" << x11 << elsewhere << 0 << NULLA_PROBLEM
            << QByteArray("2027-01-10 /altro/Scadiario.TXT\n2027-06-01 %1/Scadiario.TXT\n");
        QTest::newRow("a path with a backslash and a line end")
            << odd << "01/06/2027" << x11 << nothing << 0 << NULLA_PROBLEM
            << QByteArray("2027-06-01 %1/a\\\\b\\nc/Scadiario.TXT\n");
        // The written form is read back to the same path, or this run would try to notify again
        // and end with 1.
        QTest::newRow("that path notified: ends at once")
            << odd << "10/01/2027" << x11 << oddDone << 0 << done << oddDone;
    }
    void notifyOncePerDay()
    {
        QFETCH(QString, folder);
        QFETCH(QString, date);
        QFETCH(QStringList, display);
        QFETCH(QByteArray, before);
        QFETCH(int, status);
        QFETCH(QString, err);
        QFETCH(QByteArray, after);
        const QByteArray here = dir->path().toUtf8();
        before.replace("%1", here);
        after.replace("%1", here);
        const QString archiveFolder = folder.isEmpty() ? dir->path() : dir->filePath(folder);
        QVERIFY(QDir().mkpath(archiveFolder));
        QVERIFY(WriteBytes(archiveFolder + "/Scadiario.TXT", ARCHIVE));
        const QString record = state->filePath("scadiario/notifiche");
        // In the rows without a record the folder is not made either, so a run that records the
        // day has to make it.
        if (!before.isEmpty()) {
            QVERIFY(QDir().mkpath(state->filePath("scadiario")));
            QVERIFY(WriteBytes(record, before));
        }
        QTemporaryDir alone;
        QVERIFY(QFile::copy(program, alone.filePath("scadiario-scadenze")));
        // The "--" ends the options, so the folder after it is taken as a folder whatever its name
        // looks like.
        const QStringList arguments{"--notify", "--date", date, "--", archiveFolder};
        // The inherited display is removed first and then replaced by the row's, if it gives one:
        // the result does not depend on where the tests are run.
        const Ran run = Start(arguments, {.executable = alone.filePath("scadiario-scadenze"),
                                          .environment = display,
                                          .unset = {"DISPLAY", "WAYLAND_DISPLAY"}});
        QCOMPARE(run.err, QString(err).replace("%2", ModuleBeside(alone.path())));
        QCOMPARE(run.status, status);
        QCOMPARE(run.out, "");
        // No file may have been made, not even an empty one.
        if (after.isEmpty())
            QVERIFY(!QFileInfo::exists(record));
        else
            QCOMPARE(ReadBytes(record), after);
    }

    // Two runs at once notify once: the second waits for the first to record the day, then finds
    // it done. The test holds the lock as a first run would, and records the day while the
    // program waits for it.
    void secondRunWaitsForTheFirst()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        const QString folder = state->filePath("scadiario");
        QVERIFY(QDir().mkpath(folder));
        // The lock is on the folder itself. O_CLOEXEC matters here: a flock belongs to the open
        // file and is shared by inherited descriptors, so a program that kept this one would hold
        // the lock open after the test closes its own, and wait for good.
        const int lock = ::open(qPrintable(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(lock >= 0);
        QCOMPARE(::flock(lock, LOCK_EX), 0);
        QTemporaryDir alone;
        // The copy has no module beside it, so if it tried to notify after the wait it would fail
        // with 1 and not end with 0.
        QVERIFY(QFile::copy(program, alone.filePath("scadiario-scadenze")));
        QProcess p;
        p.setWorkingDirectory(dir->path());
        QStringList env = QProcess::systemEnvironment();
        env << "XDG_STATE_HOME=" + state->path() << "DISPLAY=:1";
        p.setEnvironment(env);
        p.start(alone.filePath("scadiario-scadenze"), {"--notify", "--date", "10/01/2027"});
        QVERIFY(p.waitForStarted());
        // The kernel lists a process waiting for a lock with "->" before it.
        struct stat st;
        QCOMPARE(::stat(qPrintable(folder), &st), 0);
        // The part of the kernel's line that identifies process and folder: the process number,
        // the device's two numbers in hexadecimal with at least two digits, and the inode in
        // decimal. Process 1234 waiting on inode 77 of device 8, 1 gives "1234 08:01:77 ".
        const QByteArray waiting = QByteArray::number(qint64(p.processId())) + " " +
                                   QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') +
                                   ":" +
                                   QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') +
                                   ":" + QByteArray::number(qulonglong(st.st_ino)) + " ";
        bool blocked = false;
        // Up to 500 looks with 20 ms between them, about ten seconds. Seeing the process wait is
        // what makes the test sure: a day recorded before the program reached the lock would show
        // nothing about waiting.
        for (int i = 0; i < 500 && !blocked; ++i) {
            for (const QByteArray &line : ReadBytes("/proc/locks").split('\n'))
                blocked = blocked || (line.contains("-> FLOCK") && line.contains(waiting));
            if (!blocked)
                QTest::qWait(20);
        }
        QVERIFY2(blocked, "the program did not wait for the lock");
        // Written while the lock is still held, and released after it. The other way round, the
        // program could read the record before the day is in it.
        QVERIFY(WriteBytes(folder + "/notifiche", "2027-01-10 " + Archive().toUtf8() + "\n"));
        ::close(lock);
        QVERIFY(p.waitForFinished(TIME_LIMIT_MS));
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
                 "scadiario-scadenze: le scadenze del 10/01/2027 sono già state notificate\n");
        QCOMPARE(p.exitCode(), 0);
    }

    // The file of the days notified a link to one kept elsewhere (with the user's other files):
    // read through the link as it is written through it, so that the day done is seen done.
    void daysNotifiedThroughALink()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        const QString folder = state->filePath("scadiario"), kept = state->filePath("altrove");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(kept));
        const QByteArray done = "2027-06-01 " + Archive().toUtf8() + "\n";
        QVERIFY(WriteBytes(kept + "/notifiche", done));
        QVERIFY(QFile::link(kept + "/notifiche", folder + "/notifiche"));
        // If the link were not followed, the run would not find the day, would read the archive
        // and would report its third record. The short message compared below shows that it did
        // not.
        const Ran run = Start({"--notify", "--date", "01/06/2027"},
                              {.environment = {"DISPLAY=:1"}, .unset = {"WAYLAND_DISPLAY"}});
        QCOMPARE(run.err,
                 "scadiario-scadenze: le scadenze del 01/06/2027 sono già state notificate\n");
        QCOMPARE(run.status, 0);
        // The link has not been replaced by a file, and the file it leads to is unchanged.
        QVERIFY(QFileInfo(folder + "/notifiche").isSymLink());
        QCOMPARE(ReadBytes(kept + "/notifiche"), done);
    }

    // Calendars kept in the folder of the days notified, whose lock the run already holds: it takes
    // that folder's lock once, never waiting on itself, and writes them.
    void calendarsInTheFolderOfTheDaysNotified_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("name"); // in the folder of the days notified

        QTest::newRow("--ics") << "--ics"
                               << "scadenze.ics";
        QTest::newRow("--vdir") << "--vdir"
                                << "vdir";
    }
    void calendarsInTheFolderOfTheDaysNotified()
    {
        QFETCH(QString, option);
        QFETCH(QString, name);
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        const QString folder = state->filePath("scadiario");
        QVERIFY(QDir().mkpath(folder));
        // A second flock on the same folder through another opening of it conflicts with the first
        // even within one process, so taking it twice would never end. The time limit of Start()
        // turns that into a failure.
        const Ran run = Start({"--notify", "--date", "10/01/2027", option, folder + "/" + name},
                              {.unset = {"DISPLAY", "WAYLAND_DISPLAY"}});
        QVERIFY2(run.finished, "the run waited for its own lock");
        // The missing display is said first. The archive is read nonetheless, since the calendars
        // need it, and its problem follows.
        QCOMPARE(run.err, "scadiario-scadenze: non c'è un display (né DISPLAY né WAYLAND_DISPLAY): "
                          "la notifica aspetta una sessione grafica\n" +
                              NULLA_PROBLEM);
        // The notification is still to come, so the status is 75 although the calendars were
        // written.
        QCOMPARE(run.status, 75);
        const QFileInfo calendar(folder + "/" + name);
        QVERIFY(calendar.exists());
        if (calendar.isDir())
            QCOMPARE(QDir(calendar.filePath()).entryList({"*.ics"}, QDir::Files).size(), 3);
        else
            QCOMPARE(ReadBytes(calendar.filePath()).count("BEGIN:VEVENT\r\n"), 3);
    }

    // A day that cannot be recorded: the notification is not held back for it (one sent twice is
    // better than none), and the run fails, with the reason.
    void dayThatCannotBeRecorded()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        // A file where a folder is expected stops even root, whom permissions would not. Nothing
        // below it can be made or written, whoever runs the test.
        const QString notAFolder = state->filePath("file");
        QVERIFY(WriteBytes(notAFolder, "x"));
        // Nothing is due on this day, so no bus is needed and the record is the one thing that can
        // fail.
        const Ran run = Start({"--notify", "--date", "01/06/2027"},
                              {.environment = {"XDG_STATE_HOME=" + notAFolder, "DISPLAY=:1"}});
        QCOMPARE(run.err, "scadiario-scadenze: non riesco a creare la cartella dei giorni "
                          "notificati \"" +
                              notAFolder +
                              "/scadiario\": Non è possibile creare la cartella. (Non è una "
                              "cartella)\n" +
                              NULLA_PROBLEM +
                              "scadiario-scadenze: non riesco a scrivere il giorno notificato in "
                              "\"" +
                              notAFolder +
                              "/scadiario/notifiche\", la notifica di oggi potrà ripetersi: Non "
                              "è possibile scrivere il file. (Non è una cartella)\n");
        QCOMPARE(run.status, 1);
    }

    // What a run ends with when the calendars and the notification meet different fates, in the
    // test's own process: a failure that a later try would meet again outweighs a refused vdir,
    // which outweighs a notification not yet deliverable. The module is the build's, beside the
    // test as it is beside the program, on a session bus that is not there. "%1" is the test's
    // folder, "%2" the state's.
    void runsStatus_data()
    {
        // The order of the messages is part of the expectation: the missing display or the day
        // already done, then the archive's records, the calendar file, the vdir, and last the
        // notification and its record.
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("ics");  // "" none, "ok" a file, "nowhere" in no folder
        QTest::addColumn<QString>("vdir"); // "" none, "ok" a folder, "foreign" one with a note
        QTest::addColumn<bool>("notify");
        QTest::addColumn<bool>("display");
        QTest::addColumn<QString>("record"); // of the days notified: "" none, "done", "folder"
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<bool>("recorded"); // the day written down as notified

        const QString due = "10/01/2027", nothingDue = "01/06/2027";
        const QString icsFailed = "scadiario-scadenze: non riesco a scrivere il calendario in "
                                  "\"%1/nessuna/scadenze.ics\": La cartella non esiste.\n";
        const QString refused =
            "scadiario-scadenze: la cartella \"%1/vdir\" contiene \"nota.txt\", che non è un file "
            "di calendario: --vdir vuole una cartella tutta sua e non vi tocca nulla\n";
        const QString noDisplay = "scadiario-scadenze: non c'è un display (né DISPLAY né "
                                  "WAYLAND_DISPLAY): la notifica aspetta una sessione grafica\n";
        const QString done =
            "scadiario-scadenze: le scadenze del 10/01/2027 sono già state notificate\n";
        // The reason differs from that of a run without any address, which is told that the
        // operation is not supported: here an address is given, and no socket is at it.
        const QString noBus = "scadiario-scadenze: non posso inviare la notifica: Non trovo il bus "
                              "di sessione D-Bus. (File o cartella inesistente)\n";

        QTest::newRow("the due list") << due << ""
                                      << "" << false << false << "" << 0 << BOLLO + "\n"
                                      << NULLA_PROBLEM << false;
        QTest::newRow("a foreign vdir: refused")
            << due << ""
            << "foreign" << false << false << "" << 2 << "" << NULLA_PROBLEM + refused << false;
        // Each of the two has a status of its own, 1 for the calendar and 2 for the vdir, and 1
        // wins. Both are attempted and both reported: the first failure does not stop the second.
        QTest::newRow("and a calendar that cannot be written: failed")
            << due << "nowhere"
            << "foreign" << false << false << "" << 1 << "" << NULLA_PROBLEM + icsFailed + refused
            << false;
        QTest::newRow("no display: the calendars written, the notification not yet")
            << due << "ok"
            << "ok" << true << false << "" << 75 << "" << noDisplay + NULLA_PROBLEM << false;
        QTest::newRow("no display, a calendar that cannot be written: failed")
            << due << "nowhere"
            << "" << true << false << "" << 1 << "" << noDisplay + NULLA_PROBLEM + icsFailed
            << false;
        // 2 wins over the 75 of the missing display, as a later try would find the same folder
        // refused again.
        QTest::newRow("no display, a foreign vdir: refused")
            << due << ""
            << "foreign" << true << false << "" << 2 << "" << noDisplay + NULLA_PROBLEM + refused
            << false;
        // The day already notified stops the notification alone; the calendars follow the archive
        // at each run.
        QTest::newRow("notified already: the calendars written")
            << due << "ok"
            << "ok" << true << true << "done" << 0 << "" << done + NULLA_PROBLEM << true;
        QTest::newRow("no session bus: not yet, nothing spent")
            << due << ""
            << "" << true << true << "" << 75 << "" << NULLA_PROBLEM + noBus << false;
        QTest::newRow("no session bus, a calendar that cannot be written: failed")
            << due << "nowhere"
            << "" << true << true << "" << 1 << "" << NULLA_PROBLEM + icsFailed + noBus << false;
        // The address of the bus leads nowhere, yet the status is 0: with nothing to tell, no
        // connection is tried.
        QTest::newRow("nothing due: the day recorded, the bus never asked")
            << nothingDue << ""
            << "" << true << true << "" << 0 << "" << NULLA_PROBLEM << true;
        // A folder under the record's own name can be neither read as a file nor replaced by one,
        // even by root. Both attempts are reported, and since nothing is due the status 1 comes
        // from the record alone.
        QTest::newRow("a folder in the record's place: the day cannot be recorded")
            << nothingDue << ""
            << "" << true << true << "folder" << 1 << ""
            << "scadiario-scadenze: non riesco a leggere i giorni notificati in "
               "\"%2/scadiario/notifiche\": Al posto del file c'è una cartella con lo stesso "
               "nome.\n" +
                   NULLA_PROBLEM +
                   "scadiario-scadenze: non riesco a scrivere il giorno notificato in "
                   "\"%2/scadiario/notifiche\", la notifica di oggi potrà ripetersi: Al posto "
                   "del file c'è una cartella con lo stesso nome.\n"
            << false;
    }

    void runsStatus()
    {
        QFETCH(QString, date);
        QFETCH(QString, ics);
        QFETCH(QString, vdir);
        QFETCH(bool, notify);
        QFETCH(bool, display);
        QFETCH(QString, record);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(bool, recorded);
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        const QString here = dir->path();
        // Filled by hand in place of parsing a command line: the day stands for --date, and the
        // fields a row does not ask for keep their defaults.
        Options options;
        options.folder = here.toStdString();
        const QDate day = QDate::fromString(date, "dd/MM/yyyy");
        options.today =
            Day(Date(std::chrono::year(day.year()), std::chrono::month(unsigned(day.month())),
                     std::chrono::day(unsigned(day.day()))));
        options.notify = notify;
        if (ics == "ok")
            options.ics = (here + "/scadenze.ics").toStdString();
        if (ics == "nowhere")
            options.ics = (here + "/nessuna/scadenze.ics").toStdString();
        if (!vdir.isEmpty())
            options.vdir = (here + "/vdir").toStdString();
        // The folder is made with a file that is no calendar, which is the reason for the refusal.
        // With "ok" it is not made at all, so the run has to create it.
        if (vdir == "foreign") {
            QVERIFY(QDir(here).mkdir("vdir"));
            QVERIFY(WriteBytes(here + "/vdir/nota.txt", "da non toccare\n"));
        }
        const QString days = state->filePath("scadiario/notifiche");
        const QByteArray notified = "2027-01-10 " + Archive().toUtf8() + "\n";
        if (record == "done") {
            QVERIFY(QDir().mkpath(state->filePath("scadiario")));
            QVERIFY(WriteBytes(days, notified));
        }
        if (record == "folder")
            QVERIFY(QDir().mkpath(days));
        QTemporaryDir caught;
        // DISPLAY is given a value or, as a name alone, removed; WAYLAND_DISPLAY is removed in
        // every row. The row alone decides whether there is a display, not the session the tests
        // run in.
        const Said said = RunHere(options,
                                  {"XDG_STATE_HOME=" + state->path(),
                                   "DBUS_SESSION_BUS_ADDRESS=unix:path=" + here + "/no-bus",
                                   display ? "DISPLAY=:1" : "DISPLAY", "WAYLAND_DISPLAY"},
                                  caught.path());
        QCOMPARE(said.err, QString(err).replace("%1", here).replace("%2", state->path()));
        QCOMPARE(said.out, out);
        QCOMPARE(said.status, status);
        if (ics == "ok")
            QCOMPARE(ReadBytes(here + "/scadenze.ics").count("BEGIN:VEVENT"), 3);
        if (vdir == "ok")
            QCOMPARE(QDir(here + "/vdir").entryList({"*.ics"}, QDir::Files).size(), 3);
        // Refused means untouched: neither events nor a mark were added beside the note.
        if (vdir == "foreign")
            QCOMPARE(QDir(here + "/vdir").entryList(QDir::Files | QDir::Hidden),
                     QStringList{"nota.txt"});
        // A day already recorded leaves its line as it was. The one other row that records a day
        // is that with nothing due, hence the fixed 2027-06-01. Where no day is recorded no file
        // may appear, except in the row that put a folder there itself.
        if (recorded)
            QCOMPARE(ReadBytes(days),
                     record == "done" ? notified : "2027-06-01 " + Archive().toUtf8() + "\n");
        else if (record != "folder")
            QVERIFY(!QFileInfo::exists(days));
    }

    void fullStandardOutput()
    {
        QVERIFY(WriteBytes(Archive(), ARCHIVE));
        // Linux fails each write to this device as if the disk were full. The list is lost, so the
        // run may not end with 0, even though the archive was read without trouble.
        const Ran run = Start({"--date", "10/01/2027"}, {.standardOutput = "/dev/full"});
        QVERIFY(run.err.contains("errore di scrittura sullo standard output"));
        QCOMPARE(run.status, 1);
    }

    void systemdUnits()
    {
        // The statuses checked elsewhere meet their use here. The service is started again after a
        // failure, except for 1 and 2, which leaves 75 to be tried every 30 seconds, without a
        // limit on starts. The bar in the two conditions makes them alternatives, so one display
        // variable is enough. Requisite lets the service start just while the timer is active.
        const QString units = prefix.filePath("lib/systemd/user/");
        const QString service = ReadBytes(units + "scadiario-scadenze.service");
        const QString timer = ReadBytes(units + "scadiario-scadenze.timer");
        // Only with a display, only while the timer is on, tried every half minute for as long
        // as the session lasts.
        for (const QString &line :
             {QString("Type=oneshot"), QString("WorkingDirectory=%h"),
              "ExecStart=" + program + " --notify", QString("Restart=on-failure"),
              QString("RestartPreventExitStatus=1 2"), QString("RestartSec=30s"),
              QString("StartLimitIntervalSec=0"), QString("ConditionEnvironment=|DISPLAY"),
              QString("ConditionEnvironment=|WAYLAND_DISPLAY"),
              QString("Requisite=scadiario-scadenze.timer")})
            QVERIFY2(service.contains("\n" + line + "\n"), qPrintable(line));
        // Ordered after nothing that is started here.
        QVERIFY(!service.contains("graphical-session.target"));
        // A graphical login's trigger: the autostart entry starts the service, never the program
        // outside it.
        const QString entry =
            ReadBytes(prefix.filePath("etc/xdg/autostart/scadiario-scadenze.desktop"));
        // The entry returns at once, as --no-block does not wait for the service, so the login is
        // not held up by it.
        QVERIFY2(entry.contains("\nExec=systemctl --user --no-block start "
                                "scadiario-scadenze.service\n"),
                 qPrintable(entry));
        // One trigger a day: a second one at start-up would run twice after a morning missed.
        for (const char *line :
             {"OnCalendar=*-*-* 09:00:00", "Persistent=true", "WantedBy=timers.target"})
            QVERIFY2(timer.contains(QString("\n") + line + "\n"), line);
        // Persistent already makes up for a 09:00 missed while the machine was off, by running at
        // the next start of the timer.
        QVERIFY(!timer.contains("OnStartupSec") && !timer.contains("OnBootSec"));
        QCOMPARE(SystemdVerify(
                     {units + "scadiario-scadenze.service", units + "scadiario-scadenze.timer"}),
                 QByteArray());
    }
};

// Makes a main() with QCoreApplication, so the tests need no display of their own. The include
// after it brings in the code moc generates for the class, which is declared in this source and
// not in a header.
QTEST_GUILESS_MAIN(TestScadenze)
#include "tst_scadenze.moc"
