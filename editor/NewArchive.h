#pragma once

#include <QString>

// Makes a new, empty archive in the working folder, only where there is none: a file that has
// appeared there meanwhile is never replaced. Returns the system's words on failure, an empty
// text on success.
QString CreateEmptyArchive();
