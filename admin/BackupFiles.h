#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Names and folders of the backup archives.

// Backup kinds: the value passed to RunBackup, and the text written into every file name of the
// run and into xt_baklog.accountname.
enum BackupKind {
    ExitBackupKind = 0,
    SoftTimedBackupKind = 1,
    DatabaseTimedBackupKind = 2,
    ManualBackupKind = 3,
};
QString BackupKindText(int kind);

// AppPath/T_Zip: the pieces of one archive while it is built, the unpacked backup during a restore.
QString BackupWorkFolder();
// AppPath/自动备份数据: the exit backups when B_path names no existing folder.
QString DefaultBackupFolder();

// The message that refuses target as a backup archive, or an empty text. The program's own files
// (the data files with their journals, config.ini, the program) are never replaced by an archive,
// and its work folders (T_Zip, Tmp) are emptied after each run, so nothing is kept there. Links on
// the way are resolved, so no other name for these places passes.
QString BackupTargetRefusal(const QString &target);
inline const QString BackupTargetRefusedText = QStringLiteral("不能备份到本程序自己的文件或工作文件夹中，请重新选择！");

// The operator's name as a part of a file name: characters a file name cannot hold become "_".
QString FileNameSafeText(const QString &text);

// "{ver}_{op}_{kind}_{stamp}" of one run.
QString BackupBaseName(int kind, const QString &operatorName, const QDateTime &moment);

// True for a file name the engine gives its archives ("13.1_张三_退出备份_20240105173000.zip").
bool IsBackupArchiveName(const QString &fileName);

// The folders whose archives the program may delete: the configured backup folder (when set) and
// the default one, resolved without links.
QStringList BackupFolders(const QString &configuredPath);
