// The editor's command line as read before any window opens, and what is left once Qt has taken
// its own options: the action each gives and its text.
#include "CommandLine.h"

#include <QTest>

#include <string>
#include <vector>

Q_DECLARE_METATYPE(CommandAction)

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
    void beforeQt_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandAction>("action");
        QTest::addColumn<QString>("text"); // for BadUsage; the help's first line otherwise
        const auto row = [](const char *name, QStringList arguments, CommandAction action,
                            QString text) { QTest::newRow(name) << arguments << action << text; };
        const QString usage = "Uso: scadiario [--help | --version] [opzioni di Qt]";
        row("none", {}, CommandAction::Run, "");
        row("--help", {"--help"}, CommandAction::Help, usage);
        row("-h", {"-h"}, CommandAction::Help, usage);
        row("--help after a stray argument", {"stray", "--help"}, CommandAction::Help, usage);
        row("--version", {"--version"}, CommandAction::Version, "scadiario 1.0.0");
        row("Qt's options", {"-platform", "offscreen", "--style", "fusion", "-reverse"},
            CommandAction::Run, "");
        row("Qt's option with =", {"-style=fusion"}, CommandAction::Run, "");
        row("a stray argument", {"Scadiario.TXT"}, CommandAction::BadUsage,
            QString(REFUSED).arg("Scadiario.TXT"));
        row("an unknown option", {"--nonesiste"}, CommandAction::BadUsage,
            QString(REFUSED).arg("--nonesiste"));
        row("a lone dash", {"-"}, CommandAction::BadUsage, QString(REFUSED).arg("-"));
        row("Qt's option without its value", {"-platform"}, CommandAction::BadUsage,
            QString(REFUSED).arg("-platform"));
        row("a stray argument after Qt's", {"-platform", "xcb", "stray"}, CommandAction::BadUsage,
            QString(REFUSED).arg("stray"));
    }
    void beforeQt()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandAction, action);
        QFETCH(QString, text);
        const EditorCommand command = Parse(arguments, QtOptions::NotYetTaken);
        QCOMPARE(command.action, action);
        const QString said = QString::fromStdString(command.text);
        if (action == CommandAction::Help)
            QCOMPARE(said.section('\n', 0, 0), text);
        else if (action == CommandAction::Version)
            QCOMPARE(said, text + "\n");
        else
            QCOMPARE(said, text);
    }

    // Once Qt has started it has taken the options it knows: an option only one platform takes
    // (-display without X) is left, and refused.
    void afterQt_data()
    {
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<CommandAction>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing left") << QStringList() << CommandAction::Run << QString();
        QTest::newRow("one left") << QStringList{"-display"} << CommandAction::BadUsage
                                  << QString(REFUSED).arg("-display");
        QTest::newRow("two left") << QStringList{"-display", ":0"} << CommandAction::BadUsage
                                  << QString(REFUSED).arg("-display");
    }
    void afterQt()
    {
        QFETCH(QStringList, left);
        QFETCH(CommandAction, action);
        QFETCH(QString, text);
        const EditorCommand command = Parse(left, QtOptions::Taken);
        QCOMPARE(command.action, action);
        QCOMPARE(QString::fromStdString(command.text), text);
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
