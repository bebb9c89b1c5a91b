// The editor's command line as read before any window opens, and what is left once Qt has taken
// its own options: the action each gives and its text.
#include "CommandLine.h"

#include <QTest>

#include <string>
#include <vector>

Q_DECLARE_METATYPE(CommandAction)
Q_DECLARE_METATYPE(QtOptions)

namespace {

const char REFUSED[] = "argomento non riconosciuto: %1 (scadiario --help per l'aiuto)";

EditorCommand Parse(const QStringList &arguments, QtOptions qt)
{
    std::vector<std::string> bytes{"scadiario"};
    for (const QString &argument : arguments)
        bytes.push_back(argument.toStdString());
    return ParseEditorCommandLine(std::vector<std::string_view>(bytes.begin(), bytes.end()), qt);
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Before Qt starts, only Qt's own options pass; once it has started it has taken those it
    // knows, and an option only one platform takes (-display without X) is left, and refused.
    void read_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QtOptions>("qt");
        QTest::addColumn<CommandAction>("action");
        QTest::addColumn<QString>("text"); // the help's first line, or the whole text
        const auto before = [](const char *name, QStringList arguments, CommandAction action,
                               QString text) {
            QTest::newRow(name) << arguments << QtOptions::NotYetTaken << action << text;
        };
        const auto after = [](const char *name, QStringList left, CommandAction action,
                              QString text) {
            QTest::newRow(name) << left << QtOptions::Taken << action << text;
        };
        const QString usage = "Uso: scadiario [--help | --version] [opzioni di Qt]";
        before("none", {}, CommandAction::Run, "");
        before("--help", {"--help"}, CommandAction::Help, usage);
        before("-h", {"-h"}, CommandAction::Help, usage);
        before("--help after a stray argument", {"stray", "--help"}, CommandAction::Help, usage);
        before("--version", {"--version"}, CommandAction::Version, "scadiario 1.0.0\n");
        before("Qt's options", {"-platform", "offscreen", "--style", "fusion", "-reverse"},
               CommandAction::Run, "");
        before("Qt's option with =", {"-style=fusion"}, CommandAction::Run, "");
        before("a stray argument", {"Scadiario.TXT"}, CommandAction::BadUsage,
               QString(REFUSED).arg("Scadiario.TXT"));
        before("an unknown option", {"--nonesiste"}, CommandAction::BadUsage,
               QString(REFUSED).arg("--nonesiste"));
        before("a lone dash", {"-"}, CommandAction::BadUsage, QString(REFUSED).arg("-"));
        before("Qt's option without its value", {"-platform"}, CommandAction::BadUsage,
               QString(REFUSED).arg("-platform"));
        before("a stray argument after Qt's", {"-platform", "xcb", "stray"},
               CommandAction::BadUsage, QString(REFUSED).arg("stray"));
        after("nothing left by Qt", {}, CommandAction::Run, "");
        after("one left by Qt", {"-display"}, CommandAction::BadUsage,
              QString(REFUSED).arg("-display"));
        after("two left by Qt", {"-display", ":0"}, CommandAction::BadUsage,
              QString(REFUSED).arg("-display"));
    }
    void read()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QtOptions, qt);
        QFETCH(CommandAction, action);
        QFETCH(QString, text);
        const EditorCommand command = Parse(arguments, qt);
        QCOMPARE(command.action, action);
        const QString said = QString::fromStdString(command.text);
        QCOMPARE(action == CommandAction::Help ? said.section('\n', 0, 0) : said, text);
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
