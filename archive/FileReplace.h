#pragma once

#include "FileError.h"

#include <optional>
#include <string>
#include <string_view>

// What to do with a device, a FIFO or a socket in the file's place.
enum class NotRegular { Refuse, WriteInPlace };

// Puts bytes in the file at path as a whole or not at all: on failure the old file is left byte
// for byte as it was, and no temporary file stays behind. A regular file (or the file a symbolic
// link names) is replaced through a new file in its folder, written and flushed to the disk while
// it has no name where the file system allows (O_TMPFILE), then given a temporary name ending in
// ".tmp" and renamed over the old one; its folder is then flushed too. The new file keeps the old
// one's owner, group and mode; a new file is made with mode 0666 less the umask. Where the folder
// takes no new file, or the new file cannot be given the old one's owner or group, the file is
// written over in place: a full disk still fails before any old byte is touched, but an I/O error
// or a power cut midway can leave old and new bytes mixed. Anything else in the place (a device, a
// FIFO, a socket) is refused or, with WriteInPlace, opened and written to (as cp does), never
// replaced. The error names the path given.
FileError ReplaceFileContents(const std::string &path, std::string_view bytes, NotRegular);

// The folder a path names its file in: "." for a bare name.
std::string FolderOf(const std::string &path);
// Whether the folder the path names its file in is gone: deleted, or moved away from under a
// program that still works in it.
bool FolderGone(const std::string &path);

// The file that ReplaceFileContents writes for path: the one a symbolic link names (in its own
// folder), or path itself.
std::string ReplacedFile(const std::string &path);

// The name of the file whose temporary file a name is (NAME.XXXXXX.tmp, as ReplaceFileContents
// names them beside NAME), or nothing. A run cut short leaves such a file behind; another run
// writing the same files may be using it just then.
std::optional<std::string_view> TemporaryFileOf(std::string_view name);
// Removes the temporary files of file (through a link, of the file it names) that runs cut short
// left beside it. Only for a caller that holds the folder's lock (FolderLocks), so that no other
// run is writing them just then. The first failure is returned: the folder that could not be read,
// or the first file that could not be removed; the others are removed all the same.
FileError RemoveLeftTemporaries(const std::string &file);
