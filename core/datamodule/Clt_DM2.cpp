#include "core/datamodule/Clt_DM2.h"

#include "core/datamodule/DataFiles.h"
#include "core/common/ErrorLog.h"
#include "core/common/FolderHelpers.h"
#include "core/session/Globals.h"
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

QString ConfigIniPath()
{
    return QDir(AppPath).filePath(QStringLiteral("config.ini"));
}

namespace {
// The update server's base address; config.ini may point it elsewhere (a mirror, or a test server).
QString UpdateBaseUrl()
{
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
    const QString updateFolder = UpdateBaseUrl() + QStringLiteral("/down/upload/soft/x86/") + VersionText();
    UpdaterUrl = updateFolder + QStringLiteral("/c/cltupdate.exe");
    VersionInfoUrl = updateFolder + QStringLiteral("/c/clt.ini");

    BuildConnectionPool();
    LoadBackupConfig();
    RegisterReportFunctions(frxReport1);
}

TClt_DM1::~TClt_DM1()
{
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

void TClt_DM1::LoadBackupConfig()
{
    static_cast<BackupSettings &>(*this) = ReadBackupSettings(ConfigIniPath());
    IniFile ini(ConfigIniPath());
    const QString bak = QStringLiteral("Bak_Cfg");

    // Moving the next timed backup on is all or nothing: an unreadable date leaves every member as read.
    QString timeOfDay = BakTimeOfDay;
    if (!B_cfgdate.isEmpty()) {
        const QDateTime configured = QDateTime::fromString(B_cfgdate, DateTimeFormat);
        timeOfDay = configured.isValid() ? configured.time().toString(TimeFormat) : QString();
    }
    if (!timeOfDay.isEmpty()) {
        const QDate today = Today();
        QString next = B_nextdate1.isEmpty()
                           ? today.toString(DateFormat) + QLatin1Char(' ') + timeOfDay
                           : B_nextdate1;
        const QDateTime nextMoment = QDateTime::fromString(next, DateTimeFormat);
        if (nextMoment.isValid()) {
            BakTimeOfDay = timeOfDay;
            if (nextMoment < Now()) {
                next = today.addDays(B_intervaldays).toString(DateFormat) + QLatin1Char(' ')
                       + timeOfDay;
                ini.writeString(bak, QStringLiteral("B_nextdate1"), next);
            }
            B_nextdate1 = next;
        }
    }
}
