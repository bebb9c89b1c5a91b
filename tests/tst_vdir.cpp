/*
 * Runs KeepVdir on temporary folders and judges it by what is on the disk before and after, not by
 * its answer alone. The usual test fills a folder with a first run stamped STAMP_1, changes
 * something, takes a snapshot with Look, runs again with STAMP_2 and compares. The stamp tells
 * which run wrote a file, while inode and modification time tell whether it was written at all.
 * The snapshot must come after the change under test and before the second run, since it also sets
 * the files' times back. Tests share no folder, so their order does not matter.
 */
#include "TinyDisk.h"
#include "Unprivileged.h"
#include "Vdir.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The two runs of a test differ in their stamp even where the events are the same, so an event
// counted as unchanged must have been compared without its DTSTAMP.
const std::string STAMP_1 = "20270101T080000Z";
const std::string STAMP_2 = "20270315T170000Z";
const std::string MARK = ".scadiario-vdir";
// The mark starts with this line and then lists UIDs, one to a line, each with its line end. The
// rows about bad marks break one or the other of these two parts.
const std::string MARK_FIRST_LINE =
    "# scadiario-scadenze --vdir: gli eventi di questa cartella che tiene in pari con l'archivio\n";

// A calendar file of one event, as the program writes them: only its DTSTAMP depends on the run.
std::string EventText(const std::string &uid, const std::string &summary, const std::string &stamp)
{
    // The UID and the summary go in as given, without escaping or folding. The same text is fed to
    // a run and later expected from it, so tests can compare whole files.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Scadiario//scadiario-scadenze//IT\r\n"
           "BEGIN:VEVENT\r\nUID:" +
           uid + "\r\nDTSTAMP:" + stamp + "\r\nDTSTART;VALUE=DATE:20270115\r\nSUMMARY:" + summary +
           "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// "uid=summary" items as the events of a run.
std::vector<CalendarEvent> EventsOf(const QStringList &items, const std::string &stamp)
{
    // An item needs one '=': "a1@scadiario=Bollo" gives the UID a1@scadiario, which also goes into
    // the calendar text, and the summary Bollo. Without the sign parts[1] would be out of range,
    // and what follows a second one would be dropped.
    std::vector<CalendarEvent> events;
    for (const QString &item : items) {
        const QStringList parts = item.split(u'=');
        events.push_back({parts[0].toStdString(),
                          EventText(parts[0].toStdString(), parts[1].toStdString(), stamp)});
    }
    return events;
}

std::string Read(const fs::path &path)
{
    // A file that cannot be opened reads as an empty string, not as an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Write(const fs::path &path, const std::string &bytes)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and the next run sees its bytes. An existing file is truncated in place and keeps its inode
    // and mode.
    std::ofstream(path, std::ios::binary) << bytes;
}

// What a file is, to see whether it was touched: its bytes, inode and modification time.
struct Seen
{
    std::string bytes;
    // A file replaced by renaming a new one over it gets another inode. One rewritten in place
    // keeps it, and then the modification time gives the write away.
    ino_t inode;
    timespec mtime;
    bool operator==(const Seen &o) const
    {
        return bytes == o.bytes && inode == o.inode && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// Every entry of a folder, and what it is; the files' times set in the past first, so that a
// rewrite shows in its time as well as in its inode.
std::map<std::string, Seen> Look(const fs::path &folder, bool age = false)
{
    // Keyed by name, so the entries come out in byte order whatever order the directory gives. '.'
    // sorts before digits and letters, which puts the mark first in the lists of names expected
    // below.
    std::map<std::string, Seen> seen;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        const std::string path = entry.path().string();
        if (age) {
            // The first value is the access time, the second the modification time.
            const timespec past[2] = {{978307200, 0}, {978307200, 0}}; // 1 January 2001
            // Acts on a symbolic link itself; following it would change the time of the file it
            // points to.
            utimensat(AT_FDCWD, path.c_str(), past, AT_SYMLINK_NOFOLLOW);
        }
        // This comes after the times are set, so the snapshot holds the old time and an untouched
        // file gives an equal Seen later. lstat describes a link, not its target.
        struct stat st;
        lstat(path.c_str(), &st);
        // Only a regular file is read: opening a FIFO would block with no writer at the other end,
        // and a link would yield its target's bytes. Other kinds are compared by inode and time,
        // their bytes being a fixed text.
        seen[entry.path().filename().string()] = {S_ISREG(st.st_mode) ? Read(entry.path())
                                                                      : std::string("<not a file>"),
                                                  st.st_ino, st.st_mtim};
    }
    return seen;
}

QStringList Names(const std::map<std::string, Seen> &seen)
{
    QStringList names;
    for (const auto &[name, s] : seen)
        names << QString::fromStdString(name);
    return names;
}

std::string MarkOf(const QStringList &uids)
{
    // The UIDs are written in the order given, so the caller sorts them to state what a run
    // writes. With no UIDs the mark is its first line alone.
    std::string text = MARK_FIRST_LINE;
    for (const QString &uid : uids)
        text += uid.toStdString() + "\n";
    return text;
}

VdirResult Keep(const fs::path &folder, const std::vector<CalendarEvent> &events)
{
    return KeepVdir(folder.string(), events);
}

} // namespace

// Qt Test calls the private slots in turn, and a slot with a companion ending in _data once for
// each row that one adds. Each call makes its own QTemporaryDir, deleted with its contents when
// the call returns.
class TestVdir : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheFolderInStep_data();
    void keepsTheFolderInStep();
    void refusesAFolderNotItsOwn_data();
    void refusesAFolderNotItsOwn();
    void takesBackItsEvents_data();
    void takesBackItsEvents();
    void createsAMissingFolder();
    void leavesTemporaryFilesAlone();
    void removesItsLeftTemporaryFiles();
    void markMakesNoStrangerOurs_data();
    void markMakesNoStrangerOurs();
    void failsWholeFileByFile_data();
    void failsWholeFileByFile();
    void saysWhatFailedOnWhichFile_data();
    void saysWhatFailedOnWhichFile();
};

