#pragma once

#include <set>
#include <string>
#include <string_view>

// The hidden file by which a folder says it is kept by scadiario-scadenze --vdir, listing the UIDs
// of the events it wrote there. Calendar tools read only the folder's .ics files.
inline constexpr char OWNED_EVENTS_FILE_NAME[] = ".scadiario-vdir";

// The file's text: a first line that says what it is, then one UID a line.
std::string OwnedEventsText(const std::set<std::string> &uids);

// The UIDs of such a text; false when the text is not one.
bool ReadOwnedEvents(std::string_view text, std::set<std::string> *uids);

// Whether a UID can name a file of the folder as it is: no slash, no leading dot, no control
// character. Every UID of the archive's events can.
bool UidNamesFile(std::string_view uid);
