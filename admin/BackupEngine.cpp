/*
 * Runs one backup from start to end: choose the archive path, copy the database into the work
 * folder, zip that folder, insert the log row, then deliver, purge and note the run in config.ini.
 * RunBackup holds this order and turns exceptions from the earlier steps into a logged failure.
 * BackupOnExit and ManualBackup are its two callers here; the manual one first asks for a target
 * on the GUI thread. Settings are read from Clt_DM1, which also receives the path and name of the
 * finished archive.
 */
#include "admin/BackupEngine.h"

#include "admin/BackupDelivery.h"
#include "admin/BackupFiles.h"
#include "admin/PurgeBackups.h"
#include "core/common/ErrorLog.h"
#include "core/common/FolderHelpers.h"
#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/kit/RunJob.h"
#include "core/datamodule/Clt_DM2.h"
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DateTexts.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/zip/ZipFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString BackupFailureSite = QStringLiteral("L_10001");

// Copies, zips and logs; throws with the reason when a step fails. Returns the log insert's reply.
QString MakeArchive(int kind, const QDateTime &moment, const QString &archive, const QString &operatorName,
                    bool withTemplates)
{
    const QString work = BackupWorkFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(work))
        throw std::runtime_error(QStringLiteral("Cannot create %1").arg(work).toStdString());
    const QString copy = QDir(work).filePath(BackupBaseName(kind, operatorName, moment) + QStringLiteral("_data.bak"));
    // A leftover of the same name is removed before the new copy is made.
    QFile::remove(copy);
    const db::FileFailure copied =
        db::CopyDatabaseFile(DataFilePath(AppPath), copy, DatabasePassword(), {QStringLiteral("ss_sale")});
    if (copied.failed())
        throw std::runtime_error(copied.message.toStdString());
    // CopyFolder runs only when templates are wanted, and its failure ends the run before anything
    // is zipped.
    if (withTemplates
        && !CopyFolder(QDir(AppPath).filePath(QStringLiteral("Print")), QDir(work).filePath(QStringLiteral("Print"))))
        throw std::runtime_error(QStringLiteral("Cannot copy the print templates").toStdString());
    // Zipping comes after the copies because the work folder as a whole is the source. An empty
    // reply means success.
    const QString zipped = archive::ZipFolder(work, archive);
    if (!zipped.isEmpty())
        throw std::runtime_error(zipped.toStdString());
    // The row is inserted last, so it is written only once the zip step has succeeded. The values
    // follow the order of the column list, and accountname receives the text of the backup kind.
    return InsertRecord(0, nullptr, QStringLiteral("xt_baklog"), QStringLiteral("accountname,bakdate,bakfile,operator"),
                        SqlTextLiteral(BackupKindText(kind)) + QLatin1Char(',')
                            + SqlTextLiteral(moment.toString(DateTimeFormat)) + QLatin1Char(',') + SqlTextLiteral(archive)
                            + QLatin1Char(',') + SqlTextLiteral(operatorName),
                        QStringLiteral("baklogid=0"), QStringLiteral("备份日志"), QStringLiteral("baklogid"), 0, 0,
                        QString(), QString());
}

// A manual backup uses the chosen target or throws; it never falls back to another folder. The
// other kinds get a generated name in B_path, or in the default folder when B_path cannot be used.
QString ArchivePathFor(int kind, const QDateTime &moment, const QString &target, const QString &operatorName)
{
    if (kind == ManualBackupKind) {
        if (const QString refused = BackupTargetRefusal(target); !refused.isEmpty())
            throw std::runtime_error((target + QStringLiteral(": ") + refused).toStdString());
        return target;
    }
    const QString name = BackupBaseName(kind, operatorName, moment) + QStringLiteral(".zip");
    QString folder = Clt_DM1->B_path;
    // A backup folder inside a work folder would be emptied with it: like a missing folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !BackupTargetRefusal(QDir(folder).filePath(name)).isEmpty()) {
        folder = DefaultBackupFolder();
        QDir().mkpath(folder);
    }
    return QDir(folder).filePath(name);
}

// Mail and FTP are independent: each needs its flag at 1 and its server data filled in. Their
// return texts are not used here, because both functions log their own failures, and a failed
// delivery does not turn the backup into a failure.
void Deliver(const TClt_DM1 &settings)
{
    if (!QFileInfo::exists(settings.BakFilePath))
        return;
    if (settings.E_flag == 1 && !settings.E_host.isEmpty() && !settings.E_username.isEmpty()
        && !settings.E_password.isEmpty() && !settings.E_rcvname.isEmpty() && settings.E_port != 0)
        SendBackupMail(1, settings, settings.BakFilePath, settings.BakFileName);
    if (settings.F_flag == 1 && !settings.F_host.isEmpty() && !settings.F_username.isEmpty()
        && !settings.F_password.isEmpty() && !settings.F_folder.isEmpty() && settings.F_port != 0)
        SendBackupFtp(1, settings, settings.BakFilePath);
}

