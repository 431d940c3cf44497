#pragma once

#include "core/session/BackupSettings.h"

#include <QDateTime>
#include <QString>

// The SMTP server the settings window proposes while none is stored.
QString ProposedMailServer();
// The default backup folder as the settings window shows it (with its closing "/").
QString DefaultBackupFolderText();

// The next timed backup after a save at now: from the B_nextdate1 read when the window opened
// (stored), the interval in days and the time of day. An unreadable stored value counts as empty.
QString NextTimedBackup(const QString &stored, int intervalDays, const QTime &timeOfDay, const QDateTime &now);

// How the backup settings window writes config.ini: every key of settings in the window's order, B_nextdate1 by NextTimedBackup. Empty on
// success, else "设置失败！详细信息：" and the reason (keys written before the failure stay).
QString SaveBackupConfig(const QString &path, const BackupSettings &settings, const QDateTime &now);