// Two runs on the same folder, the second with the events of the archive after an edit.
void TestVdir::keepsTheFolderInStep_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("untouched"); // the UIDs whose files the second run leaves alone
    // Added, rewritten and unchanged add up to the events of "after"; rewritten, removed and
    // unchanged add up to those of "before".
    QTest::addColumn<QList<int>>("counts");     // added, rewritten, removed, unchanged

    const QString a = "a1@scadiario=Bollo", b = "b2@scadiario=Affitto", c = "c3@scadiario=Canone";
    QTest::newRow("nothing changed")
        << QStringList{a, b, c} << QStringList{a, b, c}
        << QStringList{"a1@scadiario", "b2@scadiario", "c3@scadiario"} << QList<int>{0, 0, 0, 3};
    QTest::newRow("one added") << QStringList{a, b} << QStringList{a, b, c}
                               << QStringList{"a1@scadiario", "b2@scadiario"}
                               << QList<int>{1, 0, 0, 2};
    // b2 keeps its UID and gets a new summary, so it counts as rewritten, not as one removed and
    // one added.
    QTest::newRow("one changed, its file only")
        << QStringList{a, b, c} << QStringList{a, "b2@scadiario=Affitto garage", c}
        << QStringList{"a1@scadiario", "c3@scadiario"} << QList<int>{0, 1, 0, 2};
    QTest::newRow("one removed") << QStringList{a, b, c} << QStringList{a, c}
                                 << QStringList{"a1@scadiario", "c3@scadiario"}
                                 << QList<int>{0, 0, 1, 2};
    // A record's new date or description is a new UID: the old event goes, the new one comes.
    QTest::newRow("a record's date changed")
        << QStringList{a, b} << QStringList{a, "f9@scadiario=Affitto"}
        << QStringList{"a1@scadiario"} << QList<int>{1, 0, 1, 1};
    // Identical records: their UIDs are told apart by their order, and one of three deleted
    // leaves the first two.
    QTest::newRow("identical records")
        << QStringList{"d4@scadiario=Doppio", "d4-2@scadiario=Doppio", "d4-3@scadiario=Doppio"}
        << QStringList{"d4@scadiario=Doppio", "d4-2@scadiario=Doppio"}
        << QStringList{"d4@scadiario", "d4-2@scadiario"} << QList<int>{0, 0, 1, 2};
    // Both events go, and the folder stays with a mark that names no UID.
    QTest::newRow("archive emptied")
        << QStringList{a, b} << QStringList{} << QStringList{} << QList<int>{0, 0, 2, 0};
    QTest::newRow("from nothing") << QStringList{} << QStringList{a} << QStringList{}
                                  << QList<int>{1, 0, 0, 0};
}

