#pragma once

#include <QString>

#include <functional>

// Faults the system will not make on its own, made for real in a child process, so that the test
// process itself keeps its /proc and its system calls.

// Runs body in a child process and returns its exit status, 128 plus the signal that ended it, or
// -1 when no child could be made.
int RunInChild(const std::function<int()> &body);

// In the calling process: a mount namespace of its own whose /proc is an empty folder, as on a
// system without /proc mounted. False where that cannot be had (it needs root).
bool HideProc();

// In the calling process: from now on, close() of the next descriptor it opens fails with the
// error given (and leaves it open), through a seccomp filter, as a network or FUSE file system's
// close can fail. False where the filter cannot be installed.
bool FailCloseOfNextDescriptor(int errorNumber);

// Whether the folder's file system makes files without a name (O_TMPFILE).
bool TakesUnnamedFiles(const QString &folder);
