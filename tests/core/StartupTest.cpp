/*
 * Follows start-up step by step: required files, the lock against a second copy, the data module
 * with its backup settings, the help file and the company prompt. Each test works in a temporary
 * folder, and DialogScript collects the messages shown. TClt_DM1 does its work in the constructor,
 * so files, config.ini and clock have to be prepared before it is created.
 */
#include "core/datamodule/Clt_DM2.h"
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "core/shell/HelpFile.h"
#include "core/shell/ModuleRegistry.h"
#include "core/start/SingleInstance.h"
#include "core/start/ZEB131Clt.h"
#include "platform/db/Connection.h"
#include "platform/sys/Clock.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Shell.h"
#include "platform/ui/DialogScript.h"
#include "tests/support/ErrorLogText.h"
#include "tests/support/TempProgramFolder.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {
// The longest path the system opens, not counting the closing zero.
constexpr int PathMax = 4095;

// A fresh name per test keeps one test from meeting a lock that another still holds.
QString uniqueLockName()
{
    return QStringLiteral("PaylumoTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}
} // namespace

// The files to delete and the one message expected for them.
struct MissingFilesCase {
    QStringList removed;
    QString message;
};

// GoogleTest finds this through the argument's namespace and uses it to print a case by its file
// names.
void PrintTo(const MissingFilesCase &entry, std::ostream *os)
{
    *os << entry.removed.join(QLatin1Char('+')).toStdString();
}

class CheckDataFilesTest : public ::testing::TestWithParam<MissingFilesCase> {};

TEST_P(CheckDataFilesTest, FirstMissingFileNamesItsMessage)
{
    TempProgramFolder folder;
    db::ClearConnections();
    for (const QString &name : GetParam().removed)
        ASSERT_TRUE(QFile::remove(QDir(AppPath).filePath(name)));
    DialogScript script;
    EXPECT_FALSE(CheckDataFiles());
    EXPECT_EQ(script.texts(), QStringList{GetParam().message});
}

// The last case removes two files but expects one message, which fixes the order: the data file is
// checked before the update file.
INSTANTIATE_TEST_SUITE_P(
    Startup, CheckDataFilesTest,
    ::testing::Values(MissingFilesCase{{QStringLiteral("TP_gridcfg13.1.db")}, QStringLiteral("表格文件丢失！")},
                      MissingFilesCase{{QStringLiteral("TP_updatecfg13.1.db")}, QStringLiteral("更新文件丢失！")},
                      MissingFilesCase{{QStringLiteral("TP_datacfg13.1.db"), QStringLiteral("TP_updatecfg13.1.db")},
                                       QStringLiteral("数据文件丢失！")}));

TEST(Startup, AllDataFilesPresentPassesSilently)
{
    TempProgramFolder folder;
    DialogScript script;
    EXPECT_TRUE(CheckDataFiles());
    EXPECT_TRUE(script.texts().isEmpty());
}

TEST(Startup, SecondCopyEndsSilentlyUnlessMoreSoftAllowsItOnce)
{
    TempProgramFolder folder;
    const QString ini = QDir(folder.path()).filePath(QStringLiteral("config.ini"));
    const QString lockName = uniqueLockName();

    // The lock stays held after the call returns, so later calls in the same process act as
    // further copies.
    EXPECT_TRUE(SingleInstanceGuard(ini, lockName));
    EXPECT_FALSE(SingleInstanceGuard(ini, lockName)) << "a second copy must not run";

    ASSERT_TRUE(IniFile(ini).writeInteger(QStringLiteral("Other"), QStringLiteral("MoreSoft"), 1));
    EXPECT_TRUE(SingleInstanceGuard(ini, lockName, 100)) << "MoreSoft lets one copy run while another holds the lock";
    // The default of -1 tells a missing key from a stored 0: the permission must be written back
    // as 0, not removed.
    EXPECT_EQ(IniFile(ini).readInteger(QStringLiteral("Other"), QStringLiteral("MoreSoft"), -1), 0);

    EXPECT_FALSE(SingleInstanceGuard(ini, lockName)) << "the permission is used up";
}

TEST(Startup, MoreSoftCopyTakesTheLockWhenNobodyHoldsIt)
{
    TempProgramFolder folder;
    const QString ini = QDir(folder.path()).filePath(QStringLiteral("config.ini"));
    const QString lockName = uniqueLockName();
    ASSERT_TRUE(IniFile(ini).writeInteger(QStringLiteral("Other"), QStringLiteral("MoreSoft"), 1));
    EXPECT_TRUE(SingleInstanceGuard(ini, lockName, 100));
    // A MoreSoft still standing at 1 would let this call through, so the refusal also shows that
    // it was used up along with taking the lock.
    EXPECT_FALSE(SingleInstanceGuard(ini, lockName)) << "once it holds the lock, later copies end silently";
}

TEST(Startup, MoreSoftThatCannotBeUsedUpDoesNotLetACopyPastTheLock)
{
    // A file at the longest path there may be: it reads, but the rewrite's temporary file beside it
    // would need a longer path, so no rewrite succeeds (whatever the user's rights).
    QTemporaryDir dir;
    QString folder = dir.path();
    // Each round adds 201 characters while the length is below 3874, so the folder ends up between
    // 3874 and 4074 long. That leaves 20 to 220 characters for the file name, which a file system
    // with a limit of 255 accepts.
    while (folder.size() + 1 + 200 < PathMax - 20)
        folder += u'/' + QString(200, u'd');
    ASSERT_TRUE(QDir().mkpath(folder));
    // Folder, slash and name together come to exactly PathMax.
    const QString ini = folder + u'/' + QString(PathMax - folder.size() - 1, u'c');
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("[Other]\nMoreSoft=1\n"), 19);
    file.close();
    // Makes sure that the file can be read at this length; otherwise the refusal below would prove
    // nothing about the rewrite.
    ASSERT_EQ(IniFile(ini).readInteger(QStringLiteral("Other"), QStringLiteral("MoreSoft"), 0), 1);

    const QString lockName = uniqueLockName();
    EXPECT_TRUE(SingleInstanceGuard(ini, lockName, 100)) << "a copy that gets the lock runs";
    EXPECT_FALSE(SingleInstanceGuard(ini, lockName, 100)) << "the permission was never used up, so it grants nothing";
    // The value is still 1, so the second copy was refused although the permission stood in the
    // file.
    EXPECT_EQ(IniFile(ini).readInteger(QStringLiteral("Other"), QStringLiteral("MoreSoft"), 0), 1);
}

