#pragma once

#include "Fields.h"
#include "FolderLocks.h"

#include <map>
#include <string>

// The days whose desktop notification is done, by archive, in a file of the program's own:
// $XDG_STATE_HOME/scadiario/notifiche (~/.local/state/scadiario/notifiche by default). A day is
// done once its notification was delivered, or nothing was due: every later trigger of that day
// (the next login, the morning timer, a run by hand) sends nothing. The archive is named by its
// path with links followed, so that a run on another archive is not taken for the day's.
//
// One line per archive, "AAAA-MM-GG PATH", the path's '\' and line ends written "\\" and "\n".
// The file is replaced whole or not at all. The state's folder is held under an exclusive lock
// from the check to the record, so that two runs at once never notify twice: the second waits,
// then finds the day done.
class NotifiedDays
{
public:
    // Takes the lock into locks, waiting while another run holds it, and reads the file. The lock
    // is held for as long as locks is, which a run also takes its calendars' locks into: a
    // calendar kept in this folder then finds it locked already, rather than waiting on itself.
    NotifiedDays(std::string folder, FolderLocks &locks);
    NotifiedDays(const NotifiedDays &) = delete;
    NotifiedDays &operator=(const NotifiedDays &) = delete;

    // Why the lock could not be had or the file not read, in Italian; empty when all is well. The
    // day is then never taken for done: a notification sent twice is better than none.
    const std::string &Problem() const { return problem; }
    bool Done(const std::string &archive, Day day) const;
    // Writes the day down as done for the archive; false, with Problem() saying why, when the
    // file cannot be written.
    bool Record(const std::string &archive, Day day);

private:
    std::string folder;
    std::string problem;
    std::map<std::string, Day> days; // the last day done, by archive
};

// $XDG_STATE_HOME/scadiario, or ~/.local/state/scadiario when that is not set to a path from the
// root.
std::string StateFolder();
// The name the state gives an archive: its path with links followed, or from the root when it
// leads nowhere.
std::string ArchiveIdentity(const std::string &folder);