void TestVdir::keepsTheFolderInStep()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, untouched);
    QFETCH(QList<int>, counts);
    QTemporaryDir dir;
    // The subfolder does not exist yet, so the first run also has to create it.
    const fs::path folder = fs::path(dir.path().toStdString()) / "vdir";

    QCOMPARE(Keep(folder, EventsOf(before, STAMP_1)).outcome, VdirResult::Outcome::Done);
    // Only the first snapshot sets the times back; the second must show them as the run left them.
    const std::map<std::string, Seen> first = Look(folder, true);
    const VdirResult r = Keep(folder, EventsOf(after, STAMP_2));
    QCOMPARE(r.outcome, VdirResult::Outcome::Done);
    // The extra parentheses keep the commas inside the braces from being taken for separators of
    // macro arguments.
    QCOMPARE((QList<int>{r.added, r.rewritten, r.removed, r.unchanged}), counts);

    const std::map<std::string, Seen> second = Look(folder);
    QStringList expectedNames{QString::fromStdString(MARK)};
    QStringList uids;
    for (const QString &item : after) {
        const QString uid = item.section(u'=', 0, 0);
        uids << uid;
        expectedNames << uid + ".ics";
        const std::string name = uid.toStdString() + ".ics";
        const std::string summary = item.section(u'=', 1).toStdString();
        // Untouched means equal in bytes, inode and time, so the file still carries STAMP_1.
        if (untouched.contains(uid)) {
            QVERIFY2(second.at(name) == first.at(name), name.c_str());
        } else {
            QCOMPARE(second.at(name).bytes, EventText(uid.toStdString(), summary, STAMP_2));
            // Where the file was there before, a different inode shows that a new file took its
            // place: whoever reads the folder meanwhile finds the old contents or the new, not a
            // mix.
            if (first.contains(name))
                QVERIFY2(second.at(name).inode != first.at(name).inode, name.c_str());
        }
    }
    expectedNames.sort();
    QCOMPARE(Names(second), expectedNames);
    // The mark lists the UIDs sorted. For the identical records that gives d4-2@scadiario before
    // d4@scadiario, since '-' comes before '@'.
    uids.sort();
    QCOMPARE(second.at(MARK).bytes, MarkOf(uids));
    // counts[3] is compared with itself, so the condition asks only that nothing was added,
    // rewritten or removed.
    if (counts == QList<int>{0, 0, 0, counts[3]}) // a run that changes nothing leaves the mark too
        QVERIFY(second.at(MARK) == first.at(MARK));
}

// A folder holding anything not ours is left as it is, and said why.
void TestVdir::refusesAFolderNotItsOwn_data()
{
    QTest::addColumn<bool>("marked"); // whether the folder was ours before the stranger came
    QTest::addColumn<QString>("stranger");
    QTest::addColumn<QString>("kind"); // event, text, folder, link, fifo, mark
    QTest::addColumn<QString>("said");

    QTest::newRow("a phone's event") << true << "7c1e-42.ics"
                                     << "event"
                                     << "7c1e-42.ics";
    // This file has the program's PRODID and a UID of the same form, but the UID is neither in the
    // mark nor among the second run's events, so nothing ties it to the archive.
    QTest::newRow("an event of an old record") << true << "e5@scadiario.ics"
                                               << "old event"
                                               << "e5@scadiario.ics";
    // Both UIDs in it are listed in the mark, which is not enough for a file that holds more than
    // one event.
    QTest::newRow("a whole calendar") << true << "scadenze.ics"
                                      << "calendar"
                                      << "scadenze.ics";
    QTest::newRow("a file with no UID") << true << "vuoto.ics"
                                        << "text"
                                        << "vuoto.ics";
    QTest::newRow("a note") << true << "note.txt"
                            << "text"
                            << "note.txt";
    QTest::newRow("vdirsyncer's colour") << true << "color"
                                         << "text"
                                         << "color";
    // A name ending in .ics does not make a folder an event.
    QTest::newRow("a folder") << true << "altro.ics"
                              << "folder"
                              << "altro.ics";
    QTest::newRow("a link to an event") << true << "link.ics"
                                        << "link"
                                        << "link.ics";
    QTest::newRow("a FIFO") << true << "fifo.ics"
                            << "fifo"
                            << "fifo.ics";
    // There is no mark and the one event is foreign, so the folder was never the program's to
    // keep.
    QTest::newRow("khal's calendar") << false << "4f2a.ics"
                                     << "event"
                                     << "4f2a.ics";
    // The text takes the place of the mark: the right name with the wrong first line.
    QTest::newRow("a mark not ours")
        << false << QString::fromStdString(MARK) << "text" << QString::fromStdString(MARK);
    QTest::newRow("a mark cut short")
        << true << QString::fromStdString(MARK) << "cut mark" << QString::fromStdString(MARK);
}

