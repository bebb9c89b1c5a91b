#pragma once

#include "CommandLine.h"

// Does what a command line's options ask, in the order a run takes: the day's notification
// checked, the calendars' folders locked, the archive read (again, while a save comes during the
// calendars' writing), the calendars written, the due list printed or notified. What goes wrong is
// said on standard error, as "scadiario-scadenze: ..." lines. Returns the status to exit with.
int Run(const Options &options);
