/*
 * Supplies the names, folders and checks that the backup code shares. BackupBaseName builds a name
 * from the version, operator, kind and time, and IsBackupArchiveName recognises that form again,
 * so the two must change together. BackupTargetRefusal brings the target and the program's own
 * places to resolved paths through ResolvedPath before it compares them. The functions keep no
 * state and derive their folders from AppPath.
 */
#include "admin/BackupFiles.h"

#include "core/datamodule/Clt_DM2.h"
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString BackupKindText(int kind)
{
    switch (kind) {
    case ExitBackupKind:
        return QStringLiteral("退出备份");
    case SoftTimedBackupKind:
        return QStringLiteral("软件定时备份");
    case DatabaseTimedBackupKind:
        return QStringLiteral("数据库定时备份");
    default:
        return QStringLiteral("手动备份");
    }
}

QString BackupWorkFolder()
{
    return QDir(AppPath).filePath(QStringLiteral("T_Zip"));
}

QString DefaultBackupFolder()
{
    return QDir(AppPath).filePath(QStringLiteral("自动备份数据"));
}

namespace {

// The path without links: its deepest existing folder resolved, the rest (which does not exist, so
// holds no link) kept as written.
QString ResolvedPath(const QString &path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    // Climbs one level at a time and collects the names passed. If /data/link leads to /srv/b and
    // new does not exist, /data/link/new/a.zip leaves "new" and "a.zip" in rest and becomes
    // /srv/b/new/a.zip.
    while (!QFileInfo(existing).isDir() || QFileInfo(existing).canonicalFilePath().isEmpty()) {
        const QFileInfo info(existing);
        // An empty name means the root was reached without finding a folder, such as an absent
        // drive; the cleaned text is returned instead of climbing forever.
        if (info.fileName().isEmpty())
            return QDir::cleanPath(path);
        rest.prepend(info.fileName());
        existing = info.absolutePath();
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    for (const QString &part : rest)
        resolved = QDir(resolved).filePath(part);
    return resolved;
}

bool IsInside(const QString &resolved, const QString &folder)
{
    const QString root = ResolvedPath(folder);
    // The added "/" keeps siblings apart: with root /app/T_Zip, /app/T_Zip/a.zip is inside but
    // /app/T_Zip2/a.zip is not.
    return resolved == root || resolved.startsWith(root + QLatin1Char('/'));
}

} // namespace

QString BackupTargetRefusal(const QString &target)
{
    const QString resolved = ResolvedPath(target);
    QStringList own{ConfigIniPath(), QCoreApplication::applicationFilePath()};
    // The suffixes are those SQLite gives to the write-ahead log, shared memory and rollback
    // journal beside a database.
    for (const QString &data : {DataFilePath(AppPath), GridFilePath(AppPath), UpdateFilePath(AppPath)})
        own << data << data + QStringLiteral("-wal") << data + QStringLiteral("-shm") << data + QStringLiteral("-journal");
    for (const QString &file : own) {
        if (ResolvedPath(file) == resolved)
            return BackupTargetRefusedText;
    }
    for (const QString &work : {BackupWorkFolder(), QDir(AppPath).filePath(QStringLiteral("Tmp"))}) {
        if (IsInside(resolved, work))
            return BackupTargetRefusedText;
    }
    return QString();
}

QString FileNameSafeText(const QString &text)
{
    QString safe = text;
    // Control characters are replaced as well: "a/b:c" becomes "a_b_c".
    for (QChar &c : safe) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // An empty name, "." and ".." become "_", so the operator part of a file name is never empty,
    // as the archive pattern requires.
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe = QStringLiteral("_");
    return safe;
}

QString BackupBaseName(int kind, const QString &operatorName, const QDateTime &moment)
{
    return VersionText() + QLatin1Char('_') + FileNameSafeText(operatorName) + QLatin1Char('_') + BackupKindText(kind)
           + QLatin1Char('_') + moment.toString(QStringLiteral("yyyyMMddhhmmss"));
}

bool IsBackupArchiveName(const QString &fileName)
{
    // The kinds listed here repeat the texts of BackupKindText; a new kind must be added in both
    // places. The anchors demand that the whole name fits, and the option lets ".ZIP" pass.
    static const QRegularExpression pattern(QStringLiteral(
        "^\\d+\\.\\d_[^/\\\\]+_(退出备份|软件定时备份|数据库定时备份|手动备份)_\\d{14}\\.zip$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(fileName).hasMatch();
}

QStringList BackupFolders(const QString &configuredPath)
{
    QStringList folders;
    for (const QString &folder : {configuredPath, DefaultBackupFolder()}) {
        if (folder.isEmpty())
            continue;
        const QString resolved = QFileInfo(folder).canonicalFilePath();
        // A folder that does not exist has an empty canonical path and is left out. When the
        // configured path is the default folder, it is listed once.
        if (!resolved.isEmpty() && !folders.contains(resolved))
            folders << resolved;
    }
    return folders;
}
