/*
 * Reads the backup, mail and FTP settings from an ini file into one plain structure, giving each
 * number its own fallback. Nothing is written back and nothing is cached, so a caller sees later
 * changes to the file only by reading again.
 */
#include "core/session/BackupSettings.h"

#include "platform/sys/IniFile.h"

BackupSettings ReadBackupSettings(const QString &path, const QString &mailHostDefault)
{
    const IniFile ini(path);
    const QString bak = QStringLiteral("Bak_Cfg");
    const QString mail = QStringLiteral("Email_Cfg");
    const QString ftp = QStringLiteral("Ftp_Cfg");
    BackupSettings s;
    // The numeric fallbacks repeat the initialisers in BackupSettings; change both together, or a
    // default-constructed value will differ from one read from an ini file without the key.
    s.B_flag0 = ini.readInteger(bak, QStringLiteral("B_flag0"), 1);
    s.B_flag1 = ini.readInteger(bak, QStringLiteral("B_flag1"), 0);
    s.B_flag2 = ini.readInteger(bak, QStringLiteral("B_flag2"), 0);
    s.B_print0 = ini.readInteger(bak, QStringLiteral("B_print0"), 1);
    s.B_intervaldays = ini.readInteger(bak, QStringLiteral("B_intervaldays"), 1);
    // The dates stay text here, so parsing them and handling an empty one is left to whoever uses
    // them.
    s.B_cfgdate = ini.readString(bak, QStringLiteral("B_cfgdate"));
    s.B_path = ini.readString(bak, QStringLiteral("B_path"));
    s.B_retentiondays = ini.readInteger(bak, QStringLiteral("B_retentiondays"), 30);
    s.B_nextdate1 = ini.readString(bak, QStringLiteral("B_nextdate1"));
    s.E_flag = ini.readInteger(mail, QStringLiteral("E_flag"), 0);
    // The only fallback chosen by the caller; without that argument it is an empty string.
    s.E_host = ini.readString(mail, QStringLiteral("E_host"), mailHostDefault);
    // 25 is the standard SMTP port, and 21 below is the standard FTP control port.
    s.E_port = ini.readInteger(mail, QStringLiteral("E_port"), 25);
    s.E_username = ini.readString(mail, QStringLiteral("E_username"));
    s.E_password = ini.readString(mail, QStringLiteral("E_password"));
    s.E_rcvname = ini.readString(mail, QStringLiteral("E_rcvname"));
    s.F_flag = ini.readInteger(ftp, QStringLiteral("F_flag"), 0);
    s.F_host = ini.readString(ftp, QStringLiteral("F_host"));
    s.F_port = ini.readInteger(ftp, QStringLiteral("F_port"), 21);
    s.F_username = ini.readString(ftp, QStringLiteral("F_username"));
    s.F_password = ini.readString(ftp, QStringLiteral("F_password"));
    s.F_folder = ini.readString(ftp, QStringLiteral("F_folder"));
    return s;
}