void TestVdir::refusesAFolderNotItsOwn()
{
    QFETCH(bool, marked);
    QFETCH(QString, stranger);
    QFETCH(QString, kind);
    QFETCH(QString, said);
    QTemporaryDir dir;
    // The folder is the temporary directory itself, so with marked false it exists and holds the
    // stranger alone.
    const fs::path folder = fs::path(dir.path().toStdString());
    const QStringList events{"a1@scadiario=Bollo", "b2@scadiario=Affitto"};
    if (marked)
        QCOMPARE(Keep(folder, EventsOf(events, STAMP_1)).outcome, VdirResult::Outcome::Done);
    const fs::path path = folder / stranger.toStdString();
    // A kind not named in this chain would leave the folder without a stranger. In the two mark
    // rows the path is that of the mark itself.
    if (kind == "event")
        Write(path, EventText("7c1e-42", "Dal telefono", STAMP_1));
    else if (kind == "old event")
        Write(path, EventText("e5@scadiario", "Record tolto", STAMP_1));
    else if (kind == "text")
        Write(path, "qualcosa\n");
    else if (kind == "calendar") // two of the folder's events in one file
        Write(path, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a1@scadiario\r\nEND:VEVENT\r\n"
                    "BEGIN:VEVENT\r\nUID:b2@scadiario\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    else if (kind == "folder")
        fs::create_directory(path);
    else if (kind == "link")
        fs::create_symlink(folder / "a1@scadiario.ics", path);
    else if (kind == "fifo")
        QCOMPARE(mkfifo(path.c_str(), 0600), 0);
    else if (kind == "cut mark") // its last line without its line end
        Write(path, MARK_FIRST_LINE + "a1@scadiario\nb2@scadiario");
    const std::map<std::string, Seen> before = Look(folder, true);

    // These events would rewrite a1, add c3 and remove b2. Finding nothing changed afterwards
    // shows that a refusal comes before the first write, not halfway.
    const VdirResult r =
        Keep(folder, EventsOf({"a1@scadiario=Bollo nuovo", "c3@scadiario=C"}, STAMP_2));
    QCOMPARE(r.outcome, VdirResult::Outcome::Refused);
    // The quotes are part of what is looked for, so the message must give the exact name and not a
    // longer one that contains it.
    std::string quoted = "\"";
    quoted += said.toStdString();
    quoted += '"';
    QVERIFY2(r.detail.find(quoted) != std::string::npos, r.detail.c_str());
    const std::map<std::string, Seen> after = Look(folder);
    // Names are compared first, since at() in the loop would throw for a file that had gone.
    QCOMPARE(Names(after), Names(before));
    for (const auto &[name, seen] : before)
        QVERIFY2(after.at(name) == seen, name.c_str());
}

// The events of the archive come back as the archive has them, whoever changed their files: a
// two-way sync bringing a phone's edit into the folder, or a copy of ours under another name.
void TestVdir::takesBackItsEvents_data()
{
    QTest::addColumn<bool>("marked");
    // An empty name means that no file holds b2 when the second run starts.
    QTest::addColumn<QString>("name");     // a file holding the event b2@scadiario
    QTest::addColumn<QString>("contents"); // its contents: ours (as of an earlier run), or edited
    QTest::addColumn<bool>("rewritten");

    QTest::newRow("edited on a phone") << true << "b2@scadiario.ics"
                                       << "edited" << true;
    // The event is known by the UID inside the file, not by the file's name.
    QTest::newRow("a phone's edit under another name") << true << "Xq3Zk9.ics"
                                                       << "edited" << true;
    QTest::newRow("deleted on a phone") << true << ""
                                        << "" << true;
    // Even without a mark the folder is accepted, as the one event in it belongs to the archive.
    // Its text differs in the stamp alone, so it is left as it is.
    QTest::newRow("a copy of ours, before the mark") << false << "Xq3Zk9.ics"
                                                     << "ours" << false;
    // The foreign PRODID does not count against the file, because its UID is among the events of
    // this run.
    QTest::newRow("an edited copy, before the mark") << false << "Xq3Zk9.ics"
                                                     << "edited" << true;
}

void TestVdir::takesBackItsEvents()
{
    QFETCH(bool, marked);
    QFETCH(QString, name);
    QFETCH(QString, contents);
    QFETCH(bool, rewritten);
    QTemporaryDir dir;
    const fs::path folder = fs::path(dir.path().toStdString());
    const QStringList events{"a1@scadiario=Bollo", "b2@scadiario=Affitto"};
    if (marked)
        QCOMPARE(Keep(folder, EventsOf(events, STAMP_1)).outcome, VdirResult::Outcome::Done);
    // Takes away the first run's file for b2, so that the one written below is the only file with
    // that UID. With no first run there is nothing to remove, which fs::remove does not treat as
    // an error.
    fs::remove(folder / "b2@scadiario.ics");
    // Differs from the program's text in PRODID, line ends, order of properties, summary and date;
    // the UID is what links it to the archive.
    const std::string edited =
        "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Telefono//\nBEGIN:VEVENT\n"
        "DTSTAMP:20270201T101010Z\nUID:b2@scadiario\nSUMMARY:Affitto (pagato)"
        "\nDTSTART;VALUE=DATE:20270116\nEND:VEVENT\nEND:VCALENDAR\n";
    if (!name.isEmpty())
        Write(folder / name.toStdString(),
              contents == "ours" ? EventText("b2@scadiario", "Affitto", STAMP_1) : edited);
    const std::map<std::string, Seen> before = Look(folder, true);

    const VdirResult r = Keep(folder, EventsOf(events, STAMP_2));
    QCOMPARE(r.outcome, VdirResult::Outcome::Done);
    // The event stays in the file that held it, so Xq3Zk9.ics keeps its name. A file named after
    // the UID is made only where none held the event.
    const std::string file = name.isEmpty() ? "b2@scadiario.ics" : name.toStdString();
    const std::map<std::string, Seen> after = Look(folder);
    QStringList names{QString::fromStdString(MARK), "a1@scadiario.ics",
                      QString::fromStdString(file)};
    names.sort();
    QCOMPARE(Names(after), names);
    // The archive's text is there in both cases; STAMP_1 remains where the copy already matched
    // it.
    QCOMPARE(after.at(file).bytes,
             EventText("b2@scadiario", "Affitto", rewritten ? STAMP_2 : STAMP_1));
    if (marked)
        QVERIFY(after.at("a1@scadiario.ics") == before.at("a1@scadiario.ics"));
    // The mark records UIDs, so the event in Xq3Zk9.ics is listed as b2@scadiario.
    QCOMPARE(after.at(MARK).bytes, MarkOf({"a1@scadiario", "b2@scadiario"}));
}

void TestVdir::createsAMissingFolder()
{
    QTemporaryDir dir;
    // Three levels are missing below the temporary directory, so the parents have to be created
    // too.
    const fs::path folder = fs::path(dir.path().toStdString()) / "dati" / "scadiario" / "vdir";
    const VdirResult r = Keep(folder, EventsOf({"a1@scadiario=Bollo"}, STAMP_1));
    QCOMPARE(r.outcome, VdirResult::Outcome::Done);
    QCOMPARE(Names(Look(folder)), (QStringList{QString::fromStdString(MARK), "a1@scadiario.ics"}));
    QCOMPARE(Read(folder / "a1@scadiario.ics"), EventText("a1@scadiario", "Bollo", STAMP_1));

    // A file where the folder should be is no folder to keep.
    Write(folder.parent_path() / "file", "x");
    const VdirResult onFile = Keep(folder.parent_path() / "file", {});
    QCOMPARE(onFile.outcome, VdirResult::Outcome::Refused);
    QCOMPARE(Read(folder.parent_path() / "file"), std::string("x"));
}

// What a write being made leaves (ours, or a sync's) is neither ours nor a stranger.
void TestVdir::leavesTemporaryFilesAlone()
{
    QTemporaryDir dir;
    const fs::path folder = fs::path(dir.path().toStdString());
    QCOMPARE(Keep(folder, EventsOf({"a1@scadiario=Bollo"}, STAMP_1)).outcome,
             VdirResult::Outcome::Done);
    // The part before .tmp has four characters, not the six of the program's own temporary names,
    // so clearing leftovers passes over it.
    Write(folder / "a1@scadiario.ics.4242.tmp", "BEGIN:VCAL");
    const std::map<std::string, Seen> before = Look(folder, true);
    QCOMPARE(Keep(folder, EventsOf({"a1@scadiario=Bollo"}, STAMP_2)).outcome,
             VdirResult::Outcome::Done);
    const std::map<std::string, Seen> after = Look(folder);
    QVERIFY(after == before);
}

// A run cut short leaves its temporary file (NAME.XXXXXX.tmp) behind: the next run, which holds the
// folder's lock, removes those of its own files, and only those.
void TestVdir::removesItsLeftTemporaryFiles()
{
    QTemporaryDir dir;
    const fs::path folder = fs::path(dir.path().toStdString());
    QCOMPARE(Keep(folder, EventsOf({"a1@scadiario=Bollo"}, STAMP_1)).outcome,
             VdirResult::Outcome::Done);
    // The first three have a name of the program's own and six lower-case hexadecimal digits: they
    // go, even for an event no longer there. The other four fail in one point each: four digits,
    // upper-case letters, a base name that is neither event nor mark, no base name at all.
    for (const char *name : {"a1@scadiario.ics.4f2a9c.tmp", "gone@scadiario.ics.000000.tmp",
                             ".scadiario-vdir.00beef.tmp", "a1@scadiario.ics.4242.tmp",
                             "a1@scadiario.ics.4F2A9C.tmp", "note.txt.4f2a9c.tmp", "4f2a9c.tmp"})
        Write(folder / name, "BEGIN:VCAL");
    QCOMPARE(Keep(folder, EventsOf({"a1@scadiario=Bollo"}, STAMP_2)).outcome,
             VdirResult::Outcome::Done);
    QCOMPARE(Names(Look(folder)),
             (QStringList{QString::fromStdString(MARK), "4f2a9c.tmp", "a1@scadiario.ics",
                          "a1@scadiario.ics.4242.tmp", "a1@scadiario.ics.4F2A9C.tmp",
                          "note.txt.4f2a9c.tmp"}));
}

// A UID added to the mark by hand names no file of another program: only a file the program wrote
// (its PRODID, a UID of its own) is removed for being listed there.
void TestVdir::markMakesNoStrangerOurs_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("product");
    QTest::newRow("another program's event") << "7c1e-42"
                                             << "-//Telefono//Calendario//IT";
    QTest::newRow("another program's event, a UID like ours") << "e5@scadiario"
                                                              << "-//Telefono//Calendario//IT";
    QTest::newRow("our PRODID, another program's UID") << "7c1e-42"
                                                       << "-//Scadiario//scadiario-scadenze//IT";
    // An empty product stands for a file without its PRODID line.
    QTest::newRow("no PRODID") << "e5@scadiario"
                               << "";
}

