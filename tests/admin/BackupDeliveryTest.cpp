/*
 * Sends backup archives and test messages by mail and FTP to servers started on the loopback
 * address, then examines what those servers stored. Each test fills a BackupSettings, calls
 * SendBackupMail or SendBackupFtp, and reads an empty result as success and a text as the failure
 * shown to the operator. Stored mails are parsed by Python, so the program's own mail code does
 * not judge itself. The last test measures how long a silent server is waited for, then repeats a
 * failing mail through RunBackup.
 */
#include "admin/BackupDelivery.h"
#include "admin/BackupEngine.h"
#include "admin/BackupFiles.h"
#include "core/session/Globals.h"
#include "platform/sys/Clock.h"
#include "tests/admin/BackupTestSupport.h"
#include "tests/admin/DeliveryServers.h"
#include "tests/support/ErrorLogText.h"
#include "tests/support/ExternalTool.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

QByteArray Sha256Of(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// A file that cannot be opened gives an empty array, so a missing upload shows up as a failed
// comparison in the caller.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a mail reader makes of the stored mail: raw and decoded headers, body, attachment.
QJsonObject ReadMail(const QString &path)
{
    // Multipart containers are skipped; a part with a file name counts as an attachment and any
    // other part sets the body, so the last such part wins. json.dumps escapes non-ASCII
    // characters by default, which keeps the output independent of the console's encoding.
    const ToolRun run = RunPythonScript(QStringLiteral(R"PY(
import sys, json, hashlib, email
from email.header import decode_header, make_header
m = email.message_from_bytes(open(sys.argv[1], 'rb').read())
out = {'subject_raw': m['Subject'], 'subject': str(make_header(decode_header(m['Subject']))),
       'from': str(make_header(decode_header(m['From']))), 'to': m['To'], 'body': '', 'attachments': []}
for part in m.walk():
    if part.get_content_maintype() == 'multipart':
        continue
    if part.get_filename():
        data = part.get_payload(decode=True)
        out['attachments'].append({'name': str(make_header(decode_header(part.get_filename()))),
                                   'sha256': hashlib.sha256(data).hexdigest()})
    else:
        out['body'] = part.get_payload(decode=True).decode('utf-8')
print(json.dumps(out))
)PY"),
                                        {path});
    EXPECT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
    return QJsonDocument::fromJson(run.output).object();
}

BackupSettings MailSettings(int port, const QString &user, const QString &password, const QString &recipients)
{
    BackupSettings settings;
    settings.E_host = QStringLiteral("127.0.0.1");
    settings.E_port = port;
    settings.E_username = user;
    settings.E_password = password;
    settings.E_rcvname = recipients;
    return settings;
}

} // namespace

