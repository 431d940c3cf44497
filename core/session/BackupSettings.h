#pragma once

#include <QString>

// The backup settings of config.ini (sections Bak_Cfg, Email_Cfg, Ftp_Cfg), each key with the
// default a missing key gives.
struct BackupSettings {
    int B_flag0 = 1;
    int B_flag1 = 0;
    int B_flag2 = 0;
    int B_print0 = 1;
    int B_intervaldays = 1;
    QString B_cfgdate;
    QString B_path;
    int B_retentiondays = 30;
    QString B_nextdate1;
    int E_flag = 0;
    QString E_host;
    int E_port = 25;
    QString E_username;
    QString E_password;
    QString E_rcvname;
    int F_flag = 0;
    QString F_host;
    int F_port = 21;
    QString F_username;
    QString F_password;
    QString F_folder;
};

// The settings stored in the file at path; a missing E_host gives mailHostDefault.
BackupSettings ReadBackupSettings(const QString &path, const QString &mailHostDefault = QString());
