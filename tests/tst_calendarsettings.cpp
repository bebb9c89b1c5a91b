/*
 * Checks how settings text and a settings file become two calendar paths or an error, which
 * command lines the refresh accepts, and which calendar paths it refuses. Most tests are tables: a
 * slot ending in _data lists inputs with the expected results, and the slot of the same name runs
 * once per row. The parser tests work on text alone, while the file tests build what they need in
 * a temporary folder through Make and WriteFile. Error messages are compared word for word, so
 * rewording one in the program means changing its row here.
 */
#include "CalendarSettings.h"
#include "RefreshCommandLine.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fixed home folder, handed to the functions as an argument, keeps the results independent of
// who runs the tests. It need not exist, since the paths under it are only compared as text.
const std::string HOME = "/home/anna";
const CalendarSettings DEFAULTS{"/home/anna/.local/share/scadiario/scadenze.ics",
                                "/home/anna/.local/share/scadiario/vdir"};
// Built from DEFAULTS, so it has to stay below it: globals in one source file are initialised from
// top to bottom.
const QString DEFAULT_ICS = QString::fromStdString(DEFAULTS.ics);
const QString DEFAULT_VDIR = QString::fromStdString(DEFAULTS.vdir);

// The size is passed explicitly so that a NUL inside the text would show up in a comparison
// instead of cutting it short.
QString Q(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Replaces whatever the file held, and follows a link to write its target. A failed write returns
// -1 and a short one fewer bytes, so both give false; empty bytes still create an empty file.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Puts at path what kind names: a file of the bytes given, a link to one (at target), a folder, a
// FIFO or a link to one; nothing for "missing".
bool Make(const QString &kind, const QString &path, const QString &target, const QByteArray &bytes)
{
    // For the link kinds the link is made first and dangles until the code below creates its
    // target, so the remaining steps only need to work on "at".
    const bool link = kind.startsWith("link");
    const QString at = link ? target : path;
    if (link && !QFile::link(target, path))
        return false;
    if (kind == "file" || kind == "link")
        return WriteFile(at, bytes);
    if (kind == "folder")
        return QDir().mkdir(at);
    // Matches both "fifo" and "link to fifo"; in the second case the FIFO is made at the target.
    if (kind.endsWith("fifo"))
        return mkfifo(qPrintable(at), 0600) == 0;
    // With path "scadiario/calendario.conf" in the temporary folder, this writes a file called
    // "scadiario", so looking up anything beneath it fails because it is not a folder.
    if (kind == "under a file") // its folder's name taken by a file
        return WriteFile(QFileInfo(path).path(), bytes);
    // Kinds not handled above, such as "large", "wrong" and "slash", also end here with nothing
    // created; the calling test does the rest itself.
    return true;
}

} // namespace

