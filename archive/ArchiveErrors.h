#pragma once

#include "ArchiveFile.h"
#include "FileReplace.h"

#include <string>

// Why an archive could not be read or written, in the program's own Italian (UTF-8), with the
// system's words in brackets where there are any. Shared by every program that reads the archive.
std::string DescribeLoadError(const LoadResult &result);
std::string DescribeSaveError(const SaveResult &result);
// Why a file could not be written whole, in a few Italian words that follow "non riesco a
// scrivere ...": the calendar file's and the vdir's.
std::string DescribeReplaceError(const ReplaceResult &result);
