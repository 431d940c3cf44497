#pragma once

#include <QString>

// Opens a file, folder or web address with the desktop's default action; when nothing on this
// desktop opens it, tells the operator which one to open by hand (CannotOpenText). GUI thread only.
void OpenWithShellOrTell(const QString &target);
