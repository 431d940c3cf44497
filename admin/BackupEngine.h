#pragma once

#include <QDateTime>
#include <QString>

// The backup engine: one archive of the live data file (and, when configured, the print templates)
// per run, logged in xt_baklog, delivered by mail and FTP, followed by the purge of expired archives.
// The settings come from the data module Clt_DM1.

// Worker thread; touches no window. kind is a BackupKind, moment the run's time stamp, target the
// archive of a manual backup. Returns for a manual backup "备份成功！" or "备份失败！", for the
// other kinds the reply of the log insert (empty on success). A run succeeds only with a checked
// copy of the data inside a complete archive and its log row; the work folder is emptied whatever
// happened.
QString RunBackup(int kind, const QDateTime &moment, const QString &target);

// The exit backup (on the exit worker): one run of kind "退出备份" when B_flag0 is set.
void BackupOnExit();

// The command "手动备份" (GUI thread): asks for the archive and runs the backup on a worker behind
// the shared wait window, then shows its result.
void ManualBackup();
