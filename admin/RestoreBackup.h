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
// checked before they are listed (key, integrity_check, the schema version of this program). One
// made by an earlier version of the program is first brought up to this program's schema version
// in the work folder, by the login's own upgrade, so that what is listed is what will be restored;
// one of a later version, or one that cannot be brought up, refuses the whole backup and the work
// folder is emptied again. Every notice is in words for the user; the whole account of a failure
// of the layers below goes to the error log.
OpenedBackup OpenBackupFile(const QString &path);

// Empty when the data file at path opens with the program's key, is sound and carries this
// program's schema version; else the reason, in words for the user.
QString CheckBackupDataFile(const QString &path);

// What a restore ends with: the notice to show (empty after a success) and whether the program
// starts anew, as it does whenever the data file ends up holding the restored data or only
// templates were restored.
struct RestoreResult {
    QString notice;
    bool restart = false;
};

// Puts the chosen files back, in list order: a data file over the live data file, a template into
// AppPath/Print under its own file name. The chosen data files are checked first (unless unchanged
// since OpenBackupFile checked them). Then the live data file is held by this process alone to the
// end (see db::ExclusiveDatabase): when another connection has it open, nothing is restored and the
// notice is "数据文件正在被其他程序使用，请关闭后再恢复！". Its data are copied to the safety copy
// beside it, then each data file replaces them in place in one transaction, so the file (or the file
// a symbolic link at its name points to) holds the old data or the new whenever the process stops;
// last the log is folded back into the file. A failure ends the restore with "恢复备份文件失败！
// 详细信息：" and the reason of the first step that failed, and no restart; when only the last step
// failed, which leaves the restored data in the log until the disk has room for them, the text says
// so; templates already put back by then stay so, and the text names them. A template that cannot
// be put back once the restored data are in stops nothing: the notice names each such template and
// the program restarts on the restored data.
RestoreResult RestoreBackupFiles(const QList<RestoreEntry> &chosen);
