#include "admin/BackupEngine.h"
#include "admin/BackupFiles.h"
#include "admin/RestoreBackup.h"
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "core/start/ZEB131Clt.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/sys/Clock.h"
#include "platform/ui/DialogScript.h"
#include "tests/admin/BackupTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// A backup by hand of the data as they are, as an archive in folder.
QString BackUpInto(const QString &folder)
{
    const QString archive = QDir(folder).filePath(QStringLiteral("备份.zip"));
    EXPECT_EQ(RunBackup(ManualBackupKind, Now(), archive), QStringLiteral("备份成功！"));
    return archive;
}

// The step of putting a data file in place after which the restoring process is killed.
int KilledAfterStep = 0;

} // namespace

TEST_F(BackupTest, RestoreBringsBackTheOlderDataAndTemplates)
{
    addSlips(3);
    writeFile(appFile(QStringLiteral("Print/ss_payment_y1.fr3")), "<TfrxReport Version=\"old\"/>");
    QTemporaryDir target;
    const QString archive = QDir(target.path()).filePath(QStringLiteral("备份.ZIP"));
    ASSERT_EQ(RunBackup(ManualBackupKind, Now(), archive), QStringLiteral("备份成功！"));

    addSlips(2);
    writeFile(appFile(QStringLiteral("Print/ss_payment_y1.fr3")), "<TfrxReport Version=\"new\"/>");
    ASSERT_EQ(liveCount(QStringLiteral("ss_sale")), 5);

    const OpenedBackup opened = OpenBackupFile(archive);
    ASSERT_EQ(opened.error, QString());
    ASSERT_EQ(opened.entries.size(), 2);
    EXPECT_EQ(opened.entries[0].description, QStringLiteral("数据文件"));
    EXPECT_EQ(opened.entries[0].kindFlag, QStringLiteral("0"));
    EXPECT_EQ(opened.entries[1].fileName, QStringLiteral("Print/ss_payment_y1.fr3"));
    EXPECT_EQ(opened.entries[1].description, QStringLiteral("打印样式"));
    EXPECT_EQ(opened.entries[1].kindFlag, QStringLiteral("1"));

    ASSERT_EQ(RestoreBackupFiles(opened.entries), QString());
    EXPECT_EQ(ReadAll(appFile(QStringLiteral("Print/ss_payment_y1.fr3"))), QByteArray("<TfrxReport Version=\"old\"/>"));
    EXPECT_EQ(fileCount(RestoreSafetyCopyPath(AppPath), QStringLiteral("ss_sale")), 5);

    // What the next start sees: fresh connections on the file.
    db::ClearConnections();
    db::DefineConnection(DataConnDefName, {DataFilePath(AppPath), DatabasePassword(), false});
    EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 3);
    EXPECT_EQ(db::CheckDatabaseFile(DataFilePath(AppPath), DatabasePassword()), QString());
}

