#pragma once

#include <string>

// The bytes of a regular file (never through a link, a FIFO or a device) of at most maxBytes.
struct SmallFile
{
    enum class Kind { Read, NotRegular, TooLarge, Unreadable } kind = Kind::Read;
    std::string bytes;
    int errorNumber = 0; // for Unreadable
};
SmallFile ReadSmallFile(const std::string &path, size_t maxBytes);
