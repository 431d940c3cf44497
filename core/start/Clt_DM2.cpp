/*
 * Prepares what the rest of the program needs from the data module: leftovers of an earlier run
 * are removed, the update addresses are built, the connections to the three data files are
 * defined, and the backup, mail and FTP settings are read from config.ini. The constructor runs
 * these steps in order, and they derive their paths from AppPath, so AppPath must be set before a
 * module is created. The results stay in globals and members. An exception while the connections
 * are defined is logged and not passed on, so a constructed module does not prove that a data file
 * can be opened.
 */
#include "core/start/Clt_DM2.h"

#include "core/start/DataFiles.h"
#include "core/common/ErrorLog.h"
#include "core/common/FolderHelpers.h"
#include "core/start/Globals.h"
#include "core/print/ReportModule.h"
#include "platform/db/Connection.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DateTexts.h"
#include "platform/sys/IniFile.h"

#include <QDir>
#include <QFile>

std::atomic<int> UpdateAbortFlag{1};
QString UpdaterPath;
int UpdateVersionCode = 21;
QString UpdaterUrl;
QString VersionInfoUrl;

TClt_DM1 *Clt_DM1 = nullptr;

// Built anew at each call because AppPath gets its value at run time; a path kept from static
// initialisation would miss it.
QString ConfigIniPath()
{
    return QDir(AppPath).filePath(QStringLiteral("config.ini"));
}

namespace {
// The update server's base address; config.ini may point it elsewhere (a mirror, or a test server).
QString UpdateBaseUrl()
{
    // Trimmed before the test, so an entry of nothing but spaces counts as not configured and the
    // built-in address is used.
    const QString configured =
        IniFile(ConfigIniPath()).readString(QStringLiteral("Other"), QStringLiteral("UpdateUrl"), QString()).trimmed();
    return configured.isEmpty() ? MakerSiteUrl : configured;
}
} // namespace

TClt_DM1::TClt_DM1(QObject *owner)
    : QObject(owner)
{
    UpdateAbortFlag = 1;
    UpdaterPath = QDir(AppPath).filePath(QStringLiteral("ZebUpgrader"));
    RemoveLeftovers();

    UpdateVersionCode = 21;
    // Both addresses share this folder, which contains the version text, so a build asks for the
    // files of its own version. The configured base should not end in a slash, since one is added
    // here.
    const QString updateFolder = UpdateBaseUrl() + QStringLiteral("/down/upload/soft/x86/") + VersionText();
    UpdaterUrl = updateFolder + QStringLiteral("/c/cltupdate.exe");
    VersionInfoUrl = updateFolder + QStringLiteral("/c/clt.ini");

    BuildConnectionPool();
    LoadBackupConfig();
    RegisterReportFunctions(frxReport1);
}

TClt_DM1::~TClt_DM1()
{
    // Cleared only while it still points to this object, so destroying one module cannot wipe the
    // pointer to another.
    if (Clt_DM1 == this)
        Clt_DM1 = nullptr;
}

void TClt_DM1::RemoveLeftovers()
{
    // An updater left by an earlier run and the backup work folder's contents are never needed again.
    if (QFile::exists(UpdaterPath))
        QFile::remove(UpdaterPath);
    const QString zipFolder = QDir(AppPath).filePath(QStringLiteral("T_Zip"));
    if (QDir(zipFolder).exists())
        EmptyFolder(zipFolder);
}

void TClt_DM1::BuildConnectionPool()
{
    // The exception ends here, so start-up goes on and the fault shows when a connection is first
    // borrowed, as CheckDatabaseEngine does right after the module is created.
    try {
        // One swap: a worker borrowing a connection meanwhile finds the old definitions or the new.
        // The data file's journal is left to the schema upgrade, which must leave the file as it
        // was when it fails.
        const QString key = DatabasePassword();
        db::ReplaceConnections({
            {DataConnDefName, {DataFilePath(AppPath), key, false, true}},
            {GridCfgConnDefName, {GridFilePath(AppPath), key, true}},
            {UpdateCfgConnDefName, {UpdateFilePath(AppPath), key, true}},
        });
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10004"), QString::fromUtf8(e.what()));
    }
}

