#pragma once

#include "CalendarEvent.h"
#include "FileError.h"

#include <string>
#include <vector>

// What keeping a vdir did.
struct VdirResult
{
    enum class Outcome {
        Done,    // the folder holds exactly the events given
        Refused, // the folder holds what is not ours, or is no folder: nothing was touched
        Failed,  // a file could not be read, written or removed: each file is whole, old or new
    } outcome = Outcome::Done;
    // Which of the folder's files a failed file operation was on, to say so.
    enum class File {
        Any,       // a file of the folder, read before it is known to be an event, or the mark
        Event,     // an event's file, written or removed
        Temporary, // a temporary file left by a run cut short, removed
        Folder,    // the folder itself
    };
    FileError error;       // the file operation that failed, for Failed
    File file = File::Any; // what error.path is
    std::string detail;    // what was refused, or a failure that is no file's, in Italian (UTF-8)
    int added = 0, rewritten = 0, removed = 0, unchanged = 0;
};

// Keeps folder (created when missing) a vdir of the events: one file per event, named after its
// UID, each written whole or not at all; a changed event rewrites only its own file, an event gone
// removes its file, an unchanged one (judged without its DTSTAMP) is left alone. It touches only
// the files it made, which it knows by their UIDs: the events it wrote before are listed in a
// hidden file of its own, and any other event, file or folder makes it refuse the whole folder.
// The temporary files of its own that runs cut short left are removed: the caller holds the lock
// of the folder that holds the vdir (FolderLocks), so that no other run is writing there.
VdirResult KeepVdir(const std::string &folder, const std::vector<CalendarEvent> &events);

// What was refused or failed, in Italian (UTF-8): a failed file operation as what could not be done
// to which file, then DescribeError's words, "non riesco a scrivere l'evento \"PATH\": Il disco è
// pieno. (Spazio esaurito sul dispositivo)".
std::string DescribeVdirResult(const VdirResult &result);
