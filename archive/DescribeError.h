#pragma once

#include "FileError.h"

#include <string>
#include <string_view>

// Why a file operation failed, in the program's own Italian (UTF-8), in one shape wherever it is
// shown, the window's boxes and the command line alike: a sentence saying what went wrong and,
// where the system said why, its words in brackets, "Il disco è pieno. (Spazio esaurito sul
// dispositivo)". The system's words are the table's of SystemErrorText, never stored.
std::string DescribeError(const FileError &error);

// A failure that is no file's, in the same shape: the sentence and, for an error number other
// than 0, the system's words for it in brackets.
std::string DescribeFailure(std::string_view sentence, int number);
// The same for a failure whose words came with no number to name them by (the session bus's, the
// dynamic loader's): those words in brackets, as they came, when there are any.
std::string DescribeFailure(std::string_view sentence, std::string_view words);