TEST_F(BackupTest, HostileOrDamagedBackupsAreRefusedAndTheDataStays)
{
    addSlips(4);
    QTemporaryDir files;
    const QDir dir(files.path());

    // A data copy of the right kind, and one damaged in the middle.
    const QString good = dir.filePath(QStringLiteral("good.bak"));
    ASSERT_EQ(db::CopyDatabaseFile(DataFilePath(AppPath), good, DatabasePassword()), QString());
    QByteArray damaged = ReadAll(good);
    for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 8192 && i < damaged.size(); ++i)
        damaged[i] = char(damaged[i] ^ 0x5a);
    QByteArray otherVersion;
    {
        const QString path = dir.filePath(QStringLiteral("other.bak"));
        ASSERT_EQ(db::CopyDatabaseFile(DataFilePath(AppPath), path, DatabasePassword()), QString());
        db::DefineConnection(QStringLiteral("other"), {path, DatabasePassword(), false});
        db::Connection(QStringLiteral("other")).exec(QStringLiteral("update xt_accountset set cfgvalues='4' where cfgkey='dbver'"));
        db::ClearConnections();
        db::DefineConnection(DataConnDefName, {DataFilePath(AppPath), DatabasePassword(), false});
        otherVersion = ReadAll(path);
    }

    const struct {
        const char *what;
        QString file;
        QList<QPair<QString, QByteArray>> entries;  // a zip when not empty, else the bytes of file
        QByteArray bytes;
        QString expectedStart;
    } cases[] = {
        {"entry climbing out", QStringLiteral("climb.zip"), {{QStringLiteral("../x.bak"), ReadAll(good)}}, {}, QStringLiteral("验证备份文件失败！详细信息：")},
        {"absolute entry", QStringLiteral("absolute.zip"), {{QStringLiteral("/tmp/x.fr3"), "x"}}, {}, QStringLiteral("验证备份文件失败！详细信息：")},
        {"damaged data in a zip", QStringLiteral("damaged.zip"), {{QStringLiteral("13.1_张三_手动备份_20240105173000_data.bak"), damaged}}, {}, QStringLiteral("验证备份文件失败！详细信息：")},
        {"data of another version", QStringLiteral("version.zip"), {{QStringLiteral("old_data.bak"), otherVersion}}, {}, QStringLiteral("验证备份文件失败！详细信息：")},
        {"damaged bare copy", QStringLiteral("damaged.BAK"), {}, damaged, QStringLiteral("验证备份文件失败！详细信息：")},
        {"not a zip", QStringLiteral("text.zip"), {}, "just some text, no archive", QStringLiteral("备份文件不是有效的zip压缩文件！")},
        {"other extension", QStringLiteral("backup.rar"), {}, "x", QStringLiteral("无效的备份文件！")},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.file);
        if (c.entries.isEmpty())
            writeFile(path, c.bytes);
        else
            WriteZipWithPython(path, c.entries);
        const OpenedBackup opened = OpenBackupFile(path);
        EXPECT_TRUE(opened.error.startsWith(c.expectedStart)) << c.what << ": " << opened.error.toStdString();
        EXPECT_TRUE(opened.entries.isEmpty()) << c.what;
        EXPECT_TRUE(FilesIn(BackupWorkFolder()).isEmpty()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(appFile(QStringLiteral("x.bak")))) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/x.fr3")));

    // Even handed to the restore directly, a damaged copy never reaches the live file.
    const QString planted = QDir(BackupWorkFolder()).filePath(QStringLiteral("planted.bak"));
    writeFile(planted, damaged);
    const QString refused = RestoreBackupFiles({{QStringLiteral("planted.bak"), QStringLiteral("数据文件"), QStringLiteral("0"), planted, QString()}});
    EXPECT_TRUE(refused.startsWith(QStringLiteral("恢复备份文件失败！详细信息："))) << refused.toStdString();
    EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 4);
    EXPECT_EQ(db::CheckDatabaseFile(DataFilePath(AppPath), DatabasePassword()), QString());

    // A bare copy in capitals is accepted: one data row.
    const QString capitals = dir.filePath(QStringLiteral("GOOD.BAK"));
    QFile::copy(good, capitals);
    const OpenedBackup bare = OpenBackupFile(capitals);
    ASSERT_EQ(bare.error, QString());
    ASSERT_EQ(bare.entries.size(), 1);
    EXPECT_EQ(bare.entries[0].fileName, QStringLiteral("GOOD.BAK"));
    EXPECT_EQ(bare.entries[0].description, QStringLiteral("数据文件"));
}

