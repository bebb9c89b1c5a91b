#pragma once

#include "Occurrences.h"

#include <QString>
#include <QStringList>

#include <optional>

struct Options
{
    QString folder = QStringLiteral(".");
    std::optional<Day> today; // the system's today when not given
    int days = 0;
    std::optional<QString> ics; // "-" for standard output
    bool notify = false;
};

struct CommandLine
{
    enum class Action { Run, Help, Version, BadUsage } action = Action::Run;
    Options options;
    QString text; // the help, the version or what is wrong, in Italian
};

// GNU-style options, in Italian. Needs the application object, for the texts of the parser.
CommandLine ParseCommandLine(const QStringList &arguments);

inline constexpr int MAX_DAYS = 36500;
