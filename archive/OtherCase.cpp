/*
 * Finds regular files whose name differs from the archive's only in the case of its letters. The
 * folder is listed first, each name is compared, and only a name that matches costs a stat.
 */
#include "OtherCase.h"

#include "ArchiveFile.h"
#include "Posix.h"

#include <algorithm>
#include <string_view>
#include <sys/stat.h>

namespace {

// Not the C library's tolower: under a Turkish locale it would make "I" a dotless "ı".
char LowerLetter(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

bool IsArchiveNameInOtherCase(const std::string &name)
{
    const std::string_view archive = ARCHIVE_FILE_NAME;
    // The exact name is ruled out first. The equal sizes keep std::equal, which is given no end
    // for the second range, from reading past the archive's name.
    return name != archive && name.size() == archive.size() &&
           std::equal(name.begin(), name.end(), archive.begin(),
                      [](char a, char b) { return LowerLetter(a) == LowerLetter(b); });
}

std::vector<std::string> ArchiveInOtherCase(const std::string &folder)
{
    std::vector<std::string> names;
    if (ListFolder(folder, names) != 0)
        return {};
    std::vector<std::string> found;
    for (const std::string &name : names) {
        struct stat info
        {
        };
        if (IsArchiveNameInOtherCase(name) && ::stat((folder + "/" + name).c_str(), &info) == 0 &&
            S_ISREG(info.st_mode))
            found.push_back(name);
    }
    // The listing comes in whatever order the file system gives, so sorting makes the result
    // repeatable.
    std::sort(found.begin(), found.end());
    return found;
}
