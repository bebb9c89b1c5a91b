/*
 * Builds and normalises paths, either without following links (ArchivePath, AbsolutePath) or by
 * asking the file system where they lead (CanonicalPath); FolderHolding tries the second way and
 * falls back on the first.
 */
#include "Paths.h"

#include "ArchiveFile.h"
#include "FileReplace.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

std::string ArchivePath(const std::string &folder)
{
    std::string path = folder.empty() ? std::string(".") : folder;
    // The root keeps its only slash: trimmed away, / would become a relative path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path != "/")
        path += '/';
    return path + ARCHIVE_FILE_NAME;
}

std::string AbsolutePath(const std::string &path)
{
    std::string whole = path;
    if (whole.empty() || whole.front() != '/') {
        std::vector<char> here(PATH_MAX);
        while (!getcwd(here.data(), here.size()) && here.size() < (1u << 20))
            here.resize(here.size() * 2);
        whole = std::string(here.data()) + "/" + whole;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= whole.size()) {
        size_t end = whole.find('/', start);
        if (end == std::string::npos)
            end = whole.size();
        const std::string part = whole.substr(start, end - start);
        // The part before is dropped as text, and at the root nothing happens: /a/../../b gives
        // /b.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string &part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

std::string CanonicalPath(const std::string &path)
{
    // Given null, realpath allocates the result itself, hence the free below.
    char *resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

std::string FolderHolding(const std::string &path)
{
    std::string real = CanonicalPath(path);
    if (real.empty())
        real = AbsolutePath(path);
    return FolderOf(real);
}
