#pragma once

#include "DueList.h"
#include "NotifiedDays.h"

#include <optional>
#include <string>
#include <vector>

// The day's desktop notification of what is due.

// The run's status when the day's notification is not to be sent now: it was already (the run
// says so), or there is no display to show it on (not yet deliverable). Nothing while it is due.
std::optional<int> NotificationNotDue(const NotifiedDays &state, const std::string &archive,
                                      Day today);

// Sends what is due, days the horizon of the list, as one notification; nothing is sent when
// nothing is due, and then no Qt is loaded. Returns the run's status: sent, not yet deliverable
// (no bus or no server yet), or failed; what went wrong is said on standard error.
int Notify(const std::vector<DueItem> &due, Day today, int days);
