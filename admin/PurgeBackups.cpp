/*
 * Works in two phases: expired rows are read and deleted in one transaction, and after the commit
 * their files are removed one by one. A database error ends the call before any file is touched,
 * with an empty list and a log entry. A file that resists deletion does not stop the others.
 */
#include "admin/PurgeBackups.h"

#include "admin/BackupFiles.h"
#include "core/common/ErrorLog.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DateTexts.h"

#include <QFile>
#include <QFileInfo>

namespace {

// True when path names an archive the purge may delete: a file (not a link) of the engine's naming
// whose folder is one of folders.
bool MayDelete(const QString &path, const QStringList &folders)
{
    const QFileInfo file(path);
    if (file.isSymLink() || !file.isFile() || !IsBackupArchiveName(file.fileName()))
        return false;
    // The folder is resolved to its real path, so a linked or relative spelling still compares
    // equal to an entry of folders. A folder that no longer exists resolves to empty text and is
    // refused.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return !folder.isEmpty() && folders.contains(folder);
}

} // namespace

QStringList PurgeExpiredBackups(int retentionDays, const QString &configuredPath)
{
    QStringList undeleted;
    if (retentionDays <= 0)
        return undeleted;
    QStringList files;
    try {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        db::Statement rows = connection.prepare(QStringLiteral(
            "select baklogid,bakfile from xt_baklog where julianday(?1)-julianday(date(bakdate))>?2 order by bakdate"));
        // Whole days are compared with "more than": with 30 days kept, a backup 30 days old stays
        // and one 31 days old goes.
        rows.bind(1, Today().toString(DateFormat)).bind(2, retentionDays);
        QList<qint64> keys;
        while (rows.next()) {
            keys << rows.value(0).toLongLong();
            files << rows.value(1).toString();
        }
        // Deleting starts only after the select has been read to its end, so the table does not
        // change under the reading loop.
        for (const qint64 key : keys)
            connection.exec(QStringLiteral("delete from xt_baklog where baklogid=?1"), {key});
        transaction.commit();
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("L_10000"), QString::fromUtf8(e.what()));
        return undeleted;
    }

    // The rows are gone for good; only now do their files follow.
    const QStringList folders = BackupFolders(configuredPath);
    for (const QString &path : files) {
        // Archives that are already missing, or that MayDelete refuses, are passed over without a
        // report.
        if (!QFileInfo::exists(path) || !MayDelete(path, folders))
            continue;
        if (!QFile::remove(path)) {
            undeleted << path;
            WriteErrorLog(0, -1, 0, QStringLiteral("L_10000"), QStringLiteral("Cannot delete the backup %1").arg(path));
        }
    }
    return undeleted;
}