void TestVdir::markMakesNoStrangerOurs()
{
    QFETCH(QString, uid);
    QFETCH(QString, product);
    QTemporaryDir dir;
    const fs::path folder = fs::path(dir.path().toStdString());
    QCOMPARE(Keep(folder, EventsOf({"a1@scadiario=Bollo"}, STAMP_1)).outcome,
             VdirResult::Outcome::Done);
    std::string stranger = EventText(uid.toStdString(), "Dal telefono", STAMP_1);
    const std::string ours = "PRODID:-//Scadiario//scadiario-scadenze//IT\r\n";
    const std::string theirs = product.isEmpty() ? "" : "PRODID:" + product.toStdString() + "\r\n";
    // Replaces the line with its line end, so an empty replacement leaves no blank line. If
    // EventText wrote another PRODID, find would give npos and replace would throw.
    stranger.replace(stranger.find(ours), ours.size(), theirs);
    Write(folder / "evento.ics", stranger);
    Write(folder / MARK, MarkOf({"a1@scadiario", uid}));
    const std::map<std::string, Seen> before = Look(folder, true);

    // The stranger's UID is not in this run, so on the mark's word alone its file would be removed
    // as an event gone. The new summary of a1 calls for a rewrite, which must not happen either.
    const VdirResult r = Keep(folder, EventsOf({"a1@scadiario=Bollo nuovo"}, STAMP_2));
    QCOMPARE(r.outcome, VdirResult::Outcome::Refused);
    QVERIFY2(r.detail.find("\"evento.ics\", un evento che non viene da questo archivio") !=
                 std::string::npos,
             r.detail.c_str());
    QVERIFY(Look(folder) == before);
}