// Only exit and software-timed runs leave a trace in config.ini. For a timed run on 5 Jan with an
// interval of 3 days, B_lastdate1 gets 5 Jan and B_nextdate1 gets 8 Jan, both with BakTimeOfDay;
// an empty B_nextdate1 leaves both keys alone.
void NoteRunInConfig(int kind)
{
    IniFile ini(ConfigIniPath());
    const QString section = QStringLiteral("Bak_Cfg");
    if (kind == ExitBackupKind) {
        ini.writeString(section, QStringLiteral("B_lastdate0"), Now().toString(DateTimeFormat));
    } else if (kind == SoftTimedBackupKind && !Clt_DM1->B_nextdate1.isEmpty()) {
        const QDate today = Today();
        const QString time = QLatin1Char(' ') + Clt_DM1->BakTimeOfDay;
        ini.writeString(section, QStringLiteral("B_lastdate1"), today.toString(DateFormat) + time);
        ini.writeString(section, QStringLiteral("B_nextdate1"),
                        today.addDays(Clt_DM1->B_intervaldays).toString(DateFormat) + time);
    }
}

} // namespace

QString RunBackup(int kind, const QDateTime &moment, const QString &target)
{
    QString reply;
    bool failed = false;
    QString archive;
    const QString operatorName = CurrentSession().OperatorName;
    try {
        // The check sits inside the try, so a missing data module is logged like any other
        // failure.
        if (!Clt_DM1)
            throw std::runtime_error("no data module");
        archive = ArchivePathFor(kind, moment, target, operatorName);
        reply = MakeArchive(kind, moment, archive, operatorName, Clt_DM1->B_print0 == 1);
    } catch (const std::exception &e) {
        failed = true;
        WriteErrorLog(0, -1, 0, BackupFailureSite, QString::fromUtf8(e.what()));
    }
    // Placed after the catch, so the folder is emptied on success and on failure alike.
    EmptyFolder(BackupWorkFolder());

    // A reply from the log insert also counts as failure: without its row, the archive is neither
    // delivered nor followed by a purge.
    const bool succeeded = !failed && reply.isEmpty();
    if (succeeded) {
        Clt_DM1->BakFilePath = archive;
        Clt_DM1->BakFileName = VersionText() + QStringLiteral(".zip");
        Deliver(*Clt_DM1);
        // The purge waits for a new archive, so a failed run does not remove older ones.
        PurgeExpiredBackups(Clt_DM1->B_retentiondays, Clt_DM1->B_path);
        NoteRunInConfig(kind);
    }
    if (kind == ManualBackupKind)
        return succeeded ? QStringLiteral("备份成功！") : QStringLiteral("备份失败！");
    return failed && reply.isEmpty() ? QStringLiteral("备份失败！") : reply;
}

void BackupOnExit()
{
    if (Clt_DM1 && Clt_DM1->B_flag0 == 1)
        RunBackup(ExitBackupKind, Now(), QString());
}

void ManualBackup()
{
    if (!Clt_DM1)
        return;
    // Taken once, before the dialog opens, so the proposed name, ManualBakTime and the log row
    // share one time however long the user takes.
    const QDateTime moment = Now();
    Clt_DM1->ManualBakTime = moment.toString(DateTimeFormat);
    // Only a name: the dialog starts outside the program folder.
    const QString proposed = VersionText() + QLatin1Char('_') + FileNameSafeText(CurrentSession().OperatorName)
                             + QStringLiteral("_手动备份_") + moment.toString(QStringLiteral("yyyyMMddhhmmss"))
                             + QStringLiteral(".zip");
    const QString chosen = ChooseSaveFile(nullptr, QStringLiteral("备份文件"), proposed,
                                          QStringLiteral("备份文件 (*.zip *.ZIP)"));
    if (chosen.isEmpty())
        return;
    // Checked here to tell the user the reason at once; ArchivePathFor repeats the check on the
    // worker, where a refusal is only logged and the user sees the general failure text.
    if (const QString refused = BackupTargetRefusal(chosen); !refused.isEmpty()) {
        ShowInfoBox(refused);
        return;
    }
    if (QFileInfo::exists(chosen) && !AskYesNo(QStringLiteral("备份文件已存在，是否替换？")))
        return;
    Clt_DM1->ManualBakFile = chosen;
    // The data module's own work: the main window waits behind the wait window.
    RunJob(Clt_DM1, {WaitBackupText, BackupFailureSite, QStringLiteral("备份失败！")},
           [moment, chosen] { return RunBackup(ManualBackupKind, moment, chosen); },
           [](const QString &result) { ShowInfoBox(result); });
}
