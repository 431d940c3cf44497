#include "admin/RestoreBackup.h"

#include "admin/BackupFiles.h"
#include "admin/RestoreFailures.h"
#include "core/common/ErrorLog.h"
#include "core/common/FolderHelpers.h"
#include "core/datamodule/DataFiles.h"
#include "core/datamodule/UpgradeDatabase.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/sys/SaveFile.h"
#include "platform/zip/ZipFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUuid>

#include <optional>

#include <sys/stat.h>

namespace {

const QString OpenFailure = QStringLiteral("验证备份文件失败！详细信息：");
const QString RestoreFailure = QStringLiteral("恢复备份文件失败！详细信息：");
const QString VersionSql = QStringLiteral("select cfgvalues from xt_accountset where typeflag=1 and cfgkey='dbver'");

QString RestoreTemplate(const QString &source)
{
    const QString folder = QDir(AppPath).filePath(QStringLiteral("Print"));
    const QString name = QFileInfo(source).fileName();
    QFile file(source);
    const auto readFailure = [&file, &source] {
        return QStringLiteral("无法读取文件“%1”：%2").arg(RestoreShownName(source), file.errorString());
    };
    if (!file.open(QIODevice::ReadOnly))
        return readFailure();
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return readFailure();
    // The rename replaces a link at the target by the file itself; nothing is written through it.
    return SaveFileAtomically(QDir(folder).filePath(name), content, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// What identifies a file's content without reading it: any write changes the change time, which
// no one but the system sets.
QString FileStamp(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return QString();
    return QStringLiteral("%1:%2:%3:%4.%5:%6.%7")
        .arg(qulonglong(info.st_dev))
        .arg(qulonglong(info.st_ino))
        .arg(qlonglong(info.st_size))
        .arg(qlonglong(info.st_mtim.tv_sec))
        .arg(qlonglong(info.st_mtim.tv_nsec))
        .arg(qlonglong(info.st_ctim.tv_sec))
        .arg(qlonglong(info.st_ctim.tv_nsec));
}

// Empty when the data file of entry is still the one OpenBackupFile checked, or passes the check now.
QString CheckChosenDataFile(const RestoreEntry &entry)
{
    const bool unchanged = !entry.checkedStamp.isEmpty() && FileStamp(entry.fullPath) == entry.checkedStamp;
    return unchanged ? QString() : CheckBackupDataFile(entry.fullPath);
}

// Why the data file at path, holding the schema version stored (as its version row has it), is not
// one this program restores.
QString VersionRefusal(const QString &path, const QString &stored)
{
    const QString file = RestoreShownName(path);
    bool isNumber = false;
    const int version = stored.toInt(&isNumber);
    if (stored.isEmpty())
        return QStringLiteral("“%1”不是本程序的数据文件（没有数据版本）！").arg(file);
    if (!isNumber)
        return QStringLiteral("“%1”不是本程序的数据文件（数据版本“%2”无效）！").arg(file, stored);
    if (version > DbVersion)
        return QStringLiteral("“%1”的数据版本为 %2，高于本程序的数据版本 %3，请使用新版本的程序恢复！")
            .arg(file, stored, QString::number(DbVersion));
    return QStringLiteral("“%1”的数据版本为 %2，不是本程序的数据版本 %3！").arg(file, stored, QString::number(DbVersion));
}

// The data file at path checked whole, with the schema version it stores (as its version row has
// it); failure: why it cannot be read or is damaged.
struct CheckedDataFile {
    QString failure;
    QString version;
};

CheckedDataFile CheckDataFile(const QString &path)
{
    QVariant version;
    const db::FileFailure damage = db::CheckDatabaseFile(path, DatabasePassword(), VersionSql, &version);
    if (damage.failed())
        return {ReportFileFailure(RestoreOpenSite, damage), QString()};
    return {QString(), version.toString().trimmed()};
}

// Brings the data file at path up to this program's schema version the way the login brings up the
// live one, through a connection of its own that is gone again when this returns, so that nothing
// holds the file open. Empty text, or why it failed.
QString UpgradeUnpackedDataFile(const QString &path)
{
    const QString name = QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral("_Pool_Clt_Restore");
    // Its journal stays as the backup has it: the file is read page for page into the live one.
    db::DefineConnection(name, {path, DatabasePassword(), false, true});
    const auto forget = qScopeGuard([&name] { db::ForgetConnection(name); });
    try {
        db::Connection copy(name);
        return UpgradeDataFile(copy);
    } catch (const db::Error &error) {
        WriteErrorLog(0, 0, -1, RestoreOpenSite, error.message());
        return QStringLiteral("无法打开数据文件“%1”：“%2”").arg(RestoreShownName(path), error.cause());
    }
}

// Empty when the unpacked data file at path can be restored: sound and of this program's schema
// version, or of an earlier one and brought up to it (in place, before anything is replaced).
QString BringUpDataFile(const QString &path)
{
    const CheckedDataFile checked = CheckDataFile(path);
    if (!checked.failure.isEmpty())
        return checked.failure;
    bool isNumber = false;
    const int version = checked.version.toInt(&isNumber);
    if (!isNumber || version >= DbVersion)
        return checked.version == QString::number(DbVersion) ? QString() : VersionRefusal(path, checked.version);
    const QString failure = UpgradeUnpackedDataFile(path);
    if (!failure.isEmpty())
        return QStringLiteral("“%1”的数据版本为 %2，无法升级到本程序的数据版本 %3：")
                   .arg(RestoreShownName(path), checked.version, QString::number(DbVersion))
               + failure;
    return CheckBackupDataFile(path);
}

} // namespace

QString CheckBackupDataFile(const QString &path)
{
    const CheckedDataFile checked = CheckDataFile(path);
    if (!checked.failure.isEmpty())
        return checked.failure;
    return checked.version == QString::number(DbVersion) ? QString() : VersionRefusal(path, checked.version);
}

OpenedBackup OpenBackupFile(const QString &path)
{
    OpenedBackup opened;
    const QString work = BackupWorkFolder();
    if (QFileInfo(work).isDir())
        EmptyFolder(work);
    else
        QDir().mkpath(work);

    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("bak")) {
        const QString name = QFileInfo(path).fileName();
        const QString target = QDir(work).filePath(name);
        // Checked whole below with the data files of archives.
        const db::FileFailure copied = db::CopyDatabaseFile(path, target, DatabasePassword(), {}, db::CopyCheck::Quick);
        if (copied.failed()) {
            opened.error = OpenFailure + ReportFileFailure(RestoreOpenSite, copied);
            return opened;
        }
        opened.entries << RestoreEntry{name, QStringLiteral("数据文件"), QStringLiteral("0"), target, QString()};
    } else if (extension == QLatin1String("zip")) {
        const archive::UnzipResult unzipped = archive::UnzipToFolder(path, work);
        if (unzipped.failure != archive::UnzipResult::Failure::None) {
            // A file that is no archive at all needs no heading of a failed check.
            const QString reason = ReportUnzipFailure(unzipped);
            opened.error = unzipped.isZip() ? OpenFailure + reason : reason;
            EmptyFolder(work);
            return opened;
        }
        for (const QString &name : unzipped.entries) {
            const QString suffix = QFileInfo(name).suffix().toLower();
            const QString full = QDir(work).filePath(name);
            if (suffix == QLatin1String("bak"))
                opened.entries << RestoreEntry{name, QStringLiteral("数据文件"), QStringLiteral("0"), full, QString()};
            else if (suffix == QLatin1String("fr3"))
                opened.entries << RestoreEntry{name, QStringLiteral("打印样式"), QStringLiteral("1"), full, QString()};
        }
    } else {
        opened.error = QStringLiteral("无效的备份文件！");
        return opened;
    }

    for (RestoreEntry &entry : opened.entries) {
        if (entry.kindFlag != QLatin1String("0"))
            continue;
        const QString checked = BringUpDataFile(entry.fullPath);
        if (!checked.isEmpty()) {
            opened.error = OpenFailure + checked;
            opened.entries.clear();
            EmptyFolder(work);
            return opened;
        }
        entry.checkedStamp = FileStamp(entry.fullPath);
    }
    return opened;
}

RestoreResult RestoreBackupFiles(const QList<RestoreEntry> &chosen)
{
    const QString templates = QDir(AppPath).filePath(QStringLiteral("Print"));
    if (!QDir().mkpath(templates))
        return {RestoreFailure + QStringLiteral("无法创建文件夹“%1”！").arg(QDir::toNativeSeparators(templates))};
    bool anyData = false;
    for (const RestoreEntry &entry : chosen) {
        if (entry.kindFlag != QLatin1String("0"))
            continue;
        anyData = true;
        const QString checked = CheckChosenDataFile(entry);
        if (!checked.isEmpty())
            return {RestoreFailure + checked};
    }

    // The slips counted in each copy show that it holds all of them.
    const QStringList counted{QStringLiteral("ss_sale")};
    // From here to the end no other connection reaches the data file, in this process or another:
    // one that has it open refuses the restore, one that opens it meanwhile waits and then finds the
    // restored data.
    std::optional<db::ExclusiveDatabase> live;
    if (anyData) {
        db::CloseIdleConnections();
        live.emplace(DataFilePath(AppPath), DatabasePassword());
        if (live->inUse())
            return {QStringLiteral("数据文件正在被其他程序使用，请关闭后再恢复！")};
        const QString safety = RestoreSafetyCopyPath(AppPath);
        if (const QString left = db::RemoveDatabaseFile(safety); !left.isEmpty()) {
            WriteErrorLog(0, 0, -1, RestoreWriteSite, left);
            return {RestoreFailure + QStringLiteral("无法删除文件“%1”！").arg(QDir::toNativeSeparators(safety))};
        }
        if (const db::FileFailure kept = live->copyTo(safety, counted); kept.failed())
            return {RestoreFailure + ReportFileFailure(RestoreWriteSite, kept)};
    }
    // Every step that failed, in order; the restore stopped at the last one unless it was a template.
    QStringList failures;
    // Templates put back, which a restore that fails later leaves in place.
    QStringList templatesBack;
    // The data last put in are the restored ones (and not the old ones put back after a failure).
    bool restoredLast = false;
    // Templates that fail once the restored data are in stop nothing: the others are still put back.
    bool onlyTemplatesFailed = true;
    for (const RestoreEntry &entry : chosen) {
        const bool data = entry.kindFlag == QLatin1String("0");
        // Each data file was checked whole just before (or since it was unpacked, unchanged), and
        // goes in page for page.
        const QString step = data ? ReportFileFailure(RestoreWriteSite,
                                                      live->replaceWith(entry.fullPath, counted, db::CopyCheck::Quick))
                                  : RestoreTemplate(entry.fullPath);
        if (data)
            restoredLast = step.isEmpty();
        else if (step.isEmpty())
            templatesBack << entry.fileName;
        if (step.isEmpty())
            continue;
        if (!data && restoredLast) {
            failures << entry.fileName + QStringLiteral("：") + step;
            continue;
        }
        failures << step;
        onlyTemplatesFailed = false;
        break;
    }
    QString logNote;
    if (live) {
        const db::FileFailure closed = live->close();
        if (closed.failed()) {
            failures << ReportFileFailure(RestoreWriteSite, closed);
            onlyTemplatesFailed = false;
            if (restoredLast)
                logNote = QStringLiteral("\n恢复的数据已保存在数据文件的日志中，腾出磁盘空间后重新启动程序即可读取。");
        }
    }
    if (failures.isEmpty())
        return {QString(), true};
    if (!onlyTemplatesFailed) {
        const QString templatesNote = templatesBack.isEmpty()
                                          ? QString()
                                          : QStringLiteral("\n已恢复的打印样式：") + templatesBack.join(QStringLiteral("、"));
        return {RestoreFailure + failures.join(QStringLiteral("；")) + templatesNote + logNote};
    }
    // The data file holds the restored data: the program starts anew on them as after a success.
    return {QStringLiteral("数据文件已恢复，打印样式恢复失败！详细信息：") + failures.join(u'\n')
                + QStringLiteral("\n系统将重启！"),
            true};
}
