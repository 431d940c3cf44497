/*
 * Drives the online update window against a local HTTP server, from the version check through the
 * download to starting the fetched program. The fixture points the global addresses and
 * UpdaterPath at test places, and each test sets the server's answers before open() shows the
 * window and so triggers the check. BitBtn1 then downloads or checks again, depending on the last
 * result, and BitBtn2 cancels or closes. UpdateAbortFlag is shared with the code under test: it is
 * 0 while a download runs and 1 after a cancel. Message boxes are collected in m_script, so an
 * empty list there means the operator was told nothing.
 */
#include "admin/PC_UpdateVer.h"
#include "core/shell/VersionCheck.h"
#include "core/datamodule/Clt_DM2.h"
#include "core/session/Globals.h"
#include "core/work/WaitLoading1.h"
#include "platform/sys/Shell.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/DataFileAccess.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitTimes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

const QByteArray VersionPath = "/down/upload/soft/x86/13.1/c/clt.ini";
const QByteArray UpdaterFilePath = "/down/upload/soft/x86/13.1/c/cltupdate.exe";

// size bytes that start as a program of this system does: the ELF header of the running test.
QByteArray ProgramOfThisSystem(int size)
{
    // On Linux this path leads to the binary of the running process, so its first bytes are a
    // genuine header for this machine, whatever the architecture.
    QFile self(QStringLiteral("/proc/self/exe"));
    EXPECT_TRUE(self.open(QIODevice::ReadOnly));
    QByteArray bytes = self.read(64);
    // Filling starts after the bytes actually read, so the result has the requested size even if
    // the read came up short. The filler depends only on the index, which keeps size and hash the
    // same from call to call.
    for (int i = int(bytes.size()); i < size; ++i)
        bytes.append(char(i * 13 % 256));
    return bytes;
}

QByteArray Sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

class UpdateVerTest : public ::testing::Test
{
protected:
    UpdateVerTest()
    {
        CreateSharedWaitWindow();
        // Members are constructed before this body runs, so the server can already give its base
        // address.
        VersionInfoUrl = m_server.baseUrl() + QString::fromLatin1(VersionPath);
        UpdaterUrl = m_server.baseUrl() + QString::fromLatin1(UpdaterFilePath);
        UpdaterPath = QDir(AppPath).filePath(QStringLiteral("ZebUpgrader"));
        m_updater = ProgramOfThisSystem(200 * 1024);
    }
    ~UpdateVerTest() override
    {
        // The workers have to finish while the window, the server and the folder still exist. The
        // window goes next, and the members are destroyed only after this body.
        EXPECT_TRUE(workersDone());
        delete m_window.data();
        UpdateAbortFlag = 1;
    }