TEST_F(BackupTest, ARestorePutsInTheCheckedDataAndNothingElse)
{
    addSlips(3);
    QTemporaryDir target;
    const QString archive = BackUpInto(target.path());
    const QString live = DataFilePath(AppPath);

    const struct {
        const char *what;
        bool liveHeldOpen;
        bool changedAfterCheck;
    } cases[] = {
        // The live file becomes the safety copy and the checked file takes its place.
        {"nothing holds the live file", false, false},
        // A connection keeps the live file: the data goes in through the backup functions instead.
        {"a connection holds the live file", true, false},
        // Checked when opened, damaged before the restore: checked again and refused.
        {"the unpacked file changed after its check", false, true},
    };
    for (const auto &c : cases) {
        addSlips(5 - liveCount(QStringLiteral("ss_sale")));
        ASSERT_EQ(liveCount(QStringLiteral("ss_sale")), 5) << c.what;
        const OpenedBackup opened = OpenBackupFile(archive);
        ASSERT_EQ(opened.error, QString()) << c.what;
        ASSERT_EQ(opened.entries.size(), 1) << c.what;
        const QString unpacked = opened.entries.first().fullPath;
        if (c.changedAfterCheck) {
            QFile file(unpacked);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << c.what;
            file.seek(file.size() / 2);
            file.write(QByteArray(4096, '\x5a'));
        }
        std::optional<db::Connection> held;
        if (c.liveHeldOpen)
            held.emplace(DataConnDefName);

        const QString result = RestoreBackupFiles(opened.entries);
        if (c.changedAfterCheck) {
            EXPECT_TRUE(result.startsWith(QStringLiteral("恢复备份文件失败！详细信息："))) << c.what;
            EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 5) << c.what;
        } else {
            EXPECT_EQ(result, QString()) << c.what;
            EXPECT_EQ(QFileInfo::exists(unpacked), c.liveHeldOpen) << c.what;
            if (held) {
                EXPECT_EQ(held->scalar(QStringLiteral("select count(*) from ss_sale")).toInt(), 3) << c.what;
            }
            held.reset();
            EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 3) << c.what;
            EXPECT_EQ(fileCount(RestoreSafetyCopyPath(AppPath), QStringLiteral("ss_sale")), 5) << c.what;
        }
        EXPECT_EQ(db::CheckDatabaseFile(live, DatabasePassword()), QString()) << c.what;
        EXPECT_EQ(QFileInfo(live).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions()) << c.what;
    }
}

TEST_F(BackupTest, ARestoreKilledAtAnyStepLeavesTheOldDataOrTheNew)
{
    addSlips(3);
    QTemporaryDir target;
    const QString archive = BackUpInto(target.path());
    const QString live = DataFilePath(AppPath);
    const QString safety = RestoreSafetyCopyPath(AppPath);

    // What the next start does with the data files: its check, then the pool it opens.
    const auto nextStart = [&](const char *what) {
        DialogScript script;
        EXPECT_TRUE(CheckDataFiles()) << what;
        EXPECT_EQ(script.texts(), QStringList()) << what;
        module->BuildConnectionPool();
        EXPECT_EQ(db::CheckDatabaseFile(live, DatabasePassword()), QString()) << what;
    };

    // Steps 1 to 5 put the data file in place; after step 6, which there is not, the restore ends.
    for (int step = 1; step <= 6; ++step) {
        SCOPED_TRACE(step);
        addSlips(5 - liveCount(QStringLiteral("ss_sale")));
        const OpenedBackup opened = OpenBackupFile(archive);
        ASSERT_EQ(opened.error, QString());
        db::CloseIdleConnections();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KilledAfterStep = step;
            db::ReplacementStepHook = [](int done) {
                if (done == KilledAfterStep)
                    std::raise(SIGKILL);
            };
            _exit(RestoreBackupFiles(opened.entries).isEmpty() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (step <= 5) {
            EXPECT_TRUE(WIFSIGNALED(status));
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // The data file stands under its name, no log of another file beside it.
        EXPECT_TRUE(QFileInfo::exists(live));
        EXPECT_FALSE(QFileInfo::exists(live + QStringLiteral("-wal")));
        nextStart("after the kill");
        EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), step >= 5 ? 3 : 5);
    }

    // A restore stopped by an earlier build between taking the data file away and putting the
    // restored one in its place left the data in the safety copy alone: the start, or the set-up
    // that makes missing data files, puts it back rather than starting without data or from none.
    const std::pair<const char *, std::function<void()>> putBackBy[] = {
        {"the start", [&] { nextStart("the start"); }},
        {"the set-up", [&] {
             EXPECT_EQ(CreateMissingDataFiles(AppPath), QString());
             module->BuildConnectionPool();
         }},
    };
    for (const auto &[what, putBack] : putBackBy) {
        SCOPED_TRACE(what);
        addSlips(5 - liveCount(QStringLiteral("ss_sale")));
        db::CloseIdleConnections();
        QFile::remove(safety);
        ASSERT_TRUE(QFile::rename(live, safety));
        putBack();
        EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 5);
        EXPECT_FALSE(QFileInfo::exists(safety));
    }
}
