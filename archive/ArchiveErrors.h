#pragma once

#include "ArchiveFile.h"

#include <QString>

// Why an archive could not be read or written, in the program's own Italian, with the system's
// words in brackets where there are any. Shared by every program that reads the archive.
QString DescribeLoadError(const LoadResult &result);
QString DescribeSaveError(const SaveResult &result);