    // Calling it again changes what the next check receives, so one window can be taken through
    // several answers.
    void answerVersion(const QByteArray &json) { m_server.setAnswer(VersionPath, {200, json, 0}); }
    void serveUpdater(int pieceBytes = 0, int pieceDelayMs = 0)
    {
        m_server.setAnswer(UpdaterFilePath, {200, m_updater, 0, pieceBytes, pieceDelayMs});
    }
    // Takes the size from m_updater as it is now, so a test that swaps m_updater has to do so
    // before calling this.
    QByteArray newVersion(const QByteArray &sha256) const { return newVersion(sha256, QByteArray::number(m_updater.size())); }
    static QByteArray newVersion(const QByteArray &sha256, const QByteArray &size)
    {
        // In the raw string \n stays a backslash and an n, which JSON turns into a line break. The
        // size is inserted without quotes, so a caller can pass a number or, with its own quotes,
        // a JSON string. The heading 增加： occurs twice on purpose, for the test of repeated lines.
        return R"({"version":"22","title":"2024010101","content":"V22正式版发布！\n增加：\n1. 批量打印\n优化：\n2. 启动更快\n增加：\n详见 https://www.paylumo.example/log","sha256":")"
               + sha256 + R"(","size":)" + size + "}";
    }
    QByteArray rightSha256() const { return Sha256Hex(m_updater); }

    // Showing the window starts the check, and the wait makes its result visible to the caller.
    // m_window is overwritten, so an earlier window must have been deleted by then.
    void open()
    {
        m_window = new TFrm_PC_UpdateVer;
        m_window->show();
        ASSERT_TRUE(workersDone());
    }
    // Whether the text at position is bold.
    bool boldAt(int position) const
    {
        QTextCursor cursor(m_window->LB_Content->document());
        // The format read is that of the character before the cursor, hence one further than the
        // wanted position.
        cursor.setPosition(position + 1);
        return cursor.charFormat().fontWeight() == QFont::Bold;
    }
    int positionOf(const QString &text, int from = 0) const
    {
        return int(m_window->LB_Content->toPlainText().indexOf(text, from));
    }

    TempProgramFolder m_folder;
    DialogScript m_script;
    LoopbackHttpServer m_server;
    QByteArray m_updater;
    // Becomes null when the window is deleted, so the destructor's delete does nothing for a test
    // that has already removed it.
    QPointer<TFrm_PC_UpdateVer> m_window;
};

} // namespace

TEST_F(UpdateVerTest, ShowsANewVersionWithItsHeadingsInBold)
{
    answerVersion(newVersion(rightSha256()));
    open();
    EXPECT_EQ(m_server.requests().size(), 1) << "one check when the window shows";
    EXPECT_EQ(UpdateAbortFlag.load(), 1);
    // 2 goes with a newer version on offer, 0 with a failed check.
    EXPECT_EQ(m_window->VersionCheckResult, 2);
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("在线升级"));
    EXPECT_EQ(m_window->LB_Msg->text(), QStringLiteral("    发现新版本，请您及时升级......"));
    EXPECT_EQ(m_window->LB_OldVer->text(), QStringLiteral("当前版本：V13.1(Build2023072701)"));
    EXPECT_EQ(m_window->LB_NewVer->text(), QStringLiteral("最新版本：V22(Build2024010101)"));
    EXPECT_EQ(m_window->LB_Title->text(), QStringLiteral("2024010101升级内容："));
    EXPECT_TRUE(m_window->BitBtn1->isEnabled());
    EXPECT_EQ(m_window->BitBtn1->text(), QStringLiteral("立即升级(&U)"));
    EXPECT_TRUE(m_window->PB_Progress->isHidden());

    const int first = positionOf(QStringLiteral("增加："));
    // Searching from first + 1 skips the first heading and gives the position of its identical
    // twin.
    const int second = positionOf(QStringLiteral("增加："), first + 1);
    EXPECT_TRUE(boldAt(0)) << "a release line";
    EXPECT_TRUE(boldAt(5)) << "its sixth character";
    EXPECT_FALSE(boldAt(6));
    EXPECT_TRUE(boldAt(first));
    EXPECT_TRUE(boldAt(positionOf(QStringLiteral("优化："))));
    EXPECT_FALSE(boldAt(second)) << "the second of two identical lines is found as the first";
    EXPECT_FALSE(boldAt(positionOf(QStringLiteral("批量"))));

    QTextCursor link(m_window->LB_Content->document());
    link.setPosition(positionOf(QStringLiteral("https://")) + 1);
    EXPECT_EQ(link.charFormat().anchorHref(), QStringLiteral("https://www.paylumo.example/log"));
    QStringList opened;
    // The replacement opener records the target instead of starting a browser. It holds a
    // reference to the local list, so it is taken out again before the test ends.
    SetShellOpener([&](const QString &target) {
        opened << target;
        return true;
    });
    emit m_window->LB_Content->anchorClicked(QUrl(QStringLiteral("https://www.paylumo.example/log")));
    SetShellOpener({});
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://www.paylumo.example/log")});
}

