/*
 * Decides from the arguments whether the editor starts or the program only answers and ends, and
 * with what text. main asks twice: before Qt starts, when help and version are answered and Qt's
 * options are checked against the tables here, and again with what Qt has left. Nothing is printed
 * here: the outcome goes back as a command, and main goes on only when its action is Run. An
 * option of Qt's that is missing from the tables is refused before Qt can see it.
 */
#include "CommandLine.h"

#include "Version.h"

#include <algorithm>
#include <string>

namespace {

constexpr char HELP[] = "Uso: scadiario [--help | --version] [opzioni di Qt]\n"
                        "Apre l'archivio delle scadenze Scadiario.TXT della cartella di lavoro;\n"
                        "se non c'è, propone di aprire l'unico file con lo stesso nome in altre\n"
                        "maiuscole (come scadiario.txt) o, se non c'è nemmeno quello, di crearne\n"
                        "uno nuovo, vuoto.\n"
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
constexpr std::pair<std::string_view, bool> QT_OPTIONS[] = {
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
constexpr std::string_view QT_OPTIONS_WITH_EQUALS[] = {"style=", "stylesheet=", "qmljsdebugger="};

// Callers pass the argument as it was typed, dashes included, so that the message shows what the
// user wrote.
EditorCommand Refused(std::string_view argument)
{
    return {CommandAction::BadUsage,
            {},
            "argomento non riconosciuto: " + std::string(argument) + " (" + PROGRAM_NAME +
                " --help per l'aiuto)"};
}

// The first argument that is not one of Qt's options, with its value where it takes one.
EditorCommand RefuseNonQtArguments(const std::vector<std::string_view> &arguments)
{
    // Starts at 1 because arguments[0] is the program itself.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string_view option = arguments[i];
        // An empty argument, a lone "-" and a plain word such as a file name all end here. The
        // length is tested first, so that option[0] and option[1] exist below.
        if (option.size() < 2 || option[0] != '-')
            return Refused(arguments[i]);
        // "-style" and "--style" both become "style". A bare "--" becomes empty, matches nothing
        // and is refused further down.
        option.remove_prefix(option[1] == '-' ? 2 : 1);
        // The whole name must match, in the same case: "platform=wayland" is not found here, nor
        // among the options written with "=", so it is refused.
        const auto known = std::find_if(std::begin(QT_OPTIONS), std::end(QT_OPTIONS),
                                        [&](const auto &o) { return o.first == option; });
        if (known != std::end(QT_OPTIONS)) {
            // Steps over the value without looking at it: in "-style fusion" the index moves from
            // 1 to 2, and the loop goes on at 3. When "-style" comes last there is no value, and i
            // - 1 names the option itself.
            if (known->second && ++i >= arguments.size())
                return Refused(arguments[i - 1]);
            continue;
        }
        // Only the beginning is compared, so whatever follows the "=" is accepted, even nothing.
        const bool withValue =
            std::any_of(std::begin(QT_OPTIONS_WITH_EQUALS), std::end(QT_OPTIONS_WITH_EQUALS),
                        [&](std::string_view o) { return option.starts_with(o); });
        if (!withValue)
            return Refused(arguments[i]);
    }
    return {};
}

} // namespace

EditorCommand ParseEditorCommandLine(const std::vector<std::string_view> &arguments,
                                     QtOptions qtOptions)
{
    // Help and version are not looked for again: the first call has already answered them. An
    // option let through then but not taken by Qt is refused now.
    if (qtOptions == QtOptions::Taken)
        return arguments.size() <= 1 ? EditorCommand{} : Refused(arguments[1]);
    // Looked for among all the arguments before any is refused, so "foo --help" still shows the
    // help. Of the two, the one written first wins. Even the place of an option's value counts:
    // "-title --help" shows the help too.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--help" || arguments[i] == "-h")
            return {CommandAction::Help, {}, HELP};
        if (arguments[i] == "--version")
            return {CommandAction::Version,
                    {},
                    std::string(PROGRAM_NAME) + " " + SCADIARIO_VERSION + "\n"};
    }
    return RefuseNonQtArguments(arguments);
}