// A folder that takes no more (a full disk; a folder the user may not write): status 1, and every
// file is old or new, never half of one; the next run that can write finishes the job.
void TestVdir::failsWholeFileByFile_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("disk full") << true;
    QTest::newRow("folder not writable") << false;
}

void TestVdir::failsWholeFileByFile()
{
    QFETCH(bool, fullDisk);
    QTemporaryDir dir;
    const fs::path folder = fs::path(dir.path().toStdString()) / "vdir";
    fs::create_directory(folder);
    // Declared after dir, so its destructor runs before QTemporaryDir deletes the tree.
    std::unique_ptr<TinyDisk> disk;
    if (fullDisk) {
        disk = std::make_unique<TinyDisk>(QString::fromStdString(folder.string()), 64);
        if (!disk->mounted())
            QSKIP("mounting a small disk needs root");
    }
    const QStringList first{"a1@scadiario=Bollo", "b2@scadiario=Affitto", "c3@scadiario=Canone"};
    QCOMPARE(Keep(folder, EventsOf(first, STAMP_1)).outcome, VdirResult::Outcome::Done);
    const std::map<std::string, Seen> before = Look(folder, true);

    // Each new event far larger than what is left.
    const std::string large(40 * 1024, 'x');
    // Against the first run a1 and b2 change, c3 goes and d4 comes, so there is work of each sort
    // pending. The three summaries make 120 KiB of text.
    const QStringList second{"a1@scadiario=Bollo " + QString::fromStdString(large),
                             "b2@scadiario=Affitto " + QString::fromStdString(large),
                             "d4@scadiario=Nuovo " + QString::fromStdString(large)};
    VdirResult r;
    if (fullDisk) {
        r = Keep(folder, EventsOf(second, STAMP_2));
    } else {
        // Other users may list the folder and enter it, but creating, renaming or removing an
        // entry takes write permission on the folder.
        fs::permissions(folder, fs::perms(0755));
        // The outcome comes back as a number, so r gets no message here, which is why the text is
        // checked for the full disk only.
        const int status =
            RunUnprivileged([&] { return int(Keep(folder, EventsOf(second, STAMP_2)).outcome); });
        r.outcome = VdirResult::Outcome(status);
    }
    QCOMPARE(r.outcome, VdirResult::Outcome::Failed);
    // Which event is the first not to fit is left open; from .ics on the text is fixed.
    if (fullDisk)
        QVERIFY2(DescribeVdirResult(r).ends_with(
                     ".ics\": Il disco è pieno. (Spazio esaurito sul dispositivo)"),
                 DescribeVdirResult(r).c_str());

    // Every event file is its old self or its new self; no temporary file is left.
    const std::map<std::string, Seen> after = Look(folder);
    std::map<std::string, std::string> whole;
    for (const CalendarEvent &e : EventsOf(second, STAMP_2))
        whole.emplace(e.uid + ".ics", e.calendar);
    for (const auto &[name, seen] : after) {
        if (name == MARK)
            continue;
        QVERIFY2(!name.ends_with(".tmp"), name.c_str());
        // Old means untouched down to inode and time; fresh goes by the bytes, as the file is a
        // new one. A file cut short would be neither.
        const bool old = before.contains(name) && seen == before.at(name);
        const bool fresh = whole.contains(name) && whole.at(name) == seen.bytes;
        QVERIFY2(old || fresh, name.c_str());
    }
    // Without write permission not one file can be new, so the folder must equal the snapshot.
    if (!fullDisk) {
        QVERIFY(after == before);
        return;
    }
    // The mark still names every event file there.
    for (const auto &[name, seen] : after) {
        if (name != MARK)
            QVERIFY2(after.at(MARK).bytes.find(name.substr(0, name.size() - 4) + "\n") !=
                         std::string::npos,
                     name.c_str());
    }
    // With room again, the next run brings the folder in step.
    const QStringList third{"a1@scadiario=Bollo 2", "d4@scadiario=Nuovo"};
    QCOMPARE(Keep(folder, EventsOf(third, STAMP_2)).outcome, VdirResult::Outcome::Done);
    QCOMPARE(Names(Look(folder)),
             (QStringList{QString::fromStdString(MARK), "a1@scadiario.ics", "d4@scadiario.ics"}));
    QCOMPARE(Read(folder / "d4@scadiario.ics"), EventText("d4@scadiario", "Nuovo", STAMP_2));
}

