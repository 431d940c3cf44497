/*
 * Works the backup settings window as an operator would, by typing into its boxes and clicking its
 * buttons, and checks the messages, the settings file and the focus. DialogScript supplies answers
 * to questions and records the texts shown. Saving and testing a server may end after the click
 * returns, so the tests wait for a condition before they look at the result.
 */
#include "admin/BackupConfig.h"
#include "admin/Clt_BakCfg.h"
#include "core/datamodule/Clt_DM2.h"
#include "core/session/Globals.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "tests/admin/BackupTestSupport.h"
#include "tests/admin/DeliveryServers.h"
#include "tests/support/TypeText.h"
#include "tests/support/WaitTimes.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// Empties the box first, since typed characters go in at the cursor and would otherwise mix with
// the old text. Focus stays in the box.
void Retype(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    box->del();
    TypeText(box, text);
}

// Types text into box and leaves it with Enter, as an operator does.
void TypeAndLeave(QLineEdit *box, const QString &text)
{
    Retype(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Both parts count: a server test is over when its worker has ended and the window accepts input
// again.
bool Idle(const QWidget &window)
{
    return RunningWorkerCount() == 0 && window.isEnabled();
}

QString Stored(const QString &section, const QString &key)
{
    // The default tells a key that is absent from one stored with an empty value, which matters
    // for F_folder, expected to be present but empty.
    return IniFile(ConfigIniPath()).readString(section, key, QStringLiteral("<missing>"));
}

} // namespace

TEST_F(BackupTest, SettingsWindowOpensOnDefaultsAndMendsNumberBoxes)
{
    TFrm_Clt_BakCfg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("备份配置"));
    EXPECT_TRUE(dialog.CheckBox0->isChecked());
    EXPECT_FALSE(dialog.CheckBox1->isEnabled());
    EXPECT_TRUE(dialog.CheckBox5->isChecked());
    EXPECT_FALSE(dialog.CheckBox3->isChecked());
    EXPECT_FALSE(dialog.CheckBox4->isChecked());
    EXPECT_EQ(dialog.Edit12->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.Edit_OldPath->text(), QDir(AppPath).filePath(QStringLiteral("自动备份数据")) + QLatin1Char('/'));
    EXPECT_EQ(dialog.Edit6->text(), QStringLiteral("30"));
    EXPECT_EQ(dialog.Edit1->text(), ProposedMailServer());
    EXPECT_EQ(dialog.Edit7->text(), QStringLiteral("25"));
    EXPECT_EQ(dialog.Edit8->text(), QStringLiteral("21"));

    // Rows run in order on the same boxes. Edit6 takes 0 and up, so -5 and abc become 0 and 007
    // becomes 7; a refused port falls back to the default, as 70000 does to 25 and 0 to 21, while
    // 465 stays.
    const struct {
        QLineEdit *box;
        QString typed;
        QString shown;
    } cases[] = {
        {dialog.Edit6, QStringLiteral("-5"), QStringLiteral("0")},    {dialog.Edit6, QStringLiteral("abc"), QStringLiteral("0")},
        {dialog.Edit6, QStringLiteral("007"), QStringLiteral("7")},   {dialog.Edit7, QStringLiteral("1"), QStringLiteral("25")},
        {dialog.Edit7, QStringLiteral("70000"), QStringLiteral("25")}, {dialog.Edit7, QStringLiteral("465"), QStringLiteral("465")},
        {dialog.Edit8, QStringLiteral("0"), QStringLiteral("21")},    {dialog.Edit8, QStringLiteral("2121"), QStringLiteral("2121")},
    };
    for (const auto &c : cases) {
        TypeAndLeave(c.box, c.typed);
        EXPECT_EQ(c.box->text(), c.shown) << c.typed.toStdString();
    }
    // Relies on the last row being one for Edit8, the box in which Enter was pressed last.
    EXPECT_EQ(dialog.focusWidget(), dialog.Edit9) << "Enter in the FTP port moves on to the user name";
}

