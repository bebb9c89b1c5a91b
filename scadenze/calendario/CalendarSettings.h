#pragma once

#include <string>
#include <string_view>

// Where the calendars refreshed at every save go: the user's settings file calendario.conf, lines
// of "key = value". Paths are the file system's bytes; an empty one turns that calendar off.
struct CalendarSettings
{
    std::string ics;  // the iCalendar file
    std::string vdir; // the folder of one calendar file per event
};

// What reading the settings gave: the settings, or why they were refused (in Italian, UTF-8).
struct SettingsReading
{
    CalendarSettings settings;
    std::string error; // empty when read
};

// The settings a text gives over the defaults. Blank lines and lines whose first character (after
// blanks) is # are passed by; every other line is "key = value", the keys ics and vdir each at
// most once. Blanks around the key, the = and the value are taken off, and so are the quotes
// ("..." or '...') around a whole value, which may then hold #; a # in a value without them is
// refused (a comment goes on a line of its own). ~ and ~/ are the home folder, also between
// quotes; a relative path is from the home folder. Refused, with the line's number: a line
// without =, an unknown or repeated key, a quote left open or followed by more, ~user, a value
// starting with $ (no variable is expanded), and - (standard output).
SettingsReading ParseCalendarSettings(std::string_view text, const std::string &home,
                                      const CalendarSettings &defaults);

// The settings file's: a file missing gives the defaults; a folder, a FIFO, a device, a socket, a
// file that cannot be read or is too large for settings are refused without waiting on them.
// Errors start with the file's name.
SettingsReading ReadCalendarSettings(const std::string &file, const std::string &home,
                                     const CalendarSettings &defaults);

// Why the path is no calendar file to refresh (something other than a regular file in its place,
// where a FIFO would hold the refresh up for ever), or the empty text. A file not there yet is one.
std::string RefusedCalendarFile(const std::string &path);
