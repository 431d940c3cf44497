/*
 * Turns a BackupSettings value into keys of config.ini and works out the date of the next timed
 * backup. SaveBackupConfig takes the time of day from B_cfgdate, lets NextTimedBackup derive
 * B_nextdate1 from it, and writes the keys one after another.
 */
#include "admin/BackupConfig.h"

#include "admin/BackupFiles.h"
#include "platform/sys/DateTexts.h"
#include "platform/sys/IniFile.h"

namespace {

const QString BakSection = QStringLiteral("Bak_Cfg");
const QString MailSection = QStringLiteral("Email_Cfg");
const QString FtpSection = QStringLiteral("Ftp_Cfg");

} // namespace

QString ProposedMailServer()
{
    return QStringLiteral("smtp.qq.com");
}

QString DefaultBackupFolderText()
{
    return DefaultBackupFolder() + QLatin1Char('/');
}

// The date and the time of day are settled separately: a stored date still ahead survives, but
// takes the new time. With now 5 Jan 10:00, interval 3 and time 09:00, an empty stored value gives
// 8 Jan 09:00, since 09:00 today has passed; time 11:00 would give 5 Jan 11:00.
QString NextTimedBackup(const QString &stored, int intervalDays, const QTime &timeOfDay, const QDateTime &now)
{
    const QDate today = now.date();
    const QDateTime storedMoment = QDateTime::fromString(stored, DateTimeFormat);
    QDate day;
    if (!storedMoment.isValid())
        day = QDateTime(today, timeOfDay) <= now ? today.addDays(intervalDays) : today;
    else
        day = storedMoment <= now ? today.addDays(intervalDays) : storedMoment.date();
    return day.toString(DateFormat) + QLatin1Char(' ') + timeOfDay.toString(TimeFormat);
}

QString SaveBackupConfig(const QString &path, const BackupSettings &c, const QDateTime &now)
{
    IniFile ini(path);
    const QDateTime picked = QDateTime::fromString(c.B_cfgdate, DateTimeFormat);
    // Only the time part of B_cfgdate counts for the next run; an unreadable value falls back to
    // the current time.
    const QTime timeOfDay = picked.isValid() ? picked.time() : now.time();
    // B_nextdate1 is the one value not copied from the settings as it stands.
    const QList<std::tuple<QString, QString, QString>> keys = {
        {BakSection, QStringLiteral("B_flag0"), QString::number(c.B_flag0)},
        {BakSection, QStringLiteral("B_flag1"), QString::number(c.B_flag1)},
        {BakSection, QStringLiteral("B_flag2"), QString::number(c.B_flag2)},
        {BakSection, QStringLiteral("B_print0"), QString::number(c.B_print0)},
        {BakSection, QStringLiteral("B_intervaldays"), QString::number(c.B_intervaldays)},
        {BakSection, QStringLiteral("B_cfgdate"), c.B_cfgdate},
        {BakSection, QStringLiteral("B_path"), c.B_path},
        {BakSection, QStringLiteral("B_retentiondays"), QString::number(c.B_retentiondays)},
        {BakSection, QStringLiteral("B_nextdate1"), NextTimedBackup(c.B_nextdate1, c.B_intervaldays, timeOfDay, now)},
        {MailSection, QStringLiteral("E_flag"), QString::number(c.E_flag)},
        {MailSection, QStringLiteral("E_host"), c.E_host},
        {MailSection, QStringLiteral("E_port"), QString::number(c.E_port)},
        {MailSection, QStringLiteral("E_username"), c.E_username},
        {MailSection, QStringLiteral("E_password"), c.E_password},
        {MailSection, QStringLiteral("E_rcvname"), c.E_rcvname},
        {FtpSection, QStringLiteral("F_flag"), QString::number(c.F_flag)},
        {FtpSection, QStringLiteral("F_host"), c.F_host},
        {FtpSection, QStringLiteral("F_port"), QString::number(c.F_port)},
        {FtpSection, QStringLiteral("F_username"), c.F_username},
        {FtpSection, QStringLiteral("F_password"), c.F_password},
        {FtpSection, QStringLiteral("F_folder"), c.F_folder},
    };
    // The first key that fails ends the loop, and its name goes into the message.
    for (const auto &[section, key, value] : keys) {
        if (!ini.writeString(section, key, value))
            return QStringLiteral("设置失败！详细信息：") + QStringLiteral("%1 cannot be written (%2)").arg(path, key);
    }
    return QString();
}
