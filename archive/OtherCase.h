#pragma once

#include <string>
#include <vector>

// The archive's name written with other capitals ("scadiario.txt", "SCADIARIO.TXT"), as an archive
// brought from Windows, where a name's case makes no other file, may be called. Only the letters
// A to Z count: the name has no others.
bool IsArchiveNameInOtherCase(const std::string &name);

// The files of the folder whose names are the archive's in another case, sorted by name; only
// regular files and links to them, since nothing else is an archive. None where the folder cannot
// be read. Only names are looked at: no file is opened.
std::vector<std::string> ArchiveInOtherCase(const std::string &folder = ".");