// Reads the three settings sections, each value with its own default for a missing entry. The
// backup section may also be written back: a next backup moment that has already passed is moved
// forward and stored.
void TClt_DM1::LoadBackupConfig()
{
    IniFile ini(ConfigIniPath());
    const QString bak = QStringLiteral("Bak_Cfg");
    B_flag0 = ini.readInteger(bak, QStringLiteral("B_flag0"), 1);
    B_flag1 = ini.readInteger(bak, QStringLiteral("B_flag1"), 0);
    B_flag2 = ini.readInteger(bak, QStringLiteral("B_flag2"), 0);
    B_print0 = ini.readInteger(bak, QStringLiteral("B_print0"), 1);
    B_intervaldays = ini.readInteger(bak, QStringLiteral("B_intervaldays"), 1);
    B_cfgdate = ini.readString(bak, QStringLiteral("B_cfgdate"), QString());
    B_path = ini.readString(bak, QStringLiteral("B_path"), QString());
    B_retentiondays = ini.readInteger(bak, QStringLiteral("B_retentiondays"), 30);
    B_nextdate1 = ini.readString(bak, QStringLiteral("B_nextdate1"), QString());

    // Moving the next timed backup on is all or nothing: an unreadable date leaves every member as read.
    QString timeOfDay = BakTimeOfDay;
    // Of B_cfgdate only the time of day is used. When it is empty the value already in
    // BakTimeOfDay applies; when it cannot be parsed timeOfDay becomes empty, which skips the
    // whole step below.
    if (!B_cfgdate.isEmpty()) {
        const QDateTime configured = QDateTime::fromString(B_cfgdate, DateTimeFormat);
        timeOfDay = configured.isValid() ? configured.time().toString(TimeFormat) : QString();
    }
    if (!timeOfDay.isEmpty()) {
        const QDate today = Today();
        QString next = B_nextdate1.isEmpty()
                           ? today.toString(DateFormat) + QLatin1Char(' ') + timeOfDay
                           : B_nextdate1;
        // A stored moment that does not parse also ends the step here, before BakTimeOfDay or
        // B_nextdate1 is touched.
        const QDateTime nextMoment = QDateTime::fromString(next, DateTimeFormat);
        if (nextMoment.isValid()) {
            BakTimeOfDay = timeOfDay;
            // The interval counts from today and not from the missed date, so several missed
            // backups lead to one new date. With an interval of 3, a stored date of the 10th and
            // today the 14th, the next one is the 17th, not the 13th. The time comes from
            // timeOfDay, so a changed configured time takes effect here.
            if (nextMoment < Now()) {
                next = today.addDays(B_intervaldays).toString(DateFormat) + QLatin1Char(' ')
                       + timeOfDay;
                // Written only when the moment was moved. A first moment made from today's date
                // that still lies ahead stays in memory and is worked out again at the next start.
                ini.writeString(bak, QStringLiteral("B_nextdate1"), next);
            }
            B_nextdate1 = next;
        }
    }

    const QString mail = QStringLiteral("Email_Cfg");
    E_flag = ini.readInteger(mail, QStringLiteral("E_flag"), 0);
    E_host = ini.readString(mail, QStringLiteral("E_host"), QString());
    E_port = ini.readInteger(mail, QStringLiteral("E_port"), 25);
    E_username = ini.readString(mail, QStringLiteral("E_username"), QString());
    E_password = ini.readString(mail, QStringLiteral("E_password"), QString());
    E_rcvname = ini.readString(mail, QStringLiteral("E_rcvname"), QString());

    const QString ftp = QStringLiteral("Ftp_Cfg");
    F_flag = ini.readInteger(ftp, QStringLiteral("F_flag"), 0);
    F_host = ini.readString(ftp, QStringLiteral("F_host"), QString());
    F_port = ini.readInteger(ftp, QStringLiteral("F_port"), 21);
    F_username = ini.readString(ftp, QStringLiteral("F_username"), QString());
    F_password = ini.readString(ftp, QStringLiteral("F_password"), QString());
    F_folder = ini.readString(ftp, QStringLiteral("F_folder"), QString());
}
