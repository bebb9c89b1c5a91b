#include "CommandLine.h"

#include "Version.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int USAGE_ERROR = 2;

constexpr char HELP[] = "Uso: scadiario [--help | --version] [opzioni di Qt]\n"
                        "Apre l'archivio delle scadenze Scadiario.TXT della cartella di lavoro;\n"
                        "se non c'è, propone di crearne uno nuovo, vuoto.\n"
                        "\n"
                        "  -h, --help     mostra questo aiuto ed esce\n"
                        "      --version  mostra la versione ed esce\n"
                        "\n"
                        "Valgono anche le opzioni di Qt, come -platform wayland, -style fusion\n"
                        "o -qwindowgeometry 536x430+0+0; ogni altro argomento è rifiutato.\n"
                        "\n"
                        "Tasti nella finestra, in ogni campo:\n"
                        "  PagGiù, PagSu           il record successivo e il precedente\n"
                        "  Ctrl+Inizio, Ctrl+Fine  il primo record e l'ultimo\n"
                        "  un numero in \"Record :\" e Invio\n"
                        "                          il record di quel numero\n"
                        "\n"
                        "Stato di uscita:\n"
                        "  0  terminato con \"Fine\" o chiudendo la finestra\n"
                        "  1  l'archivio non si può leggere, e non ne è stato creato uno nuovo\n"
                        "  2  un argomento rifiutato\n"
                        "Vedere scadiario(1).\n";

// The options that Qt takes out of the command line (QGuiApplication, QApplication and the X11
// platform), each with whether a value follows it; each may also be written with two dashes.
constexpr std::pair<const char *, bool> QT_OPTIONS[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"geometry", true},
    {"qwindowtitle", true},
    {"title", true},
    {"qwindowicon", true},
    {"icon", true},
    {"session", true},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"style", true},
    {"stylesheet", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"testability", false},
    {"widgetcount", false},
    {"sync", false},
    {"nograb", false},
    {"dograb", false},
};
// Written with "=", the value is part of the option.
constexpr const char *QT_OPTIONS_WITH_EQUALS[] = {"style=", "stylesheet=", "qmljsdebugger="};

int Refuse(const char *argument)
{
    std::fprintf(stderr,
                 "scadiario: argomento non riconosciuto: %s (scadiario --help per l'aiuto)\n",
                 argument);
    return USAGE_ERROR;
}

} // namespace

std::optional<int> AnswerHelpOrVersion(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(HELP, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("scadiario %s\n", SCADIARIO_VERSION);
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> RefuseNonQtArguments(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *option = argv[i];
        if (option[0] != '-' || option[1] == '\0')
            return Refuse(argv[i]);
        option += option[1] == '-' ? 2 : 1;
        const auto known =
            std::find_if(std::begin(QT_OPTIONS), std::end(QT_OPTIONS),
                         [&](const auto &o) { return std::strcmp(o.first, option) == 0; });
        if (known != std::end(QT_OPTIONS)) {
            if (known->second && ++i >= argc)
                return Refuse(argv[i - 1]);
            continue;
        }
        const bool withValue = std::any_of(
            std::begin(QT_OPTIONS_WITH_EQUALS), std::end(QT_OPTIONS_WITH_EQUALS),
            [&](const char *o) { return std::strncmp(o, option, std::strlen(o)) == 0; });
        if (!withValue)
            return Refuse(argv[i]);
    }
    return std::nullopt;
}

std::optional<int> RefuseOtherArguments(const QStringList &arguments)
{
    if (arguments.size() <= 1)
        return std::nullopt;
    return Refuse(arguments.at(1).toLocal8Bit().constData());
}
