#pragma once

#include <functional>

// Runs work in a child process that has given up root rights (user and group "nobody" when the
// tests run as root), so that file permissions hold as they do for a user. Returns work's result,
// or -1 when the child could not be made or did not end normally.
int RunUnprivileged(const std::function<int()> &work);
