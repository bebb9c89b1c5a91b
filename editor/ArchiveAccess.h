#pragma once

// What the window asks of the archive's place in the working folder, beside loading and storing.

#include <QString>

// Makes a new, empty archive in the working folder, only where there is none: a file that has
// appeared there meanwhile is never replaced. Returns the system's words on failure, an empty
// text on success.
QString CreateEmptyArchive();

// Whether the archive can still be opened for reading: when it cannot, whether another program has
// changed it cannot be told.
bool ArchiveReadable();
