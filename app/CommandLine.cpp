#include "CommandLine.h"

#include "Version.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int USAGE_ERROR = 2;

constexpr char HELP[] = "Uso: scadiario [--help | --version] [opzioni di Qt]\n"
                        "Apre l'archivio delle scadenze Scadiario.TXT della cartella di lavoro.\n"
                        "\n"
                        "  -h, --help     mostra questo aiuto ed esce\n"
                        "      --version  mostra la versione ed esce\n"
                        "\n"
                        "Valgono anche le opzioni di Qt, come -platform wayland, -style fusion\n"
                        "o -qwindowgeometry 536x430+0+0.\n"
                        "Vedere scadiario(1).\n";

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

std::optional<int> RefuseOtherArguments(const QStringList &arguments)
{
    if (arguments.size() <= 1)
        return std::nullopt;
    std::fprintf(stderr,
                 "scadiario: argomento non riconosciuto: %s (scadiario --help per l'aiuto)\n",
                 arguments.at(1).toLocal8Bit().constData());
    return USAGE_ERROR;
}
