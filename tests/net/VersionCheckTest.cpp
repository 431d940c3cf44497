/*
 * Checks the update path from the configured address to the started updater: CheckNewVersion
 * fetches a JSON answer, returns 2, 1 or 0 and keeps the texts in LastUpdateInfo, and RunUpgrader
 * starts the downloaded program. The fixture supplies the folder, the server and the data module,
 * while a replaceable starter records launches instead of performing them. Much of the state is
 * global (VersionInfoUrl, UpdateAbortFlag, the starter, the error log), so the tests set it
 * explicitly or compare it before and after. The mail header encoding is tested apart from this.
 */
#include "tests/support/LoopbackHttpServer.h"
#include "core/shell/MailHeader.h"
#include "core/shell/VersionCheck.h"
#include "core/datamodule/Clt_DM2.h"
#include "core/session/Globals.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Shell.h"
#include "tests/support/ErrorLogText.h"
#include "tests/support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A program folder whose config.ini points the update server at a loopback server, and a data
// module built from it, as the start-up builds it.
class VersionCheckTest : public ::testing::Test
{
protected:
    VersionCheckTest()
    {
        // Written before the data module is built, since VersionInfoUrl is expected to carry this
        // address once the module exists.
        IniFile(QDir(AppPath).filePath(QStringLiteral("config.ini")))
            .writeString(QStringLiteral("Other"), QStringLiteral("UpdateUrl"), server.baseUrl());
        module = std::make_unique<TClt_DM1>();
    }
    ~VersionCheckTest() override
    {
        module.reset();
        // An empty starter drops the lambda a test installed. It captures that test's locals by
        // reference and would dangle afterwards.
        SetProgramStarter({});
    }

    void answer(int status, const QByteArray &body) { server.setAnswer({status, body, 0}); }

    // The order matters: the constructor needs the folder and the server before it builds the
    // module, and destruction runs the other way round.
    TempProgramFolder folder;
    LoopbackHttpServer server;
    std::unique_ptr<TClt_DM1> module;
};

} // namespace

TEST_F(VersionCheckTest, TheServerAddressComesFromConfigAndTheRequestCarriesTheHeaders)
{
    answer(200, R"({"version":"22","title":"新版本","content":"修正"})");
    ASSERT_EQ(VersionInfoUrl, server.baseUrl() + QStringLiteral("/down/upload/soft/x86/13.1/c/clt.ini"));

    EXPECT_EQ(CheckNewVersion(), 2);

    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray head = server.requests().first();
    EXPECT_TRUE(head.startsWith("GET /down/upload/soft/x86/13.1/c/clt.ini HTTP/1.1")) << head.constData();
    for (const char *header : {"Accept: application/json;", "Accept-Charset: UTF-8", "Accept-Language: zh-CN",
                               "Content-Type: application/json;UTF-8;", "User-Agent: Embarcadero URI Client/1.0"})
        EXPECT_TRUE(head.contains(QByteArray("\r\n") + header)) << header;
}

