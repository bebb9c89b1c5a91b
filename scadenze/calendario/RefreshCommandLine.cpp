/*
 * Accepts no argument or exactly --watch; anything else becomes BadUsage with the usage text.
 */
#include "RefreshCommandLine.h"

RefreshCommandLine ParseRefreshCommandLine(const std::vector<std::string_view> &arguments)
{
    RefreshCommandLine command;
    // Also covers an empty vector, without even the program's name.
    if (arguments.size() <= 1)
        return command;
    if (arguments.size() == 2 && arguments[1] == "--watch") {
        command.options.watch = true;
        return command;
    }
    command.action = CommandAction::BadUsage;
    command.text = "uso: scadiario-calendario [--watch]";
    return command;
}
