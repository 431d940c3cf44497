/*
 * Drives the restore window through its real buttons and checks what reaches the screen, the disk
 * and the database. Each test adds slips, writes an archive, then changes the live state, so that
 * the slip count afterwards tells restored data from current data. A DialogScript supplies the
 * answers to the dialogs and records their texts; an answer has to be queued before the click that
 * needs it. Work started by a click may finish later, so the tests wait for the window to become
 * idle or to close before they look at results. The fixture replaces the program starter, so a
 * restart shows up as an entry in a list.
 */
#include "admin/BackupEngine.h"
#include "admin/BackupFiles.h"
#include "admin/Clt_RestoreFile.h"
#include "core/datamodule/Clt_DM2.h"
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/sys/Clock.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Shell.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "tests/admin/BackupTestSupport.h"
#include "tests/support/WaitTimes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

// A file that can't be opened gives the same empty result as an empty file, so comparisons against
// non-empty content also fail when the file is missing.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both conditions count: no worker may be running, and the window must be enabled again to take
// the next click.
bool Idle(const QWidget &window)
{
    return RunningWorkerCount() == 0 && window.isEnabled();
}

// Flattens each top-level row to "name|kind|x", with a space in place of the x unless the box is
// fully checked, so one comparison covers order, texts and ticks.
QStringList Rows(const QTreeWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        rows << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|')
                    + (item->checkState(0) == Qt::Checked ? QLatin1Char('x') : QLatin1Char(' '));
    }
    return rows;
}

class RestoreWindowTest : public BackupTest
{
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        SetProgramStarter([this](const QString &program, const QStringList &arguments) {
            // The separator is added even when there are no arguments, so a plain restart is
            // recorded as the program path followed by one space. The expectations append that
            // space for this reason.
            started << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
            return true;
        });
    }
    void TearDown() override
    {
        // The starter captures this fixture, so it is dropped before the fixture is destroyed.
        SetProgramStarter({});
        // The restart ended the application's event loops, and until the application's own loop
        // runs again every modal window of a later test in this process would return at once.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // The quit is queued before the loop is entered; exec therefore runs just long enough to
        // process it and returns.
        QCoreApplication::exec();
        BackupTest::TearDown();
    }

    // A manual backup of the current state with the templates.
    QString makeArchive()
    {
        // The fixed time makes the archive's name predictable: 5 January 2024, 17:30 gives
        // 20240105173000, which the expected row of the data file repeats. The clock is pinned for
        // this helper's scope alone.
        FixedClock clock(QDateTime(QDate(2024, 1, 5), QTime(17, 30)));
        const QString archive = QDir(target.path()).filePath(QStringLiteral("13.1_张三_手动备份_20240105173000.zip"));
        EXPECT_EQ(RunBackup(ManualBackupKind, Now(), archive), QStringLiteral("备份成功！"));
        return archive;
    }

    // Chooses path through the open dialog and waits for the list.
    void choose(TFrm_Clt_RestoreFile &dialog, DialogScript &script, const QString &path)
    {
        // Queued ahead of the click, because the open dialog asks for its answer while click() is
        // still running.
        script.answerFile(path);
        dialog.SpBtAdd->click();
        QTRY_VERIFY_WITH_TIMEOUT(Idle(dialog), kSettleMs);
    }

    QTemporaryDir target;
    QStringList started;
};

} // namespace

// Two slips go into the archive and three are added after it, so five are live before the restore
// and two must remain after it. The template's "old" and "new" texts show the same for the print
// files.
TEST_F(RestoreWindowTest, RestoreOfATickedArchiveBringsBackTheOlderStateAndRestarts)
{
    addSlips(2);
    writeFile(appFile(QStringLiteral("Print/ss_payment_y1.fr3")), "<TfrxReport Version=\"old\"/>");
    const QString archive = makeArchive();
    addSlips(3);
    writeFile(appFile(QStringLiteral("Print/ss_payment_y1.fr3")), "<TfrxReport Version=\"new\"/>");

    TFrm_Clt_RestoreFile dialog;
    dialog.show();
    DialogScript script;
    choose(dialog, script, archive);
    EXPECT_EQ(Rows(dialog.ListView1), (QStringList{QStringLiteral("13.1_张三_手动备份_20240105173000_data.bak|数据文件|x"),
                                                   QStringLiteral("Print/ss_payment_y1.fr3|打印样式|x")}));
    // The script also records the title of the open dialog. That title being the sole entry means
    // no message followed it.
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("选择备份文件")}) << "no notice after a sound archive";

    script.answerOk();
    dialog.BitBtn4->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kSettleMs);
    EXPECT_TRUE(script.texts().contains(QStringLiteral("只能用于同一个版本的数据恢复，不同版本的数据不能恢复\n\n★★特别提醒：该功能不可用于数据升级★★\n\n"
                                                        "数据更新将会覆盖现有所有数据，确定继续吗？")));
    EXPECT_EQ(script.lastText(), QStringLiteral("恢复成功！系统将重启！"));
    EXPECT_EQ(started, QStringList{QCoreApplication::applicationFilePath() + QLatin1Char(' ')});
    // The default of 0 makes a missing key fail the check too.
    EXPECT_EQ(IniFile(ConfigIniPath()).readInteger(QStringLiteral("Other"), QStringLiteral("MoreSoft"), 0), 1);
    EXPECT_TRUE(QDir(BackupWorkFolder()).isEmpty());
    EXPECT_EQ(ReadAll(appFile(QStringLiteral("Print/ss_payment_y1.fr3"))), QByteArray("<TfrxReport Version=\"old\"/>"));

    // The restarted program's connections see the older data.
    db::ClearConnections();
    db::DefineConnection(DataConnDefName, {DataFilePath(AppPath), DatabasePassword(), false});
    EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 2);
}

