/*
 * Builds and sends the two kinds of delivery, a mail and an FTP upload, each either with the real
 * archive or as a test. Both functions follow the same path: fill a message or upload from the
 * settings, fill the server data, call the net layer, and treat an empty reply as success. A
 * reason that comes back passes through Failed, which logs it and prepares the text for the user.
 * Nothing is kept between calls.
 */
#include "admin/BackupDelivery.h"

#include "core/common/ErrorLog.h"
#include "core/shell/MailHeader.h"
#include "core/session/Globals.h"
#include "platform/net/FtpClient.h"
#include "platform/net/MailClient.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DateTexts.h"

#include <QFileInfo>
#include <QDir>
#include <QRegularExpression>

namespace {

const QString FailurePrefix = QStringLiteral("验证失败！详细信息：");

// The log receives the bare reason; only the returned text carries the prefix.
QString Failed(const QString &siteCode, const QString &reason)
{
    WriteErrorLog(0, -1, -1, siteCode, reason);
    return FailurePrefix + reason;
}

// Accepts ASCII and full-width commas and semicolons, since the box is typed by hand. Blank pieces
// are dropped: "a；;b , c" gives a, b and c, and an empty text gives no recipients.
QStringList Recipients(const QString &rcvname)
{
    QStringList addresses;
    for (const QString &part : rcvname.split(QRegularExpression(QStringLiteral("[,，;；]")))) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            addresses << address;
    }
    return addresses;
}

} // namespace

// Any mode other than 1 produces the test mail, which uses neither bakFilePath nor bakFileName.
QString SendBackupMail(int mode, const BackupSettings &settings, const QString &bakFilePath,
                       const QString &bakFileName)
{
    const QString companyName = CurrentCompany().CompanyName;
    const QString subject = mode == 1 ? QStringLiteral("Corvane数据备份_") + VersionText() + QLatin1Char('_')
                                            + Today().toString(DateFormat)
                                      : QStringLiteral("Corvane数据备份_验证邮件");
    QStringList body;
    body << companyName + QStringLiteral("，您好：");
    if (mode == 1) {
        const QString rule(140, QLatin1Char('-'));
        const QFileInfo archive(bakFilePath);
        // The body names both the local archive and the attachment, because the two names can
        // differ: RunBackup passes a name made of the version alone.
        body << QStringLiteral("以下是备份文件说明。") << rule
             << QStringLiteral("备份路径：") + archive.absolutePath()
             << QStringLiteral("备份名称：") + archive.fileName()
             << QStringLiteral("附件名称：") + QFileInfo(bakFileName).fileName() << rule;
    } else {
        body << QStringLiteral("这是一封来自Corvane软件数据备份测试，备份数据将以附件的方式发送给您。")
             << QStringLiteral("请注意由于邮件服务商一般会对邮件附件大小进行限制，因此当数据备份文件过大时可能会发送不成功，请手动发送超大附件邮件！");
    }

    net::MailMessage message;
    // The name is encoded before toLatin1, as Latin-1 cannot hold Chinese characters. The subject
    // and the attachment name are treated the same way.
    message.fromDisplayName = EncodeMailHeader(companyName).toLatin1();
    message.fromAddress = settings.E_username;
    message.recipients = Recipients(settings.E_rcvname);
    message.subject = EncodeMailHeader(subject).toLatin1();
    message.body = body.join(QStringLiteral("\r\n"));
    if (mode == 1)
        message.attachments << net::MailAttachment{bakFilePath, EncodeMailHeader(bakFileName).toLatin1()};

    net::SmtpServer server;
    server.host = settings.E_host;
    server.port = settings.E_port;
    server.username = settings.E_username;
    server.password = settings.E_password;
    server.connectTimeoutMs = BackupMailTimeoutMs;
    server.readTimeoutMs = BackupMailTimeoutMs;
    const QString failure = net::SendMail(server, message);
    return failure.isEmpty() ? QString() : Failed(QStringLiteral("E_10000"), failure);
}

QString SendBackupFtp(int mode, const BackupSettings &settings, const QString &bakFilePath, int timeoutMs)
{
    net::FtpServer server;
    server.host = settings.F_host;
    server.port = settings.F_port;
    server.username = settings.F_username;
    server.password = settings.F_password;
    // No connection attempt may outlast the wait for a reply either.
    server.connectTimeoutMs = timeoutMs;
    server.readTimeoutMs = timeoutMs;

    net::FtpUpload upload;
    upload.folder = settings.F_folder;
    if (mode == 1) {
        upload.localPath = bakFilePath;
        upload.remoteName = QFileInfo(bakFilePath).fileName();
    } else {
        // The test needs no local file: its text is built in memory as UTF-8 and goes up under a
        // fixed name. The closing time line shows which test run wrote it.
        upload.remoteName = QStringLiteral("Corvane数据备份_验证文件.txt");
        upload.data = (CurrentCompany().CompanyName + QStringLiteral("，您好：\r\n")
                       + QStringLiteral("这是一份来自Corvane软件数据备份测试，备份数据将上传到您的ftp服务器上。\r\n")
                       + QStringLiteral("请注意当数据备份文件过大时可能会发送不成功，请手动上传到您的ftp服务器上！\r\n")
                       + Now().toString(DateTimeFormat) + QStringLiteral("\r\n"))
                          .toUtf8();
    }
    const QString failure = net::UploadFile(server, upload);
    return failure.isEmpty() ? QString() : Failed(QStringLiteral("E_10001"), failure);
}