// What the user may not do in the folder, as the user "nobody": the run fails, leaves everything as
// it was, and says what it could not do to which file and why. "%1" is the vdir's folder.
void TestVdir::saysWhatFailedOnWhichFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("events"); // the second run's
    QTest::addColumn<QString>("said");
    const QStringList same{"a1@scadiario=Bollo"};
    QTest::newRow("an event that cannot be read")
        << "event 0600" << same
        << "non riesco a leggere \"%1/a1@scadiario.ics\": Accesso negato: manca il permesso di "
           "leggere il file.";
    QTest::newRow("the mark that cannot be read")
        << "mark 0600" << same
        << "non riesco a leggere \"%1/.scadiario-vdir\": Accesso negato: manca il permesso di "
           "leggere il file.";
    // Mode 0311 lets another user enter the folder but not list it.
    QTest::newRow("a folder that cannot be listed")
        << "folder 0311" << same
        << "non riesco a leggere la cartella \"%1\": Non è possibile leggere la cartella. "
           "(Permesso negato)";
    // The folder's own mode is unchanged: without the right to pass through its parent, not even
    // its existence can be looked up.
    QTest::newRow("a folder that cannot be looked at")
        << "parent 0700" << same
        << "non riesco a leggere la cartella \"%1\": Non è possibile leggere la cartella. "
           "(Permesso negato)";
    QTest::newRow("a folder that cannot be made")
        << "missing" << same
        << "non riesco a creare la cartella \"%1\": Non è possibile creare la cartella. "
           "(Permesso negato)";
    // With no events a1 is due for removal, which takes write permission on the folder, not on the
    // file. "folder 0755" has no branch in the test, so the folder keeps the mode it was created
    // with.
    QTest::newRow("an event gone that cannot be removed")
        << "folder 0755" << QStringList()
        << "non riesco a togliere l'evento \"%1/a1@scadiario.ics\": Non è possibile togliere il "
           "file. (Permesso negato)";
    // The event is unchanged, so removing the leftover is what this run fails on.
    QTest::newRow("a leftover that cannot be removed")
        << "leftover" << same
        << "non riesco a togliere il file temporaneo \"%1/a1@scadiario.ics.4f2a9c.tmp\": Non è "
           "possibile togliere il file. (Permesso negato)";
    QTest::newRow("a changed event that cannot be written")
        << "folder 0755" << QStringList{"a1@scadiario=Bollo nuovo"}
        << "non riesco a scrivere l'evento \"%1/a1@scadiario.ics\": Non è possibile scrivere il "
           "file. (Permesso negato)";
}