TEST_F(BackupTest, SettingsWindowRefusesIncompleteDeliveriesAndSavesEveryKey)
{
    // Written before the window is made, so a date that cannot be parsed is in the file when it
    // opens and saves; the save must put a valid one in its place.
    IniFile(ConfigIniPath()).writeString(QStringLiteral("Bak_Cfg"), QStringLiteral("B_nextdate1"), QStringLiteral("不是日期"));
    TFrm_Clt_BakCfg dialog;
    dialog.show();
    DialogScript script;

    dialog.CheckBox3->setChecked(true);
    Retype(dialog.Edit1, QStringLiteral("127.0.0.1"));
    // The server is filled in but the sender is not, so saving stops at that box, puts the focus
    // there and leaves the window open.
    dialog.BitBtn1->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("发件邮箱不能为空，请重新输入！"));
    EXPECT_EQ(dialog.focusWidget(), dialog.Edit2);
    EXPECT_TRUE(dialog.isVisible());

    // The FTP test checks its boxes whether or not the upload is switched on.
    Retype(dialog.Edit5, QStringLiteral("ftp.example.com"));
    Retype(dialog.Edit9, QStringLiteral("user"));
    Retype(dialog.Edit10, QStringLiteral("pw"));
    // Only the folder is still empty among the boxes this test needs. The upload stays switched
    // off, so the later save succeeds with the folder empty.
    dialog.BitBtn4->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("存放目录不能为空，请重新输入！"));

    Retype(dialog.Edit2, QStringLiteral("backup@example.com"));
    Retype(dialog.Edit3, QStringLiteral("授权码"));
    Retype(dialog.Edit4, QStringLiteral("boss@example.com"));
    Retype(dialog.Edit6, QStringLiteral("7"));
    dialog.CheckBox5->setChecked(false);
    dialog.BitBtn1->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kSettleMs);
    EXPECT_EQ(script.lastText(), QStringLiteral("设置成功！"));
    EXPECT_TRUE(dialog.property("SavedFlag").toBool());

    const QString bak = QStringLiteral("Bak_Cfg");
    EXPECT_EQ(Stored(bak, QStringLiteral("B_flag0")), QStringLiteral("1"));
    EXPECT_EQ(Stored(bak, QStringLiteral("B_print0")), QStringLiteral("0"));
    EXPECT_EQ(Stored(bak, QStringLiteral("B_retentiondays")), QStringLiteral("7"));
    EXPECT_EQ(Stored(bak, QStringLiteral("B_path")), QDir(AppPath).filePath(QStringLiteral("自动备份数据")) + QLatin1Char('/'));
    EXPECT_TRUE(QDateTime::fromString(Stored(bak, QStringLiteral("B_nextdate1")), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid())
        << "an unreadable stored date no longer breaks the save";
    EXPECT_EQ(Stored(QStringLiteral("Email_Cfg"), QStringLiteral("E_flag")), QStringLiteral("1"));
    EXPECT_EQ(Stored(QStringLiteral("Email_Cfg"), QStringLiteral("E_host")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Stored(QStringLiteral("Email_Cfg"), QStringLiteral("E_password")), QStringLiteral("授权码"));
    EXPECT_EQ(Stored(QStringLiteral("Ftp_Cfg"), QStringLiteral("F_flag")), QStringLiteral("0"));
    EXPECT_EQ(Stored(QStringLiteral("Ftp_Cfg"), QStringLiteral("F_folder")), QString());
    EXPECT_EQ(QFileInfo(ConfigIniPath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST_F(BackupTest, SettingsWindowTestsTheTypedMailServerAndCancelKeepsTheSavedSettings)
{
    QTemporaryDir mailbox;
    LoopbackSmtpServer server(mailbox.path(), QStringLiteral("backup@example.com"), QStringLiteral("right"));
    ASSERT_GT(server.port(), 0) << server.failure().toStdString();
    // Set before the window is made: this saved host is not the one the test may use, and it has
    // to be unchanged after Cancel.
    module->E_host = QStringLiteral("saved.example.com");

    TFrm_Clt_BakCfg dialog;
    dialog.show();
    Retype(dialog.Edit1, QStringLiteral("127.0.0.1"));
    Retype(dialog.Edit7, QString::number(server.port()));
    Retype(dialog.Edit2, QStringLiteral("backup@example.com"));
    Retype(dialog.Edit3, QStringLiteral("wrong"));
    Retype(dialog.Edit4, QStringLiteral("boss@example.com"));

    DialogScript script;
    script.answerYes();
    dialog.BitBtn3->click();
    // Two texts are expected, the question and the result. Waiting for both matters, since Idle
    // alone would also hold before the run begins.
    QTRY_VERIFY_WITH_TIMEOUT(Idle(dialog) && script.texts().size() == 2, kSettleMs);
    EXPECT_EQ(script.texts().first(), QStringLiteral("是否确定验证发件邮箱？"));
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("验证失败！详细信息："))) << script.lastText().toStdString();

    Retype(dialog.Edit3, QStringLiteral("right"));
    script.clear();
    script.answerYes();
    dialog.BitBtn3->click();
    QTRY_VERIFY_WITH_TIMEOUT(Idle(dialog) && script.texts().size() == 2, kSettleMs);
    EXPECT_EQ(script.lastText(), QStringLiteral("验证成功！"));
    // One mail after two tests: the attempt with the wrong password left nothing.
    EXPECT_EQ(QDir(mailbox.path()).entryList(QDir::Files).size(), 1);

    dialog.BitBtn2->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.property("SavedFlag").toBool());
    // A server test alone writes no settings file, and Cancel leaves the module's host as it was.
    EXPECT_FALSE(QFileInfo::exists(ConfigIniPath()));
    EXPECT_EQ(module->E_host, QStringLiteral("saved.example.com"));
}
