#include "admin/RestoreBackup.h"

#include "admin/BackupFiles.h"
#include "core/common/FolderHelpers.h"
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/sys/SaveFile.h"
#include "platform/zip/ZipFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <sys/stat.h>

namespace {

const QString OpenFailure = QStringLiteral("验证备份文件失败！详细信息：");
const QString RestoreFailure = QStringLiteral("恢复备份文件失败！详细信息：");

QString RestoreTemplate(const QString &source)
{
    const QString folder = QDir(AppPath).filePath(QStringLiteral("Print"));
    const QString name = QFileInfo(source).fileName();
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read %1: %2").arg(source, file.errorString());
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("Cannot read %1: %2").arg(source, file.errorString());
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

} // namespace

QString CheckBackupDataFile(const QString &path)
{
    QVariant version;
    const QString damage = db::CheckDatabaseFile(
        path, DatabasePassword(), QStringLiteral("select cfgvalues from xt_accountset where typeflag=1 and cfgkey='dbver'"),
        &version);
    if (!damage.isEmpty())
        return damage;
    if (version.toString().trimmed() != QString::number(DbVersion))
        return QStringLiteral("%1 holds data of version %2, this program needs version %3")
            .arg(QFileInfo(path).fileName(), version.toString(), QString::number(DbVersion));
    return QString();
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
        const QString copied = db::CopyDatabaseFile(path, target, DatabasePassword(), {}, db::CopyCheck::Quick);
        if (!copied.isEmpty()) {
            opened.error = OpenFailure + copied;
            return opened;
        }
        opened.entries << RestoreEntry{name, QStringLiteral("数据文件"), QStringLiteral("0"), target, QString()};
    } else if (extension == QLatin1String("zip")) {
        const archive::UnzipResult unzipped = archive::UnzipToFolder(path, work);
        if (!unzipped.isZip) {
            opened.error = QStringLiteral("备份文件不是有效的zip压缩文件！");
            EmptyFolder(work);
            return opened;
        }
        if (!unzipped.error.isEmpty()) {
            opened.error = OpenFailure + unzipped.error;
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
        const QString checked = CheckBackupDataFile(entry.fullPath);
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
        return {RestoreFailure + QStringLiteral("Cannot create %1").arg(templates)};
    bool anyData = false;
    for (const RestoreEntry &entry : chosen) {
        if (entry.kindFlag != QLatin1String("0"))
            continue;
        anyData = true;
        const QString checked = CheckChosenDataFile(entry);
        if (!checked.isEmpty())
            return {RestoreFailure + checked};
    }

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
        QString kept = db::RemoveDatabaseFile(safety);
        if (kept.isEmpty())
            kept = live->copyTo(safety, {QStringLiteral("ss_sale")});
        if (!kept.isEmpty())
            return {RestoreFailure + kept};
    }
    // Every step that failed, in order; the restore stopped at the last one unless it was a template.
    QStringList failures;
    // The data last put in are the restored ones (and not the old ones put back after a failure).
    bool restoredLast = false;
    // Templates that fail once the restored data are in stop nothing: the others are still put back.
    bool onlyTemplatesFailed = true;
    for (const RestoreEntry &entry : chosen) {
        const bool data = entry.kindFlag == QLatin1String("0");
        // Each data file was checked whole just before (or since it was unpacked, unchanged), and
        // goes in page for page.
        const QString step = data ? live->replaceWith(entry.fullPath, {QStringLiteral("ss_sale")}, db::CopyCheck::Quick)
                                  : RestoreTemplate(entry.fullPath);
        if (data)
            restoredLast = step.isEmpty();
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
        const QString closed = live->close();
        if (!closed.isEmpty()) {
            failures << closed;
            onlyTemplatesFailed = false;
            if (restoredLast)
                logNote = QStringLiteral("\n恢复的数据已保存在数据文件的日志中，腾出磁盘空间后重新启动程序即可读取。");
        }
    }
    if (failures.isEmpty())
        return {QString(), true};
    if (!onlyTemplatesFailed)
        return {RestoreFailure + failures.join(QStringLiteral("; ")) + logNote};
    // The data file holds the restored data: the program starts anew on them as after a success.
    return {QStringLiteral("数据文件已恢复，打印样式恢复失败！详细信息：") + failures.join(u'\n')
                + QStringLiteral("\n系统将重启！"),
            true};
}