void TestVdir::saysWhatFailedOnWhichFile()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, events);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const fs::path parent = fs::path(dir.path().toStdString()) / "calendari";
    const fs::path folder = parent / "vdir";
    fs::create_directories(folder);
    // QTemporaryDir creates its directory for the owner alone. Unless it is opened, the other user
    // could reach nothing below it and the rows would not tell their faults apart.
    fs::permissions(dir.path().toStdString(), fs::perms(0755));
    QCOMPARE(Keep(folder, EventsOf({"a1@scadiario=Bollo"}, STAMP_1)).outcome,
             VdirResult::Outcome::Done);
    const auto mode = [](const fs::path &path, unsigned perms) {
        fs::permissions(path, fs::perms(perms));
    };
    if (fault == "event 0600")
        mode(folder / "a1@scadiario.ics", 0600);
    if (fault == "mark 0600")
        mode(folder / MARK, 0600);
    if (fault == "folder 0311")
        mode(folder, 0311);
    if (fault == "parent 0700")
        mode(parent, 0700);
    if (fault == "missing")
        fs::remove_all(folder);
    if (fault == "leftover")
        Write(folder / "a1@scadiario.ics.4f2a9c.tmp", "BEGIN:VCAL");
    // In the "missing" row there is no folder to look at, so its parent is watched instead and
    // must stay empty.
    const bool there = fs::exists(folder);
    const std::map<std::string, Seen> before = there ? Look(folder, true) : Look(parent, true);
    const Told told = RunUnprivilegedTelling([&](std::string &text) {
        const VdirResult r = Keep(folder, EventsOf(events, STAMP_2));
        text = DescribeVdirResult(r);
        return int(r.outcome);
    });
    QCOMPARE(told.status, int(VdirResult::Outcome::Failed));
    // The whole message has to match, path included, not just a part of it.
    QCOMPARE(QString::fromStdString(told.text), said.replace("%1", QString::fromStdString(folder)));
    QVERIFY((there ? Look(folder) : Look(parent)) == before);
}

// No test here needs a display, so a core application is enough. The class is declared in a .cpp,
// so the code moc makes for it is included below.
QTEST_GUILESS_MAIN(TestVdir)
#include "tst_vdir.moc"