// A template that cannot be put back once the restored data are in: the notice names it, and the
// program starts anew on the restored data as after a success.
TEST_F(RestoreWindowTest, ATemplateThatFailsAfterTheDataIsNamedAndTheProgramRestarts)
{
    addSlips(2);
    writeFile(appFile(QStringLiteral("Print/ss_payment_y1.fr3")), "<TfrxReport Version=\"old\"/>");
    const QString archive = makeArchive();
    addSlips(3);
    // A folder where the template goes: no file can take its place.
    QFile::remove(appFile(QStringLiteral("Print/ss_payment_y1.fr3")));
    ASSERT_TRUE(QDir().mkpath(appFile(QStringLiteral("Print/ss_payment_y1.fr3"))));

    TFrm_Clt_RestoreFile dialog;
    dialog.show();
    DialogScript script;
    choose(dialog, script, archive);
    ASSERT_EQ(dialog.ListView1->topLevelItemCount(), 2);
    script.answerOk();
    dialog.BitBtn4->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kSettleMs);
    const QString notice = script.lastText();
    // Just the start and end are compared; the reason between them is left open, and the whole
    // notice is printed on failure.
    EXPECT_TRUE(notice.startsWith(QStringLiteral("数据文件已恢复，打印样式恢复失败！详细信息：Print/ss_payment_y1.fr3："))
                && notice.endsWith(QStringLiteral("\n系统将重启！")))
        << notice.toStdString();
    EXPECT_EQ(started, QStringList{QCoreApplication::applicationFilePath() + QLatin1Char(' ')});
    EXPECT_EQ(IniFile(ConfigIniPath()).readInteger(QStringLiteral("Other"), QStringLiteral("MoreSoft"), 0), 1);

    db::ClearConnections();
    db::DefineConnection(DataConnDefName, {DataFilePath(AppPath), DatabasePassword(), false});
    // Two rather than five: the data were replaced even though the template failed.
    EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 2);
}