TEST_F(UpdateVerTest, UpToDateAndFailedChecksOfferWhatTheyCan)
{
    // Version 21 with the installed build number counts as current, whereas the 22 of newVersion()
    // counts as newer.
    answerVersion(R"({"version":"21","title":"2023072701","content":"修正：\n1. 打印偏移"})");
    open();
    EXPECT_EQ(m_window->LB_Msg->text(), QStringLiteral("    当前已经是最新版本！"));
    EXPECT_FALSE(m_window->BitBtn1->isEnabled());
    EXPECT_TRUE(boldAt(0));

    struct Case {
        const char *name;
        QByteArray answer;
    };
    // The first answer is not JSON at all, the second is valid JSON whose version cannot be read
    // as a number. Both must end in the same state.
    const Case failures[] = {{"an error page", "<html>Service Unavailable</html>"},
                             {"a version that is no number", R"({"version":"abc"})"}};
    for (const Case &c : failures) {
        answerVersion(c.answer);
        // The same window is used again, so the button disabled by the up-to-date result has to
        // come back enabled with a new caption.
        m_window->StartVersionCheck();
        ASSERT_TRUE(workersDone());
        EXPECT_EQ(m_window->VersionCheckResult, 0) << c.name;
        EXPECT_EQ(m_window->LB_Msg->text(), QStringLiteral("    网络错误或更新文件不存在！")) << c.name;
        EXPECT_EQ(m_window->LB_NewVer->text(), QStringLiteral("最新版本：未知")) << c.name;
        // With nothing learned from the server the title falls back to the installed build.
        EXPECT_EQ(m_window->LB_Title->text(), QStringLiteral("2023072701升级内容：")) << c.name;
        EXPECT_EQ(m_window->LB_Content->toPlainText(), QStringLiteral("未知")) << c.name;
        EXPECT_TRUE(boldAt(0)) << c.name;
        EXPECT_TRUE(m_window->BitBtn1->isEnabled()) << c.name;
        EXPECT_EQ(m_window->BitBtn1->text(), QStringLiteral("立即检测(&U)")) << c.name;
    }

    // "立即检测" asks again.
    answerVersion(newVersion(rightSha256()));
    m_window->BitBtn1->click();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(m_window->VersionCheckResult, 2);
    EXPECT_TRUE(m_script.texts().isEmpty()) << m_script.texts().join(u'|').toStdString();
}

TEST_F(UpdateVerTest, ADownloadThatMatchesIsKeptExecutableAndEndsTheWindow)
{
    answerVersion(newVersion(rightSha256()));
    // Sending 204800 bytes in pieces of 32768 takes seven pieces, with a delay meant to keep the
    // download going while the next lines look at the window.
    serveUpdater(32 * 1024, 5);
    open();
    m_window->BitBtn1->click();
    // These three checks belong to the running download, so they come before the wait for the
    // workers.
    EXPECT_EQ(m_window->BitBtn1->text(), QStringLiteral("正在下载(&U)"));
    EXPECT_FALSE(m_window->BitBtn1->isEnabled());
    EXPECT_EQ(UpdateAbortFlag.load(), 0);
    ASSERT_TRUE(workersDone());

    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_window->result(), QDialog::Accepted);
    QFile updater(UpdaterPath);
    ASSERT_TRUE(updater.open(QIODevice::ReadOnly));
    EXPECT_EQ(updater.readAll(), m_updater);
    EXPECT_TRUE(updater.permissions().testFlag(QFile::ExeOwner));
    // No partial file may remain beside the finished one.
    EXPECT_FALSE(QFile::exists(UpdaterPath + QStringLiteral(".part")));
    EXPECT_TRUE(m_script.texts().isEmpty()) << m_script.texts().join(u'|').toStdString();

    QStringList started;
    // Records the program instead of running it, so the test's fake updater is never executed.
    // Returning true reports a successful start.
    SetProgramStarter([&](const QString &program, const QStringList &) {
        started << program;
        return true;
    });
    EXPECT_TRUE(RunUpgrader());
    EXPECT_EQ(started, QStringList{UpdaterPath});

    // What lies there at exit is looked at again: a link or no program of this system is never run.
    const QString kept = UpdaterPath + QStringLiteral(".kept");
    ASSERT_TRUE(QFile::rename(UpdaterPath, kept));
    // The link leads to the very file that was accepted above, so being a link is the only reason
    // left to refuse it.
    ASSERT_TRUE(QFile::link(kept, UpdaterPath));
    EXPECT_FALSE(RunUpgrader()) << "a link";
    // Removes the link, not its target. Otherwise the script below would be written through it
    // into the kept file.
    QFile::remove(UpdaterPath);
    QFile script(UpdaterPath);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nrm -rf \"$HOME\"\n");
    script.close();
    // The execute permission is set so that the refusal has to come from the content, which does
    // not begin like a program of this system.
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    EXPECT_FALSE(RunUpgrader()) << "a script";
    SetProgramStarter({});
    // Still only the first start: neither refused file reached the starter.
    EXPECT_EQ(started.size(), 1);
}

