#pragma once

#include "FileError.h"

#include <cstddef>
#include <string>

// Whether a symbolic link in the file's place is followed or refused.
enum class Links { Follow, Refuse };

// Puts in bytes the whole of a small regular file, of at most maxBytes: one a program reads for
// itself (a list of its own, the user's settings), never waiting on what is not a file. A FIFO, a
// device, a socket or a folder in its place is refused unread, with the kind of what stood there
// and no error number, as is a symbolic link that is not to be followed (as FileKind::Other); a
// file past maxBytes fails with EFBIG. bytes is left empty on failure.
FileError ReadSmallFile(const std::string &path, std::size_t maxBytes, std::string *bytes,
                        Links links);
