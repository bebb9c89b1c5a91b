#include "ArchiveWindow.h"
#include "CommandLine.h"
#include "Fonts.h"
#include "QtTranslations.h"
#include "WindowIcon.h"

#include <QApplication>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char *argv[])
{
    const std::vector<std::string_view> arguments(argv, argv + argc);
    if (const EditorCommand command = ParseEditorCommandLine(arguments, QtOptions::NotYetTaken);
        command.action != CommandAction::Run)
        return AnswerCommand(PROGRAM_NAME, command);
    // Past a file size limit a write then fails and the window says so, keeping every edit; the
    // signal would end the program at once.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    std::vector<std::string> left;
    for (const QString &argument : QApplication::arguments())
        left.push_back(argument.toLocal8Bit().toStdString());
    if (const EditorCommand command = ParseEditorCommandLine(
            std::vector<std::string_view>(left.begin(), left.end()), QtOptions::Taken);
        command.action != CommandAction::Run)
        return AnswerCommand(PROGRAM_NAME, command);
    InstallQtTranslations();
    RegisterFontSubstitutes();
    QApplication::setWindowIcon(WindowIcon());
    QGuiApplication::setDesktopFileName("org.scadiario.Scadiario"); // the Wayland app id

    ArchiveWindow window;
    // Queued: the loop ends once the handler that asked for the end has returned.
    QObject::connect(&window, &ArchiveWindow::programEnded, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