TEST_F(UpdateVerTest, ADownloadThatDoesNotMatchIsNotKept)
{
    const QByteArray size = QByteArray::number(m_updater.size());
    const QByteArray html = "<html><body>404 页面不存在</body></html>";
    // A faultless download, so in the cases that use it only the version information can be the
    // cause of the failure.
    LoopbackHttpServer::Answer updater{200, m_updater};
    LoopbackHttpServer::Answer cut{200, m_updater.left(m_updater.size() / 2)};
    // Without a stated length the shortened body can end like a complete one, so the comparison
    // with the size in the version file has to notice the missing half.
    cut.withoutLength = true;
    LoopbackHttpServer::Answer page{200, html};
    page.contentType = "text/html";
    const QString failure = QStringLiteral("网络错误或更新文件不存在！");
    const QString unvouched = failure + QStringLiteral("版本信息未给出升级程序的大小和SHA-256校验值");
    struct Case {
        const char *name;
        QByteArray version;
        LoopbackHttpServer::Answer served;
        QString message;
        // False means that the updater must not even be requested, because the version information
        // gives nothing to check it against.
        bool fetched;
    };
    // The cases fail one step later each time: unusable size or hash, wrong size, wrong hash,
    // wrong kind of file. The plain error page has both size and hash wrong and is reported by its
    // size. The vouched page matches both, so only the look at the content can reject it.
    const Case cases[] = {
        {"no size and no hash", R"({"version":"22","title":"t","content":"c"})", updater, unvouched, false},
        {"a hash but no size", R"({"version":"22","title":"t","content":"c","sha256":")" + rightSha256() + R"("})",
         updater, unvouched, false},
        {"a size but no hash", R"({"version":"22","title":"t","content":"c","size":)" + size + "}", updater, unvouched,
         false},
        {"a hash that is no SHA-256", newVersion(rightSha256().left(40)), updater, unvouched, false},
        {"a size that is no count", newVersion(rightSha256(), "\"many\""), updater, unvouched, false},
        {"wrong checksum", newVersion(QByteArray(64, 'a')), updater, failure + QStringLiteral("文件校验失败"), true},
        {"cut short without a length", newVersion(rightSha256()), cut,
         failure + QStringLiteral("文件大小不符（102400/204800字节）"), true},
        {"an error page with 200", newVersion(rightSha256()), page,
         failure + QStringLiteral("文件大小不符（%1/204800字节）").arg(html.size()), true},
        {"an error page the version file vouches for", newVersion(Sha256Hex(html), QByteArray::number(html.size())),
         page, failure + QStringLiteral("下载的文件不是本系统可运行的升级程序"), true},
    };
    for (const Case &c : cases) {
        // An updater of an earlier attempt goes before the new one is fetched.
        QFile old(UpdaterPath);
        // The old file holds a complete program, so the later check that UpdaterPath is gone also
        // proves its removal in cases where nothing is fetched.
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(m_updater);
        old.close();
        answerVersion(c.version);
        m_server.setAnswer(UpdaterFilePath, c.served);
        open();
        EXPECT_EQ(m_window->VersionCheckResult, 2) << c.name;
        // Counted after open(), so the request for the version file is not taken for a download.
        const qsizetype asked = m_server.requests().size();
        m_window->BitBtn1->click();
        ASSERT_TRUE(workersDone()) << c.name;

        EXPECT_EQ(m_server.requests().size() > asked, c.fetched) << c.name;
        // Comparing the whole list also rules out a second message.
        EXPECT_EQ(m_script.texts(), QStringList{c.message}) << c.name;
        EXPECT_FALSE(QFile::exists(UpdaterPath)) << c.name;
        EXPECT_FALSE(QFile::exists(UpdaterPath + QStringLiteral(".part"))) << c.name;
        EXPECT_TRUE(m_window->isVisible()) << c.name;
        EXPECT_EQ(m_window->BitBtn1->text(), QStringLiteral("开始升级(&U)")) << c.name;
        EXPECT_FALSE(m_window->BitBtn1->isEnabled()) << c.name;
        EXPECT_TRUE(m_window->PB_Progress->isHidden()) << c.name;
        EXPECT_TRUE(m_window->BitBtn2->isEnabled()) << c.name;
        m_window->BitBtn2->click();
        EXPECT_FALSE(m_window->isVisible()) << c.name;
        EXPECT_EQ(UpdateAbortFlag.load(), 1) << c.name;
        // A cancel leaves the flag at 1. It is cleared here so that the flag cannot account for
        // the refusal, and is put back afterwards.
        UpdateAbortFlag = 0;
        EXPECT_FALSE(RunUpgrader()) << c.name;
        UpdateAbortFlag = 1;
        // The next round creates a new window and expects exactly one message, so both the window
        // and the collected texts are cleared.
        delete m_window.data();
        m_script.clear();
    }
}

