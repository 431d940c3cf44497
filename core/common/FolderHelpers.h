#pragma once

#include <QString>

// Folder copy and clean-up for backup, restore and shut-down. Each does all it can and returns
// false when any single entry could not be copied or deleted. Symbolic links are copied or removed
// as links; their targets are never followed.

// Copies the source tree into target (created with its parents when missing), replacing files of
// the same name; a file whose copy fails keeps its old content. A missing source copies nothing and succeeds.
bool CopyFolder(const QString &source, const QString &target);
// Deletes everything inside folder and keeps the folder. An empty name or a missing folder is
// nothing to do.
bool EmptyFolder(const QString &folder);
// Empties and removes AppPath/Tmp; nothing when it does not exist.
bool ClearTmpFolder();
