/*
 * Finds the kind of a file from the type bits of its mode, through a small table.
 */
#include "FileError.h"

#include <sys/stat.h>
#include <utility>

FileKind KindOf(unsigned mode)
{
    constexpr std::pair<unsigned, FileKind> KINDS[] = {
        {S_IFREG, FileKind::Regular},     {S_IFDIR, FileKind::Folder},
        {S_IFIFO, FileKind::Fifo},        {S_IFCHR, FileKind::CharacterDevice},
        {S_IFBLK, FileKind::BlockDevice}, {S_IFSOCK, FileKind::Socket},
    };
    // The type is one value, not a set of flags: S_IFBLK contains the bits of S_IFDIR, so the
    // masked field is compared whole.
    for (const auto &[type, kind] : KINDS)
        if ((mode & S_IFMT) == type)
            return kind;
    return FileKind::Other;
}