// QtTest pairs a test with its table by name, so a slot and its _data slot must be renamed
// together. The class has no fields, so no row can depend on what an earlier one left behind.
class TestCalendarSettings : public QObject
{
    Q_OBJECT

private slots:
    // Each text, what it gives: the two paths, or the error (then the paths stay the defaults).
    void linesAndWhatTheyGive_data()
    {
        // Values in a row must follow the order and types of these columns. A bare literal is
        // taken as a QString, which is why the texts are wrapped in QByteArray.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("ics");
        QTest::addColumn<QString>("vdir");
        QTest::addColumn<QString>("error");

        QTest::newRow("empty file") << QByteArray() << DEFAULT_ICS << DEFAULT_VDIR << "";
        QTest::newRow("comments and blank lines")
            << QByteArray("# le mie scadenze\n\n   # rientrato\n\t\n") << DEFAULT_ICS
            << DEFAULT_VDIR << "";
        QTest::newRow("both, from the home folder")
            << QByteArray("ics = ~/Calendari/casa.ics\nvdir = ~/Calendari/vdir\n")
            << "/home/anna/Calendari/casa.ics"
            << "/home/anna/Calendari/vdir"
            << "";
        // The second line has no line feed, yet it still counts: the tabs around the key and the
        // equals sign go, and so do the final space and CR, leaving "/srv/vdir". Being absolute,
        // that path is not put under the home folder.
        QTest::newRow("no blanks, tabs, CR LF, no last line end")
            << QByteArray("ics=~/a.ics\r\n\tvdir\t=\t/srv/vdir \r") << "/home/anna/a.ics"
            << "/srv/vdir"
            << "";
        QTest::newRow("~ alone") << QByteArray("vdir = ~\n") << DEFAULT_ICS << "/home/anna"
                                 << "";
        QTest::newRow("a relative path is from the home folder")
            << QByteArray("ics = Documenti/scadenze.ics\n") << "/home/anna/Documenti/scadenze.ics"
            << DEFAULT_VDIR << "";
        // An empty value is not the same as a missing key: a missing key keeps its default, while
        // an empty one, bare or in quotes, gives an empty path.
        QTest::newRow("an empty value turns it off") << QByteArray("ics =\nvdir = \"\"\n") << ""
                                                     << ""
                                                     << "";
        // Unlike in a shell, quoting does not stop ~ from being expanded.
        QTest::newRow("double quotes taken off, ~ still the home folder")
            << QByteArray("ics = \"~/q.ics\"\n") << "/home/anna/q.ics" << DEFAULT_VDIR << "";
        QTest::newRow("single quotes, spaces and # inside")
            << QByteArray("ics = '~/scadenze di casa #2.ics'\n")
            << "/home/anna/scadenze di casa #2.ics" << DEFAULT_VDIR << "";
        // A quote sign counts as one only where the value begins; the apostrophe in "l'agenda" is
        // an ordinary character.
        QTest::newRow("spaces and an apostrophe unquoted")
            << QByteArray("ics = ~/l'agenda di casa.ics\n") << "/home/anna/l'agenda di casa.ics"
            << DEFAULT_VDIR << "";
        QTest::newRow("UTF-8 kept byte for byte")
            << QByteArray("vdir = ~/Calendari/città\n") << DEFAULT_ICS
            << QString::fromUtf8("/home/anna/Calendari/città") << "";

        QTest::newRow("an inline comment")
            << QByteArray("ics = ~/a.ics # il mio\n") << DEFAULT_ICS << DEFAULT_VDIR
            << "riga 1: ics: un # nel valore: un commento va su una riga a sé, un nome con # va "
               "tra virgolette";
        QTest::newRow("a comment after the quotes")
            << QByteArray("# ok\nics = \"~/a.ics\" # il mio\n") << DEFAULT_ICS << DEFAULT_VDIR
            << "riga 2: ics: dopo la virgoletta che chiude il valore c'è dell'altro (un "
               "commento va su una riga a sé)";
        QTest::newRow("a quote left open")
            << QByteArray("vdir = \"~/vdir\n") << DEFAULT_ICS << DEFAULT_VDIR
            << "riga 1: vdir: manca la virgoletta che chiude il valore (\")";
        // The opening quote decides which one must close the value, so the message asks for '
        // although the line ends with a double quote.
        QTest::newRow("quotes that do not match")
            << QByteArray("vdir = '~/vdir\"\n") << DEFAULT_ICS << DEFAULT_VDIR
            << "riga 1: vdir: manca la virgoletta che chiude il valore (')";
        QTest::newRow("standard output")
            << QByteArray("ics = -\n") << DEFAULT_ICS << DEFAULT_VDIR
            << "riga 1: ics: - non vale: i calendari vanno in un file o in una cartella, non "
               "sullo standard output";
        QTest::newRow("a variable")
            << QByteArray("ics = $HOME/a.ics\n") << DEFAULT_ICS << DEFAULT_VDIR
            << "riga 1: ics: le variabili come $HOME non sono espanse: per la cartella home si "
               "scrive ~/";
        QTest::newRow("another user's home")
            << QByteArray("vdir = ~marco/vdir\n") << DEFAULT_ICS << DEFAULT_VDIR
            << "riga 1: vdir: ~utente non vale: per la propria cartella home si scrive ~/";
        QTest::newRow("a repeated key")
            << QByteArray("ics = ~/a.ics\n\nics = ~/b.ics\n") << DEFAULT_ICS << DEFAULT_VDIR
            << "riga 3: la chiave ics c'è già alla riga 1";
        QTest::newRow("an unknown key")
            << QByteArray("colore = rosso\n") << DEFAULT_ICS << DEFAULT_VDIR
            << "riga 1: chiave sconosciuta \"colore\" (valgono ics e vdir)";
        QTest::newRow("a key in capitals")
            << QByteArray("ICS = ~/a.ics\n") << DEFAULT_ICS << DEFAULT_VDIR
            << "riga 1: chiave sconosciuta \"ICS\" (valgono ics e vdir)";
        QTest::newRow("no equals sign")
            << QByteArray("ics ~/scadenze.ics\n") << DEFAULT_ICS << DEFAULT_VDIR
            << "riga 1: manca \"chiave = valore\": ics ~/scadenze.ics";
        // The escape byte would start a terminal command if the message were printed as it is.
        // Only that byte is replaced; the "[2J" after it stays as plain text.
        QTest::newRow("control characters shown as ?")
            << QByteArray("vdir\x1b[2J\n") << DEFAULT_ICS << DEFAULT_VDIR
            << "riga 1: manca \"chiave = valore\": vdir?[2J";
        // The length 16 is needed: nine characters before the NUL, the NUL itself, "b.ics" and the
        // line feed. Without it QByteArray would stop at the NUL and the row would test the valid
        // text "ics = ~/a".
        QTest::newRow("a NUL byte")
            << QByteArray("ics = ~/a\0b.ics\n", 16) << DEFAULT_ICS << DEFAULT_VDIR
            << "riga 1: ics: il valore contiene un carattere nullo";
    }
    void linesAndWhatTheyGive()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, ics);
        QFETCH(QString, vdir);
        QFETCH(QString, error);
        // The view carries its own length, so a NUL in the text reaches the parser.
        const SettingsReading r = ParseCalendarSettings(
            std::string_view(text.data(), size_t(text.size())), HOME, DEFAULTS);
        // The error is compared first because a failed QCOMPARE ends the test, and an unexpected
        // message explains more than a wrong path.
        QCOMPARE(Q(r.error), error);
        QCOMPARE(Q(r.settings.ics), ics);
        QCOMPARE(Q(r.settings.vdir), vdir);
    }

    // What stands where the settings file should be: read when it is a file (or a link to one),
    // refused at once otherwise, never waited on.
    void theSettingsFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ics");   // what it gives, when it is read
        QTest::addColumn<QString>("error"); // after the file's name and ": "

        // No file at all is not an error: the defaults apply. Compare "its folder a file" below,
        // where the path cannot even be looked up and an error is expected.
        QTest::newRow("missing") << "missing" << DEFAULT_ICS << "";
        QTest::newRow("a file") << "file"
                                << "/home/anna/a.ics"
                                << "";
        QTest::newRow("a link to a file") << "link"
                                          << "/home/anna/a.ics"
                                          << "";
        QTest::newRow("a folder") << "folder" << DEFAULT_ICS
                                  << "è una cartella, non un file di impostazioni";
        // Nothing opens the other end of this FIFO, so a reader using an ordinary blocking open
        // would hang the test instead of failing it.
        QTest::newRow("a FIFO") << "fifo" << DEFAULT_ICS
                                << "non è un file normale (una FIFO, un dispositivo o un socket), "
                                   "non lo leggo";
        QTest::newRow("a link to a FIFO")
            << "link to fifo" << DEFAULT_ICS
            << "non è un file normale (una FIFO, un dispositivo o un socket), non lo leggo";
        // The content is 66560 # signs, a single comment line that would be valid if read, so the
        // error can only come from the size.
        QTest::newRow("too large")
            << "large" << DEFAULT_ICS << "è troppo grande per un file di impostazioni";
        QTest::newRow("its folder a file")
            << "under a file" << DEFAULT_ICS << "Errore di lettura. (Non è una cartella)";
        QTest::newRow("a line it refuses") << "wrong" << DEFAULT_ICS
                                           << "riga 2: ics: - non vale: i calendari vanno in un "
                                              "file o in una cartella, non sullo standard output";
    }
    void theSettingsFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, ics);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString file =
            dir.filePath(kind == "under a file" ? "scadiario/calendario.conf" : "calendario.conf");
        QVERIFY(Make(kind, file, dir.filePath("altro"), "ics = ~/a.ics\n"));
        // Make created nothing for these two kinds, so their content is written here. The "wrong"
        // text has its fault on the second line, to match "riga 2" in the table.
        if (kind == "large" || kind == "wrong")
            QVERIFY(
                WriteFile(file, kind == "large" ? QByteArray(65 * 1024, '#') : "# ok\nics = -\n"));
        const SettingsReading r = ReadCalendarSettings(file.toStdString(), HOME, DEFAULTS);
        // An error about a line is joined to the file's name with a comma, as in "calendario.conf,
        // riga 2: ...", and one about the file as a whole with a colon.
        QCOMPARE(Q(r.error),
                 error.isEmpty() ? QString() : file + (kind == "wrong" ? ", " : ": ") + error);
        QCOMPARE(Q(r.settings.ics), ics);
    }

    // A settings file the user may not read, read as the user "nobody": refused with the reason.
    void settingsFileNotReadable()
    {
        QTemporaryDir dir;
        // QTemporaryDir gives access to its owner only. Opening the folder to others lets "nobody"
        // reach the file, so that the refusal comes from the file's own permissions and not from
        // the folder's.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::Permissions(0x7755)));
        const QString file = dir.filePath("calendario.conf");
        QVERIFY(WriteFile(file, "ics = ~/a.ics\n"));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        // Error and path are joined with | into the one text handed back, and the checks are made
        // outside the function that runs as the other user.
        const Told told = RunUnprivilegedTelling([&](std::string &text) {
            const SettingsReading r = ReadCalendarSettings(file.toStdString(), HOME, DEFAULTS);
            text = r.error + "|" + r.settings.ics;
            return 0;
        });
        QCOMPARE(told.status, 0);
        QCOMPARE(Q(told.text),
                 file + ": Accesso negato: manca il permesso di leggere il file.|" + DEFAULT_ICS);
    }

    // The refresh's command line: nothing, or --watch alone.
    void refreshCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("run");
        QTest::addColumn<bool>("watch");
        QTest::newRow("nothing: one refresh") << QStringList() << true << false;
        QTest::newRow("--watch") << QStringList{"--watch"} << true << true;
        // Repeating the option is bad usage, and watch is then expected to be false even though
        // --watch was given.
        QTest::newRow("--watch twice") << QStringList{"--watch", "--watch"} << false << false;
        QTest::newRow("a folder") << QStringList{"/home/anna"} << false << false;
        QTest::newRow("a short option") << QStringList{"-w"} << false << false;
        QTest::newRow("no help of its own") << QStringList{"--help"} << false << false;
        QTest::newRow("--watch=yes") << QStringList{"--watch=yes"} << false << false;
    }
    void refreshCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, run);
        QFETCH(bool, watch);
        // The program's name comes first, as in argv. The strings must all be in place before
        // views of them are taken, because a later push_back could move them and leave the views
        // dangling.
        std::vector<std::string> held{"scadiario-calendario"};
        for (const QString &argument : arguments)
            held.push_back(argument.toStdString());
        const RefreshCommandLine command =
            ParseRefreshCommandLine(std::vector<std::string_view>(held.begin(), held.end()));
        QCOMPARE(command.action, run ? CommandAction::Run : CommandAction::BadUsage);
        QCOMPARE(command.options.watch, watch);
        // Every refused command line gets the same usage text, whatever was wrong with it; an
        // accepted one gets no text.
        QCOMPARE(Q(command.text), run ? QString() : QString("uso: scadiario-calendario [--watch]"));
    }

    // The calendar file the refresh writes must be one: a FIFO would hold it up for ever.
    void theCalendarFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refused"); // after the quoted path
        // A missing file is accepted, since the refresh can create it.
        QTest::newRow("not there yet") << "missing"
                                       << "";
        QTest::newRow("a file") << "file"
                                << "";
        QTest::newRow("a link to a file") << "link"
                                          << "";
        QTest::newRow("a folder") << "folder"
                                  << " è una cartella, non un file";
        QTest::newRow("a FIFO") << "fifo"
                                << " è una FIFO, non un file: il rinnovo vi resterebbe in attesa";
        QTest::newRow("a link to a FIFO")
            << "link to fifo"
            << " è una FIFO, non un file: il rinnovo vi resterebbe in attesa";
        // Nothing exists at this path: the trailing slash alone is enough for the refusal.
        QTest::newRow("a folder's name") << "slash"
                                         << " è il nome di una cartella, non di un file";
    }
    void theCalendarFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refused);
        QTemporaryDir dir;
        QString path = dir.filePath("scadenze.ics");
        // Empty content will do, because the rows differ in what stands at the path and not in
        // what it holds.
        QVERIFY(Make(kind, path, dir.filePath("altro"), ""));
        if (kind == "slash")
            path += "/";
        const std::string why = RefusedCalendarFile(path.toStdString());
        // An empty answer means the path is accepted. Otherwise the message quotes the path as it
        // was passed, with its trailing slash if it has one, and for a link names the link and not
        // its target.
        QCOMPARE(Q(why), refused.isEmpty() ? QString() : "\"" + path + "\"" + refused);
    }
};

// Runs the tests without a GUI application, so no display is needed. The include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCalendarSettings)
#include "tst_calendarsettings.moc"
