/*
 * Makes backups through BackupOnExit, ManualBackup and RunBackup in a temporary program folder and
 * checks what they leave behind: the zip, its row in xt_baklog, the date in the settings file and
 * an empty work folder. Refused or failed backups are held to the opposite, with no row and
 * existing files unchanged. ManualBackup finishes on a worker, so its test waits for the worker
 * count to reach zero; the other two are done when they return. Archive names made by the exit
 * backup carry the clock's time, so tests that look for such a name fix the clock.
 */
#include "admin/BackupEngine.h"
#include "admin/BackupFiles.h"
#include "admin/RestoreBackup.h"
#include "core/datamodule/Clt_DM2.h"
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/sys/Clock.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "platform/zip/ZipFolder.h"
#include "tests/admin/BackupTestSupport.h"
#include "tests/support/WaitTimes.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <atomic>
#include <thread>

namespace {

// Appears as 20240105173000 in archive names and as 2024-01-05 17:30:00 in the log row and the
// settings.
const QDateTime Moment(QDate(2024, 1, 5), QTime(17, 30, 0));

// Counts hidden files and subfolders as leftovers too. A folder that does not exist gives an empty
// list as well, so an empty result alone does not prove the folder is there.
QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

TEST_F(BackupTest, ExitBackupArchivesTheDataAndTemplatesUnderItsNameAndLogsIt)
{
    FixedClock clock(Moment);
    addSlips(3);
    writeFile(appFile(QStringLiteral("Print/ss_payment_y1.fr3")), "<TfrxReport/>");
    writeFile(appFile(QStringLiteral("Print/子目录/付款单.fr3")), "<TfrxReport Name=\"x\"/>");

    BackupOnExit();

    const QString archive = appFile(QStringLiteral("自动备份数据/13.1_张三_退出备份_20240105173000.zip"));
    ASSERT_TRUE(QFileInfo::exists(archive));
    EXPECT_EQ(QFileInfo(archive).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // Names beyond ASCII carry the UTF-8 flag; plain ASCII names read the same in any encoding.
    EXPECT_EQ(ZipEntriesSeenByPython(archive),
              (QStringList{QStringLiteral("13.1_张三_退出备份_20240105173000_data.bak|1|1"),
                           QStringLiteral("Print/ss_payment_y1.fr3|0|1"), QStringLiteral("Print/子目录/付款单.fr3|1|1")}));

    QTemporaryDir unpacked;
    // Unpacked with the program's own reader this time, after Python's listing; the copy inside
    // must open as a database and hold the three slips added above.
    const archive::UnzipResult result = archive::UnzipToFolder(archive, unpacked.path());
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(fileCount(QDir(unpacked.path()).filePath(QStringLiteral("13.1_张三_退出备份_20240105173000_data.bak")),
                        QStringLiteral("ss_sale")),
              3);

    db::Connection connection(DataConnDefName);
    db::Statement row = connection.prepare(QStringLiteral("select accountname,bakdate,bakfile,operator from xt_baklog"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("退出备份"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("2024-01-05 17:30:00"));
    EXPECT_EQ(row.value(2).toString(), archive);
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("张三"));
    EXPECT_FALSE(row.next());

    EXPECT_EQ(IniFile(ConfigIniPath()).readString(QStringLiteral("Bak_Cfg"), QStringLiteral("B_lastdate0")),
              QStringLiteral("2024-01-05 17:30:00"));
    EXPECT_TRUE(QFileInfo(BackupWorkFolder()).isDir());
    EXPECT_TRUE(FilesIn(BackupWorkFolder()).isEmpty());
}

TEST_F(BackupTest, SettingsDecideFolderTemplatesAndWhetherTheExitBacksUpAtAll)
{
    FixedClock clock(Moment);
    writeFile(appFile(QStringLiteral("Print/ss_payment_y1.fr3")), "<TfrxReport/>");
    QTemporaryDir chosen;
    folder.setOperator(QStringLiteral("王/五"), true);

    // Templates left out, archive in the configured folder, the operator's "/" kept out of the name.
    module->B_print0 = 0;
    module->B_path = chosen.path() + QLatin1Char('/');
    BackupOnExit();
    const QString archive = QDir(chosen.path()).filePath(QStringLiteral("13.1_王_五_退出备份_20240105173000.zip"));
    EXPECT_EQ(ZipEntriesSeenByPython(archive), QStringList{QStringLiteral("13.1_王_五_退出备份_20240105173000_data.bak|1|1")});

    // A configured folder that is gone: the default folder takes the archive.
    clock.set(Moment.addSecs(60));
    module->B_path = chosen.path() + QStringLiteral("/gone/");
    BackupOnExit();
    EXPECT_TRUE(QFileInfo::exists(appFile(QStringLiteral("自动备份数据/13.1_王_五_退出备份_20240105173100.zip"))));

    // Switched off: no archive, no row, no date.
    clock.set(Moment.addSecs(120));
    module->B_flag0 = 0;
    // The first two exits wrote the settings file; it is removed so that its absence afterwards
    // shows the third one stored no date.
    QFile::remove(ConfigIniPath());
    BackupOnExit();
    EXPECT_EQ(liveCount(QStringLiteral("xt_baklog")), 2);
    EXPECT_FALSE(QFileInfo::exists(ConfigIniPath()));
}

// One thread commits slips while this one backs up. The counts must be taken in this order, since
// before <= copied <= after holds only if the copy is made between the two.
TEST_F(BackupTest, BackupWhileSlipsAreSavedHoldsAndRestoresEveryCommittedSlip)
{
    addSlips(20);
    std::atomic<bool> stop{false};
    std::atomic<int> writerFailures{0};
    std::thread writer([&] {
        // An exception leaving a thread's function would end the whole test program, so it is
        // counted and checked after the join.
        try {
            while (!stop)
                addSlips(1);
        } catch (...) {
            ++writerFailures;
        }
    });
    const int before = liveCount(QStringLiteral("ss_sale"));
    QTemporaryDir target;
    const QString archive = QDir(target.path()).filePath(QStringLiteral("手动.zip"));
    const QString result = RunBackup(ManualBackupKind, Now(), archive);
    const int after = liveCount(QStringLiteral("ss_sale"));
    stop = true;
    // Joined before the first ASSERT: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the program. With the writer finished, final is an exact
    // count.
    writer.join();
    const int final = liveCount(QStringLiteral("ss_sale"));
    ASSERT_EQ(result, QStringLiteral("备份成功！"));
    EXPECT_EQ(writerFailures, 0);

    const OpenedBackup opened = OpenBackupFile(archive);
    ASSERT_TRUE(opened.error.isEmpty()) << opened.error.toStdString();
    ASSERT_EQ(opened.entries.size(), 1);
    const QString copy = opened.entries.first().fullPath;
    // If 25 slips were copied, the query further down must also find 25 keys up to 25; a gap at 13
    // with key 26 present would give 24.
    const int copied = fileCount(copy, QStringLiteral("ss_sale"));
    EXPECT_GE(copied, before);
    EXPECT_LE(copied, after);
    // Every slip committed up to the moment copied, none half: the keys are exactly 1..copied.
    EXPECT_EQ(fileCount(copy, QStringLiteral("ss_sale where saleid<=") + QString::number(copied)), copied);

    // The restore goes over the live file, which has moved on since the backup: the count falls
    // back to copied, and the slips added later survive in the safety copy, which must hold final
    // rows.
    ASSERT_EQ(RestoreBackupFiles(opened.entries).notice, QString());
    EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), copied);
    EXPECT_EQ(fileCount(RestoreSafetyCopyPath(AppPath), QStringLiteral("ss_sale")), final);
}

TEST_F(BackupTest, AFailedArchiveIsAFailedBackupWithoutLogRowOrLeftovers)
{
    QTemporaryDir target;
    // The parent folder "missing" does not exist, and the run may not create it: target has to
    // stay empty.
    const QString archive = QDir(target.path()).filePath(QStringLiteral("missing/备份.zip"));
    EXPECT_EQ(RunBackup(ManualBackupKind, Now(), archive), QStringLiteral("备份失败！"));
    EXPECT_EQ(liveCount(QStringLiteral("xt_baklog")), 0);
    EXPECT_TRUE(FilesIn(BackupWorkFolder()).isEmpty());
    EXPECT_TRUE(FilesIn(target.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ConfigIniPath()));
}

TEST_F(BackupTest, ManualBackupReplacesAnExistingTargetOnlyAfterTheQuestion)
{
    QTemporaryDir target;
    const QString archive = QDir(target.path()).filePath(QStringLiteral("已有.zip"));
    writeFile(archive, "old archive");
    {
        // Answers are queued before ManualBackup asks: the file first, then the question about
        // replacing. The block ends this script before the second one is made.
        DialogScript script;
        script.answerFile(archive);
        script.answerNo();
        ManualBackup();
        EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("备份文件"), QStringLiteral("备份文件已存在，是否替换？")}));
    }
    EXPECT_EQ(RunningWorkerCount(), 0);
    QFile old(archive);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old archive"));
    old.close();

    DialogScript script;
    script.answerFile(archive);
    script.answerYes();
    script.answerOk();
    ManualBackup();
    QTRY_COMPARE_WITH_TIMEOUT(RunningWorkerCount(), 0, kSettleMs);
    EXPECT_EQ(script.lastText(), QStringLiteral("备份成功！"));
    EXPECT_EQ(ZipEntriesSeenByPython(archive).size(), 1);
    // The text after the table name becomes the query's where clause. One row means the declined
    // attempt was not logged.
    EXPECT_EQ(liveCount(QStringLiteral("xt_baklog where accountname='手动备份'")), 1);
}

