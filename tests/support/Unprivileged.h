#pragma once

#include <functional>

// The tests run as root, for whom file permissions stop nothing. This runs body in a child process
// under the unprivileged user "nobody" and returns the child's exit status (or -1 if it died).
int RunUnprivileged(const std::function<int()> &body);
