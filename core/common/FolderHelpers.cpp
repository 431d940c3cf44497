/*
 * Walks directory trees entry by entry, recursing into real folders and handling links as single
 * entries. A failure on one entry is gathered in a flag instead of ending the walk, so one locked
 * file does not keep its neighbours from being copied or deleted. Copying overwrites files through
 * a temporary file, and clearing the temporary folder is the emptying walk followed by removal of
 * the folder itself.
 */
#include "core/common/FolderHelpers.h"

#include "core/session/Globals.h"
#include "platform/sys/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Hidden and system entries must be listed too: one left behind would make the later rmdir of its
// folder fail.
const QDir::Filters everyEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

bool copyLink(const QFileInfo &entry, const QString &destination)
{
    // exists() looks through a link and is false for a dangling one, so isSymLink() is asked as
    // well; QFile::link does not replace an existing entry.
    if (QFileInfo(destination).exists() || QFileInfo(destination).isSymLink()) {
        if (!QFile::remove(destination))
            return false;
    }
    return QFile::link(entry.symLinkTarget(), destination);
}

// A failed copy leaves the old file as it was.
bool copyFile(const QString &source, const QString &destination)
{
    const QFileInfo existing(destination);
    if (existing.isDir() && !existing.isSymLink())
        return false;
    const QString failed = QStringLiteral("copy failed");
    return WriteThroughTemporaryFile(
               destination,
               [&](const QString &temporary) { return QFile::copy(source, temporary) ? QString() : failed; }, failed)
        .isEmpty();
}

} // namespace

bool CopyFolder(const QString &source, const QString &target)
{
    const QFileInfo sourceInfo(source);
    if (source.isEmpty() || !sourceInfo.isDir())
        return true;
    // Listed before the target is made, and the target itself skipped, so copying a folder into
    // one of its own subfolders cannot recurse without end.
    const QFileInfoList entries = QDir(source).entryInfoList(everyEntry, QDir::Name);
    if (!QDir().mkpath(target))
        return false;
    const QString targetCanonical = QFileInfo(target).canonicalFilePath();
    bool ok = true;
    for (const QFileInfo &entry : entries) {
        const QString destination = QDir(target).filePath(entry.fileName());
        // Links are tested first because isDir() is also true for a link to a folder, which would
        // then be copied as a tree.
        if (entry.isSymLink()) {
            ok = copyLink(entry, destination) && ok;
        } else if (entry.isDir()) {
            if (entry.canonicalFilePath() == targetCanonical)
                continue;
            // The call stands left of && so that it still runs after an earlier entry has failed.
            ok = CopyFolder(entry.filePath(), destination) && ok;
        } else {
            ok = copyFile(entry.filePath(), destination) && ok;
        }
    }
    return ok;
}

bool EmptyFolder(const QString &folder)
{
    if (folder.isEmpty())
        return true;
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return true;
    bool ok = true;
    const QFileInfoList entries = QDir(folder).entryInfoList(everyEntry);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            // Contents go first, since rmdir removes only an empty folder.
            ok = EmptyFolder(entry.filePath()) && ok;
            ok = QDir().rmdir(entry.filePath()) && ok;
        } else {
            ok = QFile::remove(entry.filePath()) && ok;
        }
    }
    return ok;
}

bool ClearTmpFolder()
{
    const QString tmp = QDir(AppPath).filePath(QStringLiteral("Tmp"));
    const QFileInfo tmpInfo(tmp);
    // A link in place of the folder goes, but what it points to is not the program's to delete.
    if (tmpInfo.isSymLink())
        return QFile::remove(tmp);
    if (!tmpInfo.isDir())
        return true;
    const bool emptied = EmptyFolder(tmp);
    return QDir().rmdir(tmp) && emptied;
}
