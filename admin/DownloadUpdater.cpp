/*
 * Fetches the updater in four stages: the old one is removed, the announced size and hash are
 * read, the bytes go to a ".part" file, and that file is checked before it takes the final name.
 * The checks run from cheap to costly, and the first one that fails supplies the message.
 * UpdateAbortFlag is shared with the window that offers the cancel button and is read both during
 * the transfer and after it.
 */
#include "admin/DownloadUpdater.h"

#include "core/shell/VersionCheck.h"
#include "core/datamodule/Clt_DM2.h"
#include "platform/net/HttpClient.h"

#include <QCryptographicHash>
#include <QFile>

#include <cstdio>

namespace {

net::HttpGetRequest UpdaterRequest(qint64 announcedSize)
{
    const QByteArray types = "text/javascript, text/html, application/xml, text/xml";
    net::HttpGetRequest request;
    request.url = UpdaterUrl;
    request.headers = {
        {"Accept", types},
        {"Content-Type", types},
        {"Accept-Charset", "UTF-8;"},
        {"Accept-Encoding", "UTF-8;"},
        {"Accept-Language", "zh-CN"},
    };
    // Five seconds to connect, but ten minutes for the answer, since a large file on a slow line
    // takes long.
    request.connectTimeoutMs = 5000;
    request.responseTimeoutMs = 600000;
    // An updater has no fixed size limit; the size the server announced is one.
    request.maxBodyBytes = announcedSize;
    return request;
}

// Gives lower-case hex, so the announced hash has to be lower case to match. A file that cannot be
// opened or read gives empty text, which never equals the announced hash because DownloadUpdater
// refuses an empty one.
QString FileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

QString Failure(const QString &cause)
{
    return QStringLiteral("网络错误或更新文件不存在！") + cause;
}

// Why the downloaded file may not be started; empty when it may.
QString CheckDownload(const net::HttpDownloadResult &download, const QString &path, const UpdateInfo &info)
{
    // The status comes first so that an error page is reported as "HTTP 404" and not as a wrong
    // size.
    if (download.status != 200)
        return Failure(QStringLiteral("HTTP %1").arg(download.status));
    if (download.bytes != info.UpdaterSize)
        return Failure(QStringLiteral("文件大小不符（%1/%2字节）").arg(download.bytes).arg(info.UpdaterSize));
    if (FileSha256(path) != info.UpdaterSha256)
        return Failure(QStringLiteral("文件校验失败"));
    if (!IsRunnableUpdater(path))
        return Failure(QStringLiteral("下载的文件不是本系统可运行的升级程序"));
    return QString();
}

} // namespace

QString DownloadUpdater(const std::function<void(qint64 total, qint64 received)> &progress)
{
    if (QFile::exists(UpdaterPath) && !QFile::remove(UpdaterPath))
        return Failure(QStringLiteral("无法删除旧的升级程序"));
    const UpdateInfo info = LastUpdateInfo();
    // Only a file the version answer vouches for may ever be started.
    if (info.UpdaterSize <= 0 || info.UpdaterSha256.isEmpty())
        return Failure(QStringLiteral("版本信息未给出升级程序的大小和SHA-256校验值"));
    // A name in the same folder keeps the later rename within one file system.
    const QString partial = UpdaterPath + QStringLiteral(".part");

    net::DownloadCallbacks callbacks;
    callbacks.progress = progress;
    callbacks.stop = [] { return UpdateAbortFlag != 0; };
    const net::HttpDownloadResult download = net::HttpDownloadToFile(UpdaterRequest(info.UpdaterSize), partial, callbacks);

    QString result;
    // A stop is tested before the transfer error, because a stopped transfer is no failure to
    // report.
    if (download.stopped || UpdateAbortFlag != 0)
        result = QString();
    else if (!download.transferred)
        result = Failure(download.error);
    else if (download.bytes == 0)
        result = QStringLiteral("暂无更新文件！");
    else
        result = CheckDownload(download, partial, info);
    // Empty text also stands for a stop, and the user may cancel while the hash is being computed,
    // so the flag is read once more.
    const bool keep = result.isEmpty() && UpdateAbortFlag == 0;
    if (keep) {
        // The rights are set before the rename, so the file is already executable when it appears
        // under UpdaterPath.
        QFile::setPermissions(partial, QFile::permissions(partial) | QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
        if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(UpdaterPath).constData()) == 0)
            return QString();
        result = Failure(QStringLiteral("无法保存升级程序"));
    }
    QFile::remove(partial);
    return result;
}
