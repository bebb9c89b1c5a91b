#pragma once

#include <optional>
#include <string>
#include <string_view>

// The UID of a calendar file's one event, its lines unfolded; none when it has no UID or more than
// one event (a whole calendar is no file of a vdir). The file may come from another program (a
// phone's edit brought back by a sync): any line ending, the property's name in any case,
// parameters.
std::optional<std::string> EventUidOf(std::string_view calendar);

// Whether a calendar file holds what the program writes: one event with one of its own UIDs, in a
// calendar with its PRODID. Another program's event is never that, whatever a list of UIDs says.
bool WrittenByScadiario(std::string_view calendar);

// Whether two calendar files hold the same event: the same bytes but for their DTSTAMP lines, the
// moment of the export, which alone differs from one run to the next.
bool SameEvent(std::string_view a, std::string_view b);