TEST_F(UpdateVerTest, CancelMidwayStopsTheDownloadBeforeTheWindowGoes)
{
    // Two megabytes that are no program: the content does not matter, as the cancel comes before
    // the file is complete. It is set before answerVersion(), which takes size and hash from it.
    m_updater = QByteArray(2 * 1024 * 1024, 'z');
    answerVersion(newVersion(rightSha256()));
    // 2097152 bytes in pieces of 16384 make 128 pieces, and at 20 ms each that is about two and a
    // half seconds in which to cancel.
    serveUpdater(16 * 1024, 20);
    open();
    m_window->BitBtn1->click();
    // Waiting this way keeps the event loop running, which the window needs to display progress.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->PB_Progress->value() >= 64; }, kSettleMs));
    const QString progress = m_window->LB_Progress->text();
    // The text gives the rate, then received and total kilobytes, and 2 MiB is 2048K.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d+K/s\[\d+K/2048K\]$)")).match(progress).hasMatch())
        << progress.toStdString();
    EXPECT_TRUE(m_window->PB_Progress->isVisible());

    m_window->close();
    EXPECT_TRUE(m_window->isVisible()) << "the title bar cannot end a running download";
    m_window->BitBtn2->click();
    EXPECT_EQ(UpdateAbortFlag.load(), 1);
    // The cancel button sets the flag at once, but the window may go only a little later, so its
    // disappearance is waited for.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->isVisible(); }, kSettleMs));
    EXPECT_EQ(m_window->result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(UpdaterPath));
    EXPECT_FALSE(QFile::exists(UpdaterPath + QStringLiteral(".part")));
    EXPECT_TRUE(m_script.texts().isEmpty()) << m_script.texts().join(u'|').toStdString();
    EXPECT_FALSE(RunUpgrader());
}
