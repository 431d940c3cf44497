#pragma once

#include <QList>
#include <QString>

// The work of the restore window: unpacking a chosen backup into the work folder and putting its
// data file and print templates back. Both run on a worker and touch no window.

// One file found in a backup: its name (inside the archive, with its folder), "数据文件" or
// "打印样式", the kind flag ("0" data file, "1" print template) and its unpacked path. A data file
// that passed its checks carries what identified the unpacked file then (device, inode, size,
// modification and change times): while the file still shows it, its content is the one checked.
struct RestoreEntry {
    QString fileName;
    QString description;
    QString kindFlag;
    QString fullPath;
    QString checkedStamp;
};

struct OpenedBackup {
    QString error;  // the notice to show; empty on success
    QList<RestoreEntry> entries;
};

// Empties the work folder and unpacks path (a ".zip" archive) or copies it (a bare ".bak" data
// copy) into it; lists the data files (".bak") and print templates (".fr3") found. Data files are
// checked before they are listed (key, integrity_check, the schema version of this program).
OpenedBackup OpenBackupFile(const QString &path);

// Empty when the data file at path opens with the program's key, is sound and carries this
// program's schema version; else the reason.
QString CheckBackupDataFile(const QString &path);

// Puts the chosen files back, in list order: a data file over the live data file (checked first,
// unless it is unchanged since OpenBackupFile checked it; a safety copy of the current data is kept
// beside it; a failure leaves the current data as it was), a template into AppPath/Print under its
// own file name. When nothing holds the live file open, the live file itself becomes the safety
// copy (a second name of it) and the unpacked file takes its place by one rename, so that the data
// file is never missing; otherwise the current data is copied aside and the new data goes in
// through the backup functions. Empty on success, else
// "恢复备份文件失败！详细信息：" and the reason.
QString RestoreBackupFiles(const QList<RestoreEntry> &chosen);
