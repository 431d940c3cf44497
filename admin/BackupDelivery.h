#pragma once

#include "core/session/BackupSettings.h"

#include <QString>

// The two deliveries of a finished backup archive, and their test runs from the backup settings.
// Each takes the server data of the settings it is given (the data module's, or the typed ones of a
// test), runs on the calling thread and returns an empty text, or "验证失败！详细信息：" and the
// reason, which is also written to the error log (E_10000 mail, E_10001 FTP).

//
// A server that stalls is given up after the time-out (mail 5 s to connect and for each reply or
// progress, FTP 60 s), so it never holds a backup or the exit longer; the archive stays either way.

inline constexpr int BackupMailTimeoutMs = 5000;
inline constexpr int BackupFtpTimeoutMs = 60000;

// mode 1 mails the archive bakFilePath, attached as bakFileName; mode 0 sends the test mail.
QString SendBackupMail(int mode, const BackupSettings &settings, const QString &bakFilePath = QString(),
                       const QString &bakFileName = QString());
// mode 1 uploads the archive bakFilePath under its own name; mode 0 the test file.
QString SendBackupFtp(int mode, const BackupSettings &settings, const QString &bakFilePath = QString(),
                      int timeoutMs = BackupFtpTimeoutMs);