TEST(Startup, DataModuleRemovesLeftoversAndDefinesConnections)
{
    TempProgramFolder folder;
    const QDir dir(folder.path());
    QFile updater(dir.filePath(QStringLiteral("ZebUpgrader")));
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    updater.close();
    // A nested file shows that the folder is emptied with its subfolders, while T_Zip itself has
    // to remain.
    ASSERT_TRUE(dir.mkpath(QStringLiteral("T_Zip/sub")));
    QFile leftover(dir.filePath(QStringLiteral("T_Zip/sub/x.bak")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    // With all connections dropped, the successful engine check at the end depends on those the
    // module defines.
    db::ClearConnections();
    TClt_DM1 module;
    EXPECT_FALSE(QFile::exists(updater.fileName()));
    EXPECT_TRUE(dir.exists(QStringLiteral("T_Zip")));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("T_Zip"))).isEmpty());
    EXPECT_EQ(UpdateAbortFlag.load(), 1);
    EXPECT_EQ(UpdateVersionCode, 21);
    // Only the end is compared, because the base address can be set in config.ini, as the next
    // test does.
    EXPECT_TRUE(VersionInfoUrl.endsWith(QStringLiteral("/down/upload/soft/x86/13.1/c/clt.ini")));
    EXPECT_TRUE(UpdaterUrl.endsWith(QStringLiteral("/down/upload/soft/x86/13.1/c/cltupdate.exe")));
    EXPECT_TRUE(CheckDatabaseEngine());
}

TEST(Startup, UpdateBaseAddressComesFromConfigIni)
{
    TempProgramFolder folder;
    IniFile(ConfigIniPath()).writeString(QStringLiteral("Other"), QStringLiteral("UpdateUrl"),
                                         QStringLiteral("http://127.0.0.1:8080"));
    TClt_DM1 module;
    EXPECT_EQ(VersionInfoUrl, QStringLiteral("http://127.0.0.1:8080/down/upload/soft/x86/13.1/c/clt.ini"));
}

