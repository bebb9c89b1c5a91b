#pragma once

#include "FileError.h"

#include <string>

// Why a file operation failed, in the program's own Italian (UTF-8), in one shape wherever it is
// shown, the window's boxes and the command line alike: a sentence saying what went wrong and,
// where the system said why, its words in brackets, "Il disco è pieno. (Spazio esaurito sul
// dispositivo)". The system's words are the table's of SystemErrorText, never stored.
std::string DescribeError(const FileError &error);
