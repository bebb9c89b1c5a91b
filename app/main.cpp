#include "ArchiveWindow.h"
#include "CommandLine.h"
#include "Fonts.h"
#include "QtTranslations.h"
#include "WindowIcon.h"

#include <QApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    if (const auto answered = AnswerHelpOrVersion(argc, argv))
        return *answered;
    if (const auto refused = RefuseNonQtArguments(argc, argv))
        return *refused;
    // Past a file size limit a write then fails and the window says so, keeping every edit; the
    // signal would end the program at once.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    if (const auto refused = RefuseOtherArguments(QApplication::arguments()))
        return *refused;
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