// Mode 1 mails the archive, mode 0 a test mail without one; both go to the same server, so the
// order of the calls decides which is mail1.eml and which mail2.eml.
TEST_F(BackupTest, ArchiveMailArrivesWithEncodedSubjectBodyAndAttachment)
{
    FixedClock clock(QDateTime(QDate(2024, 1, 5), QTime(17, 30)));
    CompanyInfo company;
    company.CompanyName = QStringLiteral("星河贸易");
    PublishCompany(company);
    QTemporaryDir mailbox;
    LoopbackSmtpServer server(mailbox.path(), QStringLiteral("backup@example.com"), QStringLiteral("授权码42"));
    ASSERT_GT(server.port(), 0) << server.failure().toStdString();

    QByteArray bytes;
    // 7 is odd, so a full block of 256 bytes takes every byte value, including NUL, CR and LF, and
    // i / 256 shifts the next block by one: byte 0 is 0, byte 256 is 1792 + 1, stored as 1. A text
    // conversion or a dropped block therefore changes the digest.
    for (int i = 0; i < 300000; ++i)
        bytes += char(i * 7 + i / 256);
    const QString archive = appFile(QStringLiteral("自动备份数据/13.1_张三_退出备份_20240105173000.zip"));
    writeFile(archive, bytes);

    const BackupSettings settings = MailSettings(server.port(), QStringLiteral("backup@example.com"), QStringLiteral("授权码42"),
                                                 QStringLiteral("boss@example.com, accounts@example.com"));
    ASSERT_EQ(SendBackupMail(1, settings, archive, QStringLiteral("13.1.zip")), QString());

    const QString stored = QDir(mailbox.path()).filePath(QStringLiteral("mail1.eml"));
    ASSERT_TRUE(QFile::exists(stored));
    const QJsonObject mail = ReadMail(stored);
    // The subject must travel as one encoded word: its 35 UTF-8 bytes become 48 base64 characters,
    // 60 with the markers around them, which stays inside the 75 characters one encoded word may
    // have.
    EXPECT_EQ(mail[QStringLiteral("subject_raw")].toString(),
              QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(QStringLiteral("Corvane数据备份_13.1_2024-01-05").toUtf8().toBase64())
                  + QStringLiteral("?="));
    EXPECT_EQ(mail[QStringLiteral("subject")].toString(), QStringLiteral("Corvane数据备份_13.1_2024-01-05"));
    EXPECT_EQ(mail[QStringLiteral("from")].toString(), QStringLiteral("星河贸易 <backup@example.com>"));
    // Splitting at CRLF and comparing whole lists makes line ends part of the check: a bare LF
    // would join two lines into one item, and a line end after the last rule would add an empty
    // item.
    const QStringList body = mail[QStringLiteral("body")].toString().split(QStringLiteral("\r\n"));
    const QString rule(140, QLatin1Char('-'));
    EXPECT_EQ(body, (QStringList{QStringLiteral("星河贸易，您好："), QStringLiteral("以下是备份文件说明。"), rule,
                                 QStringLiteral("备份路径：") + appFile(QStringLiteral("自动备份数据")),
                                 QStringLiteral("备份名称：13.1_张三_退出备份_20240105173000.zip"),
                                 QStringLiteral("附件名称：13.1.zip"), rule}));
    const QJsonArray attachments = mail[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("13.1.zip"));
    EXPECT_EQ(attachments[0].toObject()[QStringLiteral("sha256")].toString().toLatin1(), Sha256Of(bytes));

    // The test mail: its own subject and body, no attachment.
    ASSERT_EQ(SendBackupMail(0, settings), QString());
    const QJsonObject test = ReadMail(QDir(mailbox.path()).filePath(QStringLiteral("mail2.eml")));
    EXPECT_EQ(test[QStringLiteral("subject")].toString(), QStringLiteral("Corvane数据备份_验证邮件"));
    EXPECT_TRUE(test[QStringLiteral("attachments")].toArray().isEmpty());
    EXPECT_TRUE(test[QStringLiteral("body")].toString().startsWith(QStringLiteral("星河贸易，您好：\r\n这是一封来自Corvane软件数据备份测试")));
}

// Each row spoils one thing in settings that otherwise fit the server. A line break inside an
// address would end its line early and turn the rest into a line of its own, here a second RCPT TO
// or a Bcc header, so such an address has to fail the delivery.
TEST_F(BackupTest, RefusedMailLoginsAndAddressesAreFailuresAndNothingArrives)
{
    QTemporaryDir mailbox;
    LoopbackSmtpServer server(mailbox.path(), QStringLiteral("backup@example.com"), QStringLiteral("right"));
    ASSERT_GT(server.port(), 0) << server.failure().toStdString();
    const struct {
        const char *what;
        BackupSettings settings;
    } cases[] = {
        {"wrong password", MailSettings(server.port(), QStringLiteral("backup@example.com"), QStringLiteral("wrong"), QStringLiteral("boss@example.com"))},
        {"line break in recipient", MailSettings(server.port(), QStringLiteral("backup@example.com"), QStringLiteral("right"), QStringLiteral("boss@example.com\r\nRCPT TO:<x@y.z>"))},
        {"line break in sender", MailSettings(server.port(), QStringLiteral("backup@example.com\nBcc: x@y.z"), QStringLiteral("right"), QStringLiteral("boss@example.com"))},
        {"no server there", MailSettings(1, QStringLiteral("backup@example.com"), QStringLiteral("right"), QStringLiteral("boss@example.com"))},
    };
    for (const auto &c : cases) {
        const QString result = SendBackupMail(0, c.settings);
        EXPECT_TRUE(result.startsWith(QStringLiteral("验证失败！详细信息："))) << c.what << ": " << result.toStdString();
        EXPECT_GT(result.size(), QStringLiteral("验证失败！详细信息：").size()) << c.what;
    }
    EXPECT_TRUE(QDir(mailbox.path()).entryList(QDir::Files).isEmpty());
    // One marker per failed row, four in all; a second entry for the same failure would break the
    // count.
    EXPECT_EQ(ErrorLogText().count(QStringLiteral("[E_10000]")), 4);
}

