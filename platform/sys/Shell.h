#pragma once

#include <QString>
#include <functional>

// Opens a file, folder or web address with the desktop's default action (the shell's "open").
// Returns false when nothing could open it.
bool OpenWithShell(const QString &target);

// Tests replace the desktop with a recorder; an empty function restores the desktop.
void SetShellOpener(std::function<bool(const QString &target)> opener);
