#pragma once

#include <functional>
#include <string>

// The tests run as root, for whom file permissions stop nothing. This runs body in a child process
// under the unprivileged user "nobody" and returns the child's exit status (or -1 if it died).
int RunUnprivileged(const std::function<int()> &body);

// The same for a body that tells what it found, by setting its text: the status and that text,
// passed back from the child.
struct Told
{
    int status = -1;
    std::string text;
};
Told RunUnprivilegedTelling(const std::function<int(std::string &text)> &body);