TEST_F(BackupTest, FtpUploadArrivesByteForByteAndRefusalsAreFailures)
{
    FixedClock clock(QDateTime(QDate(2024, 1, 5), QTime(17, 30)));
    CompanyInfo company;
    company.CompanyName = QStringLiteral("星河贸易");
    PublishCompany(company);
    QTemporaryDir home;
    // The target folder has to be there first: an upload into a folder the server lacks is
    // expected to fail, as the last case shows.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("备份/每日")));
    LoopbackFtpServer server(home.path(), QStringLiteral("ftpuser"), QStringLiteral("密码1"));
    ASSERT_GT(server.port(), 0) << server.failure().toStdString();

    QByteArray bytes;
    // The low byte of i * 31 repeats after 256 bytes; i >> 9 changes the pattern every 512, so
    // byte 0 is 0 but byte 512 is 1 and neighbouring blocks can be told apart.
    for (int i = 0; i < 500000; ++i)
        bytes += char((i * 31) ^ (i >> 9));
    const QString archive = appFile(QStringLiteral("自动备份数据/13.1_张三_退出备份_20240105173000.zip"));
    writeFile(archive, bytes);

    BackupSettings settings;
    settings.F_host = QStringLiteral("127.0.0.1");
    settings.F_port = server.port();
    settings.F_username = QStringLiteral("ftpuser");
    settings.F_password = QStringLiteral("密码1");
    settings.F_folder = QStringLiteral("备份/每日");
    ASSERT_EQ(SendBackupFtp(1, settings, archive), QString());
    EXPECT_EQ(Sha256Of(ReadAll(QDir(home.path()).filePath(QStringLiteral("备份/每日/13.1_张三_退出备份_20240105173000.zip")))),
              Sha256Of(bytes));

    // With a leading slash the folder counts from the server's root, which here is the same home
    // directory.
    settings.F_folder = QStringLiteral("/备份");
    ASSERT_EQ(SendBackupFtp(0, settings), QString());
    EXPECT_EQ(ReadAll(QDir(home.path()).filePath(QStringLiteral("备份/Corvane数据备份_验证文件.txt"))),
              QStringLiteral("星河贸易，您好：\r\n这是一份来自Corvane软件数据备份测试，备份数据将上传到您的ftp服务器上。\r\n"
                             "请注意当数据备份文件过大时可能会发送不成功，请手动上传到您的ftp服务器上！\r\n2024-01-05 17:30:00\r\n")
                  .toUtf8());

    // Both failing cases start from settings that have just worked, so the one changed field is
    // what makes them fail.
    BackupSettings wrong = settings;
    wrong.F_password = QStringLiteral("错误");
    EXPECT_TRUE(SendBackupFtp(0, wrong).startsWith(QStringLiteral("验证失败！详细信息：")));
    BackupSettings missing = settings;
    missing.F_folder = QStringLiteral("没有的目录");
    EXPECT_TRUE(SendBackupFtp(0, missing).startsWith(QStringLiteral("验证失败！详细信息：")));
    EXPECT_EQ(ErrorLogText().count(QStringLiteral("[E_10001]")), 2);
}

// Runs the same upload against a server that knows FEAT and one that does not. In both passes the
// file must arrive under its full Chinese name; what differs is whether the OPTS commands are
// sent.
TEST_F(BackupTest, FtpNamesGoInUtf8OnlyWhenTheServerListsIt)
{
    const QString name = QStringLiteral("13.1_张三_退出备份_20240105173000.zip");
    const QString archive = appFile(QStringLiteral("自动备份数据/") + name);
    writeFile(archive, QByteArray(70000, 'z'));
    // Home folder, log and server are made anew in each pass, so the commands and the upload of
    // the first pass cannot satisfy the checks of the second.
    for (const bool knowsFeat : {true, false}) {
        QTemporaryDir home;
        const QString log = QDir(home.path()).filePath(QStringLiteral("commands.txt"));
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("备份")));
        LoopbackFtpServer server(home.path(), QStringLiteral("ftpuser"), QStringLiteral("pw"), knowsFeat, log);
        ASSERT_GT(server.port(), 0) << server.failure().toStdString();
        BackupSettings settings;
        settings.F_host = QStringLiteral("127.0.0.1");
        settings.F_port = server.port();
        settings.F_username = QStringLiteral("ftpuser");
        settings.F_password = QStringLiteral("pw");
        settings.F_folder = QStringLiteral("备份");
        EXPECT_EQ(SendBackupFtp(1, settings, archive), QString()) << knowsFeat;
        EXPECT_EQ(ReadAll(QDir(home.path()).filePath(QStringLiteral("备份/") + name)), QByteArray(70000, 'z')) << knowsFeat;
        const QString commands = QString::fromUtf8(ReadAll(log));
        EXPECT_TRUE(commands.contains(QStringLiteral("FEAT\n"))) << commands.toStdString();
        // Comparing with knowsFeat checks both directions: the command must be there when the
        // server lists UTF8 and must be absent when it does not.
        EXPECT_EQ(commands.contains(QStringLiteral("OPTS UTF8 ON")), knowsFeat) << commands.toStdString();
        // This server refuses OPTS UTF8 ON (501): the older form follows, unexamined.
        EXPECT_EQ(commands.contains(QStringLiteral("OPTS UTF-8 NLST")), knowsFeat) << commands.toStdString();
    }
    EXPECT_FALSE(ErrorLogText().contains(QStringLiteral("[E_10001]")));
}

