#pragma once

#include <string>

// Paths as the file system's bytes.

// The archive in the folder, named as the user gave the folder: "./Scadiario.TXT" for ".".
std::string ArchivePath(const std::string &folder);
// The folder from the root, without "." or ".." or doubled slashes, links left as they are.
std::string AbsolutePath(const std::string &path);
// What the path leads to, links followed; empty when it leads nowhere.
std::string CanonicalPath(const std::string &path);
// The folder that holds the name of what the path leads to, links followed (its folder from the
// root when it leads nowhere yet).
std::string FolderHolding(const std::string &path);
