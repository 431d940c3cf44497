/*
 * Finds, reads, checks, writes and deletes the template files of print styles. Contents pass
 * between the steps as a byte array, so a caller can check them before a file is written. Callers
 * get a bool or a short message, while LogFileFailure records the causes.
 */
#include "slips/PR_PrintCfgListFiles.h"

#include "slips/PrintBill.h"
#include "core/common/ErrorLog.h"
#include "core/data/DataHelpers.h"
#include "core/session/Globals.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void LogFileFailure(const QString &text)
{
    WriteErrorLog(0, -1, 0, QStringLiteral("A_10000"), text);
}

} // namespace

QString DefaultTemplatePath(int kind)
{
    return QDir(AppPath).filePath(kind == 1 ? QStringLiteral("Print_bak/Sample_Payment_N.fr3")
                                            : QStringLiteral("Print_bak/Sample_Payment_Y.fr3"));
}

bool ReadTemplateBytes(const QString &path, QByteArray &bytes)
{
    bytes.clear();
    const QFileInfo info(path);
    // exists() follows links, so a dangling link looks absent; isSymLink lets it through to the
    // read, whose failure is logged. A plainly absent file returns false without a log entry.
    if (!info.exists() && !info.isSymLink())
        return false;
    const QString failure = report::ReadTemplateData(path, bytes);
    if (failure.isEmpty())
        return true;
    LogFileFailure(path + QStringLiteral(": ") + failure);
    return false;
}

QString CheckTemplateBytes(const QByteArray &bytes, const QString &origin)
{
    report::Report report;
    const QString failure = report.loadFromData(bytes);
    if (failure.isEmpty())
        return QString();
    LogFileFailure(origin + QStringLiteral(": ") + failure);
    return InvalidTemplateText;
}

bool WriteTemplateFile(const QString &path, const QByteArray &bytes)
{
    // Creates the folder first, so it need not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString failure = report::SaveTemplateData(path, bytes);
    if (failure.isEmpty())
        return true;
    LogFileFailure(path + QStringLiteral(": ") + failure);
    return false;
}

QString DeleteStyleWithFile(qint64 printcfgid, const QString &printFile)
{
    // A link carrying the style's name goes with the style, as a link: its target is never touched.
    const QString path = StyleEntryPath(printFile);
    const QFileInfo info(path);
    QString parked;
    // With no path or nothing under it, parked stays empty and the row alone is deleted.
    if (!path.isEmpty() && (info.exists() || info.isSymLink())) {
        // Only a file (or a link) is a template; whatever else carries the name stays, with its row.
        if (info.isDir() && !info.isSymLink()) {
            LogFileFailure(path + QStringLiteral(": not a file, the style is kept"));
            return QStringLiteral("样式文件删除失败！");
        }
        // ss_payment_y8.fr3 becomes .ss_payment_y8.fr3.deleting in the same folder.
        parked = QDir(info.absolutePath()).filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".deleting"));
        // QFile::rename does not overwrite, so a leftover of this name would block it.
        QFile::remove(parked);
        if (!QFile::rename(path, parked)) {
            LogFileFailure(path + QStringLiteral(": cannot be deleted"));
            return QStringLiteral("样式文件删除失败！");
        }
    }
    const QString failure = DeleteRecords(QStringLiteral("pr_printcfg"),
                                          QStringLiteral("printcfgid=") + QString::number(printcfgid));
    if (!failure.isEmpty()) {
        // The row stayed, so its file gets its name back.
        if (!parked.isEmpty() && !QFile::rename(parked, path))
            LogFileFailure(parked + QStringLiteral(": cannot be put back as ") + path);
        return failure;
    }
    // The row is gone by now, so a parked file that stays is logged and the delete still counts as
    // done.
    if (!parked.isEmpty() && !QFile::remove(parked))
        LogFileFailure(parked + QStringLiteral(": cannot be removed"));
    return QString();
}