TEST(Startup, WrongKeyIsReportedAsMissingEngineAndLoggedWithItsCause)
{
    TempProgramFolder folder;
    db::ClearConnections();
    const QString dataFile = DataFilePath(AppPath);
    ASSERT_TRUE(QFile::remove(dataFile));
    // A valid database under another key cannot be told from a damaged file when it is read, hence
    // "not a database" in the log. The user gets the same message as for an empty file.
    ASSERT_EQ(db::CreateDatabaseFile(dataFile, QStringLiteral("another key"),
                                     QStringLiteral("create table t(id integer primary key);")),
              QString());
    TClt_DM1 module;
    DialogScript script;
    EXPECT_FALSE(CheckDatabaseEngine());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("当前操作系统未安装数据库引擎！")});

    const QString entry = ErrorLogText();
    ASSERT_FALSE(entry.isEmpty());
    EXPECT_TRUE(entry.contains(QStringLiteral("[A_10004]")));
    EXPECT_TRUE(entry.contains(QStringLiteral("not a database"), Qt::CaseInsensitive)) << entry.toStdString();
}

TEST(Startup, BackupSettingsDefaultWhenConfigIniIsMissing)
{
    TempProgramFolder folder;
    TClt_DM1 module;
    EXPECT_EQ(module.B_flag0, 1);
    EXPECT_EQ(module.B_flag1, 0);
    EXPECT_EQ(module.B_print0, 1);
    EXPECT_EQ(module.B_intervaldays, 1);
    EXPECT_EQ(module.B_retentiondays, 30);
    EXPECT_EQ(module.E_port, 25);
    EXPECT_EQ(module.F_port, 21);
    EXPECT_TRUE(module.B_path.isEmpty());
    EXPECT_TRUE(module.B_nextdate1.isEmpty());
    // The file was absent all along, so the values above are the built-in defaults.
    EXPECT_FALSE(QFile::exists(ConfigIniPath())) << "reading the defaults writes nothing";
}

TEST(Startup, BackupSettingsMoveThePassedNextDateOn)
{
    TempProgramFolder folder;
    // The date arithmetic asks this clock, which makes the expected dates independent of the day
    // of the run.
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(15, 0, 0)));
    IniFile ini(ConfigIniPath());
    ini.writeString(QStringLiteral("Bak_Cfg"), QStringLiteral("B_cfgdate"), QStringLiteral("2026-01-05 09:30:00"));
    ini.writeInteger(QStringLiteral("Bak_Cfg"), QStringLiteral("B_intervaldays"), 3);
    ini.writeString(QStringLiteral("Bak_Cfg"), QStringLiteral("B_nextdate1"), QStringLiteral("2026-12-01 09:30:00"));
    ini.writeString(QStringLiteral("Email_Cfg"), QStringLiteral("E_host"), QStringLiteral("smtp.example.org"));
    ini.writeInteger(QStringLiteral("Ftp_Cfg"), QStringLiteral("F_port"), 2121);

    TClt_DM1 module;
    EXPECT_EQ(module.BakTimeOfDay, QStringLiteral("09:30:00"));
    // The interval is counted from today, not from the stored date: 12 December plus 3 days is the
    // 15th. Stepping on from 1 December in threes would give the 13th.
    EXPECT_EQ(module.B_nextdate1, QStringLiteral("2026-12-15 09:30:00"));
    // The new date must also be in the file, or the next start would find the old one again.
    EXPECT_EQ(IniFile(ConfigIniPath()).readString(QStringLiteral("Bak_Cfg"), QStringLiteral("B_nextdate1"), QString()),
              QStringLiteral("2026-12-15 09:30:00"));
    EXPECT_EQ(module.E_host, QStringLiteral("smtp.example.org"));
    EXPECT_EQ(module.F_port, 2121);
}

TEST(Startup, BackupSettingsWithAnUnreadableDateStayAsStored)
{
    TempProgramFolder folder;
    IniFile ini(ConfigIniPath());
    // Without a readable B_cfgdate there is no time of day to build a new date from, so even a
    // date long past is kept.
    ini.writeString(QStringLiteral("Bak_Cfg"), QStringLiteral("B_cfgdate"), QStringLiteral("not a date"));
    ini.writeString(QStringLiteral("Bak_Cfg"), QStringLiteral("B_nextdate1"), QStringLiteral("2020-01-01 08:00:00"));
    TClt_DM1 module;
    EXPECT_EQ(module.B_nextdate1, QStringLiteral("2020-01-01 08:00:00"));
    EXPECT_TRUE(module.BakTimeOfDay.isEmpty());
}

