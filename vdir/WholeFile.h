#pragma once

#include <string>
#include <string_view>

// A file's contents replaced whole or not at all: written to a temporary file ending in .tmp
// beside it (which calendar tools skip), flushed, renamed over it, and the folder flushed. On any
// failure the old file stays as it was and the temporary file is removed. Returns 0 or the errno.
int ReplaceWhole(const std::string &path, std::string_view bytes);

// The bytes of a regular file (never through a link, a FIFO or a device) of at most maxBytes.
struct SmallFile
{
    enum class Kind { Read, NotRegular, TooLarge, Unreadable } kind = Kind::Read;
    std::string bytes;
    int errorNumber = 0; // for Unreadable
};
SmallFile ReadSmallFile(const std::string &path, size_t maxBytes);

// Flushes a folder's entries (new, renamed and removed names) to the disk. Returns 0 or the errno.
int SyncFolder(const std::string &folder);