TEST_F(BackupTest, ABackupNeverLandsOnTheProgramsOwnFilesOrInItsWorkFolders)
{
    addSlips(2);
    writeFile(ConfigIniPath(), "[Bak_Cfg]\r\nB_flag0=1\r\n");
    const QString dataFile = DataFilePath(AppPath);
    const QString workArchive = QDir(BackupWorkFolder()).filePath(QStringLiteral("备份.zip"));
    QTemporaryDir elsewhere;
    const QString linkToWork = QDir(elsewhere.path()).filePath(QStringLiteral("工作"));
    ASSERT_TRUE(QDir().mkpath(BackupWorkFolder()));
    // The link gives the work folder a second path, so a check that compares paths as text alone
    // would let this target through.
    ASSERT_TRUE(QFile::link(BackupWorkFolder(), linkToWork));
    const QString inUse = QStringLiteral("文件“%1”正在被本程序使用，不能选择！").arg(dataFile);
    const struct {
        const char *what;
        QString target;
        QString refusal;
    } cases[] = {
        // The data file is held open by the database: the file dialog itself refuses it.
        {"data file", dataFile, inUse},
        {"settings file", ConfigIniPath(), BackupTargetRefusedText},
        {"work folder", workArchive, BackupTargetRefusedText},
        {"work folder through a link", QDir(linkToWork).filePath(QStringLiteral("备份.zip")), BackupTargetRefusedText},
        {"temporary folder", appFile(QStringLiteral("Tmp/备份.zip")), BackupTargetRefusedText},
    };
    // Yes and OK are queued in case the replace question comes, but the expected list holds only
    // the file dialog and the refusal: the target is turned down before that question and before a
    // worker starts.
    for (const auto &c : cases) {
        DialogScript script;
        script.answerFile(c.target);
        script.answerYes();
        script.answerOk();
        ManualBackup();
        EXPECT_EQ(RunningWorkerCount(), 0) << c.what;
        EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("备份文件"), c.refusal})) << c.what;
    }
    // The run itself refuses such a target as well, whoever asks for it: a failure, never a success
    // without an archive.
    for (const QString &target : {dataFile, dataFile + QStringLiteral("-wal"), workArchive})
        EXPECT_EQ(RunBackup(ManualBackupKind, Now(), target), QStringLiteral("备份失败！")) << target.toStdString();

    // After all eight refusals nothing may have changed: no log row, both slips present, the data
    // file intact, the work folder empty and the settings file byte for byte as written.
    EXPECT_EQ(liveCount(QStringLiteral("xt_baklog")), 0);
    EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 2);
    db::Connection connection(DataConnDefName);
    EXPECT_EQ(connection.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_TRUE(FilesIn(BackupWorkFolder()).isEmpty());
    QFile config(ConfigIniPath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(config.readAll(), QByteArray("[Bak_Cfg]\r\nB_flag0=1\r\n"));
}

TEST_F(BackupTest, AnExitBackupFolderInsideTheWorkFolderIsPassedOverForTheDefaultOne)
{
    FixedClock clock(Moment);
    module->B_print0 = 0;
    module->B_path = BackupWorkFolder() + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(BackupWorkFolder()));
    BackupOnExit();
    const QString archive = appFile(QStringLiteral("自动备份数据/13.1_张三_退出备份_20240105173000.zip"));
    EXPECT_EQ(ZipEntriesSeenByPython(archive).size(), 1);
    EXPECT_TRUE(FilesIn(BackupWorkFolder()).isEmpty());
    db::Connection connection(DataConnDefName);
    // The row must name the folder really used, not the configured one.
    EXPECT_EQ(connection.scalar(QStringLiteral("select bakfile from xt_baklog")).toString(), archive);
}