TEST_F(VersionCheckTest, AnswersGiveTheirResultAndOnlyAGoodAnswerKeepsItsTexts)
{
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        int result;
        QString title;
        const char *logSite;  // the error log's site, or nullptr for no entry
    };
    // Version 21 counts as the current one: "22" and the number 23 give 2, "21" gives 1. A missing
    // field or an empty body gives 0 without a log entry, whereas an unreadable answer or an error
    // status gives 0 with one. The 404 case names a newer version, so its status has to be judged
    // before its body.
    const Case cases[] = {
        {"newer version", 200, R"({"version":"22","title":"13.2 版","content":"新功能"})", 2, QStringLiteral("13.2 版"), nullptr},
        {"same version", 200, R"({"version":"21","title":"13.1 版","content":"无"})", 1, QStringLiteral("13.1 版"), nullptr},
        {"version as a number", 200, R"({"version":23,"title":"t","content":"c"})", 2, QStringLiteral("t"), nullptr},
        {"no version field", 200, R"({"title":"t","content":"c"})", 0, QString(), nullptr},
        {"empty body", 200, "", 0, QString(), nullptr},
        {"bad JSON", 200, R"({"version":"22","title":)", 0, QString(), "U_10000"},
        {"version no integer", 200, R"({"version":"abc"})", 0, QString(), "U_10000"},
        {"JSON array", 200, R"(["version"])", 0, QString(), "U_10000"},
        {"error page naming the version", 404, R"({"version":"22","title":"t"})", 0, QString(), "W_10001"},
    };
    for (const Case &c : cases) {
        // An earlier good answer must not survive a failed check.
        answer(200, R"({"version":"21","title":"旧标题","content":"旧内容"})");
        ASSERT_EQ(CheckNewVersion(), 1);
        const QString logBefore = ErrorLogText();

        answer(c.status, c.body);
        EXPECT_EQ(CheckNewVersion(), c.result) << c.name;
        EXPECT_EQ(LastUpdateInfo().UpdateTitle, c.title) << c.name;
        if (c.result == 0) {
            EXPECT_TRUE(LastUpdateInfo().UpdateContent.isEmpty()) << c.name;
            EXPECT_TRUE(LastUpdateInfo().UpdateVersionText.isEmpty()) << c.name;
        }
        // Cutting off the earlier length leaves what this case added, so entries of previous cases
        // cannot satisfy or spoil the check.
        const QString newEntries = ErrorLogText().mid(logBefore.size());
        if (c.logSite)
            EXPECT_TRUE(newEntries.contains(QStringLiteral("[%1]").arg(QLatin1String(c.logSite)))) << c.name << ": "
                                                                                               << newEntries.toStdString();
        else
            EXPECT_TRUE(newEntries.isEmpty()) << c.name << ": " << newEntries.toStdString();
    }
}

TEST_F(VersionCheckTest, NoServerGivesNoAnswerAndALogEntry)
{
    VersionInfoUrl = QStringLiteral("http://127.0.0.1:%1/c/clt.ini").arg(LoopbackHttpServer::DeadPort());
    EXPECT_EQ(HttpGetText(VersionInfoUrl), QString());
    EXPECT_EQ(CheckNewVersion(), 0);
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("[W_10001] [0_-1_-1]"))) << ErrorLogText().toStdString();
}

TEST_F(VersionCheckTest, TheUpdaterStartsOnlyWhenDownloadedAndNotCancelled)
{
    QStringList started;
    // Returning true stands for a successful launch, so RunUpgrader's result depends on its own
    // checks.
    SetProgramStarter([&](const QString &program, const QStringList &) {
        started << program;
        return true;
    });
    // A program of this system starts as the running test does.
    QFile self(QStringLiteral("/proc/self/exe"));
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    // The first 4096 bytes of the running test carry a genuine executable header for this system,
    // without copying the whole binary.
    const QByteArray program = self.read(4096);
    struct Case {
        const char *name;
        QByteArray file;  // null: no file
        int abortFlag;
        bool starts;
    };
    for (const Case &c : {Case{"no file", QByteArray(), 0, false}, Case{"cancelled", program, 1, false},
                          Case{"waiting", program, 0, true},
                          Case{"no program of this system", QByteArray("<html>404</html>"), 0, false}}) {
        started.clear();
        // Removes the previous case's file; otherwise "no file" would depend on the order of the
        // cases.
        QFile::remove(UpdaterPath);
        if (!c.file.isNull()) {
            QFile file(UpdaterPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        // 1 means cancelled and 0 means go ahead.
        UpdateAbortFlag = c.abortFlag;
        EXPECT_EQ(RunUpgrader(), c.starts) << c.name;
        EXPECT_EQ(started, c.starts ? QStringList{UpdaterPath} : QStringList()) << c.name;
    }
    // The flag is global and the last case left it at 0; this puts it back to cancelled.
    UpdateAbortFlag = 1;
}

TEST(MailHeader, IsOneUtf8EncodedWord)
{
    // The text's UTF-8 bytes are Base64 encoded between fixed markers: the three bytes of "abc"
    // become the four characters YWJj.
    EXPECT_EQ(EncodeMailHeader(QStringLiteral("abc")), QStringLiteral("=?UTF-8?B?YWJj?="));
    EXPECT_EQ(EncodeMailHeader(QStringLiteral("备份")), QStringLiteral("=?UTF-8?B?5aSH5Lu9?="));
    // The literal is split because two question marks followed by an equals sign form a trigraph,
    // which could be read as a number sign.
    EXPECT_EQ(EncodeMailHeader(QString()), QStringLiteral("=?UTF-8?B?" "?="));
}