// One window goes through every step in turn, so each step relies on what the one before left
// behind. The archive holds two slips and the old template, while the live state has three slips
// and the new one.
TEST_F(RestoreWindowTest, TicksAndNoticesGuideTheOperatorAndFailuresRestartNothing)
{
    addSlips(2);
    writeFile(appFile(QStringLiteral("Print/ss_payment_y1.fr3")), "<TfrxReport Version=\"old\"/>");
    const QString archive = makeArchive();
    writeFile(appFile(QStringLiteral("Print/ss_payment_y1.fr3")), "<TfrxReport Version=\"new\"/>");
    addSlips(1);

    TFrm_Clt_RestoreFile dialog;
    dialog.show();
    DialogScript script;
    dialog.BitBtn4->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("请先选择备份文件！"));

    const QString notZip = QDir(target.path()).filePath(QStringLiteral("fake.zip"));
    writeFile(notZip, "no archive");
    choose(dialog, script, notZip);
    EXPECT_EQ(script.lastText(), QStringLiteral("备份文件不是有效的zip压缩文件！"));
    EXPECT_EQ(dialog.ListView1->topLevelItemCount(), 0);

    choose(dialog, script, archive);
    ASSERT_EQ(dialog.ListView1->topLevelItemCount(), 2);
    // An argument of 0 clears every tick and -1 sets them all, as the notice and the rows below
    // confirm.
    dialog.TickAll(0);
    dialog.BitBtn4->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("请勾选您需要恢复的备份文件！"));
    dialog.TickAll(-1);
    EXPECT_EQ(Rows(dialog.ListView1), (QStringList{QStringLiteral("13.1_张三_手动备份_20240105173000_data.bak|数据文件|x"),
                                                   QStringLiteral("Print/ss_payment_y1.fr3|打印样式|x")}));

    // Cancel at the warning: nothing happens.
    script.answerCancel();
    dialog.BitBtn4->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(started.isEmpty());

    // The unpacked data file damaged meanwhile: the failure is shown, the data stays, no restart.
    const QString unpacked = QDir(BackupWorkFolder()).filePath(QStringLiteral("13.1_张三_手动备份_20240105173000_data.bak"));
    QByteArray bytes = ReadAll(unpacked);
    // The first 4096 bytes stay as they were. XOR with a nonzero value changes each byte after
    // them, so the damage can't leave any of those bytes equal by chance.
    for (qsizetype i = 4096; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ 0x33);
    writeFile(unpacked, bytes);
    // Set to 1 beforehand so that the 0 read after the failure must have been written by the
    // restore attempt. The default of -1 in that later read keeps a missing key from passing as 0.
    IniFile(ConfigIniPath()).writeInteger(QStringLiteral("Other"), QStringLiteral("MoreSoft"), 1);
    script.answerOk();
    dialog.BitBtn4->click();
    // Waits for the failure text as well as for idleness, because the last text recorded before it
    // is the warning that was just confirmed.
    QTRY_VERIFY_WITH_TIMEOUT(Idle(dialog) && script.lastText().startsWith(QStringLiteral("恢复备份文件失败！详细信息：")), kSettleMs);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 3);
    EXPECT_EQ(IniFile(ConfigIniPath()).readInteger(QStringLiteral("Other"), QStringLiteral("MoreSoft"), -1), 0);

    // Only the template, ticked alone.
    dialog.TickAll(0);
    // Row 1 is the template, as the row list above shows. The data row stays unticked, and its
    // unpacked file is still the damaged one.
    dialog.ListView1->topLevelItem(1)->setCheckState(0, Qt::Checked);
    script.answerOk();
    dialog.BitBtn4->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kSettleMs);
    EXPECT_EQ(script.lastText(), QStringLiteral("恢复成功！系统将重启！"));
    // The list covers the whole test, so one entry also confirms that the cancelled and failed
    // attempts added none.
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(ReadAll(appFile(QStringLiteral("Print/ss_payment_y1.fr3"))), QByteArray("<TfrxReport Version=\"old\"/>"));
    // Still three, though the archive holds two: unticked data are left alone.
    EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 3);
}

// A backup of the version before is listed once brought up to this version and then restored; one
// of a later version is refused as it is opened, with nothing listed and nothing replaced.
TEST_F(RestoreWindowTest, ABackupOfTheVersionBeforeRestoresAndOneOfALaterVersionIsRefusedAtOpening)
{
    addSlips(2);
    const QString older = QDir(target.path()).filePath(QStringLiteral("older.zip"));
    const QString later = QDir(target.path()).filePath(QStringLiteral("later.zip"));
    // Both archives are written while two slips exist; the three added afterwards bring the live
    // count to five.
    WriteArchiveOfVersion(older, DbVersion - 1);
    WriteArchiveOfVersion(later, DbVersion + 1);
    addSlips(3);

    TFrm_Clt_RestoreFile dialog;
    dialog.show();
    DialogScript script;
    // The refused archive comes first, so the older one also proves that the same window can go on
    // after a refusal.
    choose(dialog, script, later);
    EXPECT_EQ(script.lastText(), QStringLiteral("验证备份文件失败！详细信息：“13.1_张三_手动备份_20240105173000_data.bak”的数据版本为 %1，"
                                                "高于本程序的数据版本 %2，请使用新版本的程序恢复！")
                                     .arg(DbVersion + 1)
                                     .arg(DbVersion));
    EXPECT_EQ(dialog.ListView1->topLevelItemCount(), 0);
    EXPECT_TRUE(QDir(BackupWorkFolder()).isEmpty());

    choose(dialog, script, older);
    EXPECT_EQ(Rows(dialog.ListView1), QStringList{QStringLiteral("13.1_张三_手动备份_20240105173000_data.bak|数据文件|x")});
    // The last text is still the open dialog's title, so no message came after it.
    EXPECT_EQ(script.lastText(), QStringLiteral("选择备份文件")) << "no notice after a backup that was brought up";
    EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 5) << "nothing is replaced before the restore";

    script.answerOk();
    dialog.BitBtn4->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kSettleMs);
    EXPECT_EQ(script.lastText(), QStringLiteral("恢复成功！系统将重启！"));
    EXPECT_EQ(started.size(), 1);

    db::ClearConnections();
    db::DefineConnection(DataConnDefName, {DataFilePath(AppPath), DatabasePassword(), false});
    EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 2);
    // The archive was written one version lower, so finding the current version here shows that
    // the data put in place were the upgraded ones.
    EXPECT_EQ(StoredDataVersion(DataFilePath(AppPath)), QString::number(DbVersion));
}
