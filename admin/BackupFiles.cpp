#include "admin/BackupFiles.h"

#include "core/session/Globals.h"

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

QString FileNameSafeText(const QString &text)
{
    QString safe = text;
    for (QChar &c : safe) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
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
        if (!resolved.isEmpty() && !folders.contains(resolved))
            folders << resolved;
    }
    return folders;
}