// The two servers fall silent at different points, mail after the data and FTP after the greeting;
// the elapsed time shows whether each wait is cut off.
TEST_F(BackupTest, AStalledServerIsGivenUpWithinItsTimeOut)
{
    const QString archive = appFile(QStringLiteral("自动备份数据/13.1_张三_退出备份_20240105173000.zip"));
    writeFile(archive, QByteArray(300000, 'a'));
    // A mail server that takes the whole mail and never confirms it: the mail's time-out is 5 s.
    StallingSmtpServer smtp;
    ASSERT_GT(smtp.port(), 0) << smtp.failure().toStdString();
    QElapsedTimer mailTimer;
    mailTimer.start();
    const QString mailed = SendBackupMail(1, MailSettings(smtp.port(), QStringLiteral("backup@example.com"),
                                                          QStringLiteral("pw"), QStringLiteral("boss@example.com")),
                                          archive, QStringLiteral("13.1.zip"));
    const qint64 mailMs = mailTimer.elapsed();
    EXPECT_TRUE(mailed.startsWith(QStringLiteral("验证失败！详细信息："))) << mailed.toStdString();
    // With a time-out of 5000 ms the accepted range is 4500 up to 7000 ms. The lower bound rules
    // out a failure from some other, quicker cause; a second wait of the same length would end
    // near 10000 and miss the upper one.
    EXPECT_GE(mailMs, BackupMailTimeoutMs - 500) << "the server had its time";
    // The unanswered end of the mail waits the time-out once, never libcurl's two minutes, and no
    // goodbye to the stalled server waits again.
    EXPECT_LT(mailMs, BackupMailTimeoutMs + 2000) << mailed.toStdString();

    // An FTP server that greets and goes silent, with the FTP time-out shortened to 2 s.
    StallingFtpServer ftp;
    ASSERT_GT(ftp.port(), 0) << ftp.failure().toStdString();
    BackupSettings settings;
    settings.F_host = QStringLiteral("127.0.0.1");
    settings.F_port = ftp.port();
    settings.F_username = QStringLiteral("ftpuser");
    settings.F_password = QStringLiteral("pw");
    settings.F_folder = QStringLiteral("备份");
    QElapsedTimer ftpTimer;
    ftpTimer.start();
    const QString uploaded = SendBackupFtp(1, settings, archive, 2000);
    const qint64 ftpMs = ftpTimer.elapsed();
    EXPECT_TRUE(uploaded.startsWith(QStringLiteral("验证失败！详细信息："))) << uploaded.toStdString();
    // Only an upper bound of 4000 ms here: two full waits of 2000 ms would already miss it.
    EXPECT_LT(ftpMs, 2000 + 2000) << uploaded.toStdString();

    EXPECT_TRUE(QFileInfo::exists(archive)) << "a failed delivery keeps the archive";
    EXPECT_EQ(ErrorLogText().count(QStringLiteral("[E_10000]")), 1);
    EXPECT_EQ(ErrorLogText().count(QStringLiteral("[E_10001]")), 1);

    // Through the engine: the backup stands, logged, and the failed mail only goes to the error log.
    module->E_flag = 1;
    module->E_host = QStringLiteral("127.0.0.1");
    module->E_port = smtp.port();
    module->E_username = QStringLiteral("backup@example.com");
    module->E_password = QStringLiteral("pw");
    module->E_rcvname = QStringLiteral("boss@example.com");
    QTemporaryDir target;
    const QString made = QDir(target.path()).filePath(QStringLiteral("手动.zip"));
    const int logged = liveCount(QStringLiteral("xt_baklog"));
    EXPECT_EQ(RunBackup(ManualBackupKind, Now(), made), QStringLiteral("备份成功！"));
    EXPECT_TRUE(QFileInfo::exists(made));
    EXPECT_EQ(liveCount(QStringLiteral("xt_baklog")), logged + 1);
    EXPECT_EQ(ErrorLogText().count(QStringLiteral("[E_10000]")), 2);
}
