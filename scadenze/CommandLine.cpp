/*
 * Turns the arguments into an action and its options, in two passes. Parse sorts them into option
 * values, positional arguments and faults by the OPTIONS table, without judging the values;
 * ParseCommandLine then settles which action wins and converts the values. Unknown options and
 * faults of form come before help, help before version, and both before bad values: "--help --days
 * x" shows the help, "--help --foo" is bad usage.
 */
#include "CommandLine.h"

#include "Fields.h"
#include "Help.h"
#include "Text.h"
#include "Version.h"

#include <array>
#include <charconv>
#include <map>

namespace {

// The options, by their long names. A new option is a row here, a line of the help and its reading
// in ParseCommandLine.
struct OptionSpec
{
    std::string_view name;
    char shortName; // 0: none
    bool takesValue;
};
// The size must match the rows: a spare entry would be an option with an empty name.
constexpr std::array<OptionSpec, 8> OPTIONS{{
    {"help", 'h', false},
    {"help-all", 0, false},
    {"version", 'v', false},
    {"days", 0, true},
    {"date", 0, true},
    {"ics", 0, true},
    {"vdir", 0, true},
    {"notify", 0, false},
}};

const OptionSpec *LongOption(std::string_view name)
{
    for (const OptionSpec &o : OPTIONS)
        if (o.name == name)
            return &o;
    return nullptr;
}

const OptionSpec *ShortOption(char name)
{
    // The test against 0 keeps the options without a short name from ever matching.
    for (const OptionSpec &o : OPTIONS)
        if (o.shortName != 0 && o.shortName == name)
            return &o;
    return nullptr;
}

// What the command line holds, before its values are read: each option's last value.
struct Parsed
{
    // The keys are the names in OPTIONS, the values views of the arguments, which must outlive
    // this.
    std::map<std::string_view, std::string_view> values;
    std::vector<std::string_view> positional;
    std::vector<std::string> unknown; // as written, with their dashes
    std::string error;                // the first other fault

    bool isSet(std::string_view name) const { return values.count(name) > 0; }
};

Parsed Parse(const std::vector<std::string_view> &arguments)
{
    Parsed parsed;
    const auto fault = [&](std::string text) {
        if (parsed.error.empty())
            parsed.error = std::move(text);
    };
    bool onlyPositional = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // An empty argument and a lone "-" are shorter than 2, so they count as positional; after
        // "--" everything does.
        if (onlyPositional || argument.size() < 2 || argument[0] != '-') {
            parsed.positional.push_back(argument);
        } else if (argument == "--") {
            onlyPositional = true;
        } else if (argument[1] == '-') {
            // In "--days=5" equals is 6, so the name is the 4 characters from 2 on and the value
            // is "5".
            const size_t equals = argument.find('=');
            const std::string_view name = equals == std::string_view::npos
                                              ? argument.substr(2)
                                              : argument.substr(2, equals - 2);
            const OptionSpec *option = LongOption(name);
            if (!option) {
                parsed.unknown.push_back("--" + std::string(name));
            } else if (!option->takesValue) {
                if (equals != std::string_view::npos)
                    fault("valore inatteso dopo '" + std::string(argument.substr(0, equals)) + "'");
                parsed.values[option->name] = {};
            } else if (equals != std::string_view::npos) {
                // May be empty, as in "--ics="; ParseCommandLine refuses that when it reads the
                // value.
                parsed.values[option->name] = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken whatever it looks like: "--ics -" gives "-", and
                // "--days -5" gives "-5", which DayCount then refuses.
                parsed.values[option->name] = arguments[++i];
            } else {
                fault("manca il valore dopo '" + std::string(argument) + "'");
            }
        } else {
            // Single letters, one or several together: "-h", "-hv".
            for (const char letter : argument.substr(1)) {
                // A letter never takes a value: giving a short name to an option that needs one
                // would call for reading it here.
                if (const OptionSpec *option = ShortOption(letter))
                    parsed.values[option->name] = {};
                else
                    parsed.unknown.push_back(std::string("-") + letter);
            }
        }
    }
    return parsed;
}

CommandLine BadUsage(const std::string &what)
{
    return {CommandLine::Action::BadUsage, {}, what + ". Per l'aiuto: " + PROGRAM_NAME + " --help"};
}

bool IsAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Digits from the first character on, and spaces after them: "30", "030", "30 ".
std::optional<int> DayCount(std::string_view text)
{
    while (!text.empty() && IsAsciiSpace(text.back()))
        text.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The first character is tested because from_chars accepts a minus sign: "-5" would otherwise
    // pass as a value below the limit. A number too large for int sets error, and "30x" leaves end
    // short of the text's end. The test for an empty text must come before text[0].
    if (text.empty() || text[0] < '0' || text[0] > '9' || error != std::errc() ||
        end != text.data() + text.size() || value > MAX_DAYS)
        return std::nullopt;
    return value;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view> &arguments)
{
    const Parsed parsed = Parse(arguments);
    // Unknown options are told before any other fault, wherever each stands on the line.
    if (!parsed.unknown.empty())
        return BadUsage("opzione sconosciuta '" + parsed.unknown.front() + "'");
    if (!parsed.error.empty())
        return BadUsage(parsed.error);
    if (parsed.isSet("help") || parsed.isSet("help-all"))
        return {CommandLine::Action::Help, {}, HELP_TEXT};
    if (parsed.isSet("version"))
        return {CommandLine::Action::Version,
                {},
                std::string(PROGRAM_NAME) + " " + SCADIARIO_VERSION + "\n"};

    // The options hold copies of the texts, so they do not depend on the arguments afterwards.
    CommandLine result;
    Options &o = result.options;
    // With no positional argument the folder keeps its default, the current one.
    if (parsed.positional.size() > 1)
        return BadUsage("una cartella sola, non " + std::to_string(parsed.positional.size()));
    if (!parsed.positional.empty())
        o.folder = parsed.positional.front();
    if (parsed.isSet("days")) {
        const std::string_view text = parsed.values.at("days");
        const auto days = DayCount(text);
        if (!days)
            return BadUsage("--days vuole un numero di giorni da 0 a " + std::to_string(MAX_DAYS) +
                            ", non '" + std::string(text) + "'");
        o.days = *days;
    }
    if (parsed.isSet("date")) {
        const std::string_view text = parsed.values.at("date");
        // ParseDate reads UTF-16, hence the conversion; bytes that are not UTF-8 reach it as
        // U+FFFD.
        const auto today = ParseDate(Utf16Of(text));
        if (!today)
            return BadUsage("--date vuole una data GG/MM/AAAA che esista, non '" +
                            std::string(text) + "'");
        o.today = Day(*today);
    }
    if (parsed.isSet("ics")) {
        o.ics = std::string(parsed.values.at("ics"));
        // An empty name is refused here, so whoever finds ics set can count on a name or "-".
        if (o.ics->empty())
            return BadUsage("--ics vuole un nome di file, o - per lo standard output");
    }
    if (parsed.isSet("vdir")) {
        o.vdir = std::string(parsed.values.at("vdir"));
        if (o.vdir->empty())
            return BadUsage("--vdir vuole il nome di una cartella");
    }
    o.notify = parsed.isSet("notify");
    return result;
}
