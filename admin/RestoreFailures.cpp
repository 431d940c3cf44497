/*
 * Turns the failure values of the database copy and unzip layers into a sentence for the user and
 * writes the layers' own message to the error log. Both report functions return empty text and log
 * nothing when there was no failure, so a caller can pass a result straight in and test only the
 * text. RestoreShownName decides how a path reads in those sentences.
 */
#include "admin/RestoreFailures.h"

#include "admin/BackupFiles.h"
#include "core/common/ErrorLog.h"

#include <QDir>
#include <QFileInfo>

namespace {

// "：“cause”" after a text, or its end "！" without a cause.
QString CauseEnding(const QString &cause)
{
    return cause.isEmpty() ? QStringLiteral("！") : QStringLiteral("：“%1”").arg(cause);
}

} // namespace

QString RestoreShownName(const QString &path)
{
    const QString work = QFileInfo(BackupWorkFolder()).absoluteFilePath();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The added slash keeps a sibling folder out: with the work folder /a/work, /a/work/x.bak is
    // shown as x.bak, but /a/work2/x.bak keeps its full path.
    if (absolute.startsWith(work + QLatin1Char('/')))
        return QDir(work).relativeFilePath(absolute);
    return QDir::toNativeSeparators(absolute);
}

QString ReportFileFailure(const QString &site, const db::FileFailure &failure)
{
    using Kind = db::FileFailure::Kind;
    if (!failure.failed())
        return QString();
    WriteErrorLog(0, 0, -1, site, failure.message);
    const QString file = RestoreShownName(failure.file);
    switch (failure.kind) {
    case Kind::None:
        break;
    case Kind::Missing:
        return QStringLiteral("文件“%1”不存在！").arg(file);
    case Kind::NotADataFile:
        return QStringLiteral("“%1”不是本程序的数据文件，或已损坏！").arg(file);
    case Kind::Unreadable:
        return QStringLiteral("无法读取数据文件“%1”").arg(file) + CauseEnding(failure.cause);
    case Kind::Damaged:
        return QStringLiteral("数据文件“%1”已损坏").arg(file) + CauseEnding(failure.cause);
    case Kind::Incomplete:
        return QStringLiteral("复制到“%1”的数据不完整！").arg(file);
    case Kind::DiskFull:
        return QStringLiteral("无法写入文件“%1”：磁盘已满！").arg(file);
    case Kind::Unwritable:
        return QStringLiteral("无法写入文件“%1”").arg(file) + CauseEnding(failure.cause);
    case Kind::InUse:
        return QStringLiteral("数据文件“%1”正在被其他程序使用！").arg(file);
    }
    // Callers take empty text for success, so a new Kind needs its own case above.
    return QString();
}

QString ReportUnzipFailure(const archive::UnzipResult &unzipped)
{
    using Failure = archive::UnzipResult::Failure;
    if (unzipped.failure == Failure::None)
        return QString();
    WriteErrorLog(0, 0, -1, RestoreOpenSite, unzipped.error);
    switch (unzipped.failure) {
    case Failure::None:
        break;
    case Failure::NotZip:
        return QStringLiteral("备份文件不是有效的zip压缩文件！");
    case Failure::Damaged:
        return unzipped.detail.isEmpty() ? QStringLiteral("备份文件已损坏，无法解压！")
                                         : QStringLiteral("备份文件中的“%1”已损坏，无法解压！").arg(unzipped.detail);
    case Failure::TooLarge:
        return QStringLiteral("备份文件中的文件过多或过大，无法解压！");
    case Failure::UnsafeName:
        return QStringLiteral("备份文件中的“%1”指向工作文件夹以外，不能解压！").arg(unzipped.detail);
    case Failure::Unwritable:
        // Here detail is a path on disk and is shortened like other files; the cases above insert
        // it as it stands.
        return QStringLiteral("无法写入“%1”，解压失败！").arg(RestoreShownName(unzipped.detail));
    }
    return QString();
}