TEST(Startup, HelpFilePrefersTheChmAndSaysWhenNoneExists)
{
    TempProgramFolder folder;
    QStringList opened;
    // Takes the place of the system's opener and notes the target, so no program is started.
    SetShellOpener([&](const QString &target) {
        opened << target;
        return true;
    });
    DialogScript script;
    OpenHelpFile();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("使用说明文件不存在！")});

    for (const char *name : {"使用说明.CHM", "使用说明.doc"}) {
        QFile file(QDir(AppPath).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    OpenHelpFile();
    // The opener refers to a local list and has to be taken out before the test ends.
    SetShellOpener({});
    // One entry in total: the first call opened nothing, and the second chose a single file
    // although both exist.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith(QStringLiteral("使用说明.CHM")));
}

namespace {
// Counts how often the form was run; the test sets it to 0 before its first call.
int companyFormShown = 0;

// Takes the place of the real form in the registry. It has the button whose caption the prompt
// changes, and checks on exec() what the caller has set up.
class CompanyFormStandIn : public QDialog
{
public:
    CompanyFormStandIn()
    {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("BitBtn1"));
    }
    // Returns at once instead of waiting for input, as if the user had put the question off.
    int exec() override
    {
        ++companyFormShown;
        EXPECT_EQ(windowTitle(), QStringLiteral("请填写您的公司或个人信息"));
        EXPECT_EQ(findChild<QPushButton *>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("下次再说(&C)"));
        EXPECT_EQ(property("Mode").toInt(), 0);
        return QDialog::Rejected;
    }
};
} // namespace

TEST(Startup, CompanyPromptOnlyForAnAdministratorWhileTheShippedNameStands)
{
    TempProgramFolder folder;
    TClt_DM1 module;
    // The global pointer refers to a local module, so it is set back to null before the module
    // goes out of scope.
    Clt_DM1 = &module;
    RegisterFormFactory(QStringLiteral("TFrm_Clt_UserInfo"), [](QWidget *) { return new CompanyFormStandIn; });

    companyFormShown = 0;
    folder.setOperator(QStringLiteral("张三"), false);
    AskCompanyInfoAtStartup();
    // The shipped name still stands here, so it is the operator's missing administrator right that
    // holds the form back.
    EXPECT_EQ(companyFormShown, 0);

    folder.setOperator(QStringLiteral("管理员"), true);
    AskCompanyInfoAtStartup();
    EXPECT_EQ(companyFormShown, 1);

    {
        // The block closes the connection before the prompt reads the table.
        db::Connection connection(DataConnDefName);
        connection.exec(QStringLiteral("update xt_userinfo set username='示例有限公司'"));
    }
    AskCompanyInfoAtStartup();
    EXPECT_EQ(companyFormShown, 1);

    {
        db::Connection connection(DataConnDefName);
        connection.exec(QStringLiteral("delete from xt_userinfo"));
    }
    AskCompanyInfoAtStartup();
    EXPECT_EQ(companyFormShown, 1) << "an empty company table never shows the form";
    Clt_DM1 = nullptr;
}

TEST(Startup, MovingTheNextBackupOnKeepsTheOtherLinesOfConfigIniByteForByte)
{
    TempProgramFolder folder;
    // GBK text written by an older program: a backup folder, a mail user and password bytes.
    const QByteArray head = "[Bak_Cfg]\r\nB_path=D:\\" + QByteArray::fromHex("d7d4b6afb1b8b7ddcafdbedd")
                            + "\r\nB_cfgdate=2020-01-01 22:30:00\r\nB_nextdate1=";
    const QByteArray tail = "\r\n[Email_Cfg]\r\nE_username=" + QByteArray::fromHex("d5c5c8fd")
                            + "\r\nE_password=\xb0\xa1\x80\xff\r\n";
    QFile ini(ConfigIniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(head + "2020-01-02 22:30:00" + tail);
    ini.close();

    TClt_DM1 module;
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray after = ini.readAll();
    // No B_intervaldays is stored, so the default of 1 applies: tomorrow, at the time of day given
    // in B_cfgdate.
    const QByteArray next = (Today().addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 22:30:00")).toUtf8();
    EXPECT_EQ(after, head + next + tail);
}

TEST(Startup, ConfigIniOverTheSizeCapEndsStartUpWithItsName)
{
    TempProgramFolder folder;
    QFile ini(ConfigIniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Other]\nMoreSoft=1\n");
    // One byte over the cap is refused, and exactly the cap is accepted further down, so the limit
    // itself still counts as allowed.
    ASSERT_TRUE(ini.resize(IniFile::MaxFileSize + 1));
    ini.close();
    DialogScript script;
    EXPECT_FALSE(CheckConfigFile());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("配置文件过大，无法读取！\n") + ConfigIniPath()});
    ASSERT_TRUE(ini.resize(IniFile::MaxFileSize));
    EXPECT_TRUE(CheckConfigFile());
    // Still the one message from before: the accepted file added none.
    EXPECT_EQ(script.texts().size(), 1);
}
