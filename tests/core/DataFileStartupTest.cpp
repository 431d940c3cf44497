/*
 * Puts data files into states that start-up must cope with (empty, write-protected, of an older
 * journal mode) and checks what is reported and what is left on disk. A test changes the files
 * first and then creates TClt_DM1, which defines the connections CheckDatabaseEngine() uses. Cases
 * that depend on file modes run in a child without privileges, because root may write regardless
 * of them.
 */
#include "core/datamodule/Clt_DM2.h"
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "core/start/SingleInstance.h"
#include "core/datamodule/UpgradeDatabase.h"
#include "core/start/ZEB131Clt.h"
#include "platform/db/Connection.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/DialogScript.h"
#include "tests/support/ErrorLogText.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// SQLite keeps these two files beside a database in WAL mode; finding either means that an open
// left something behind.
bool hasJournalFiles(const QString &file)
{
    return QFile::exists(file + QStringLiteral("-wal")) || QFile::exists(file + QStringLiteral("-shm"));
}

} // namespace

TEST(DataFileStartup, EmptyDataFileIsReportedAndNeverWritten)
{
    TempProgramFolder folder;
    const QString dataFile = DataFilePath(AppPath);
    // SQLite accepts a file of 0 bytes as a new database and would fill it on the first write. The
    // size check below therefore shows that start-up stopped before that.
    ASSERT_TRUE(QFile::resize(dataFile, 0));
    TClt_DM1 module;
    DialogScript script;
    EXPECT_FALSE(CheckDatabaseEngine());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("当前操作系统未安装数据库引擎！")});
    EXPECT_EQ(QFileInfo(dataFile).size(), 0);
    EXPECT_FALSE(hasJournalFiles(dataFile));
    const QString entry = ErrorLogText();
    EXPECT_TRUE(entry.contains(QStringLiteral("[A_10004]")));
    EXPECT_TRUE(entry.contains(QStringLiteral("not a database"))) << entry.toStdString();
}

TEST(DataFileStartup, WriteProtectedDataFileIsReportedWithItsCauseAndLeavesNothingBehind)
{
    TempProgramFolder folder;
    const QString dataFile = DataFilePath(AppPath);
    // The hex digits stand for owner, current user, group and others, each with 4 read, 2 write, 1
    // execute. The folder is open to everyone, so the mode of the data file is the one obstacle.
    ASSERT_TRUE(QFile::setPermissions(AppPath, QFile::Permissions(0x7777)));
    ASSERT_TRUE(QFile::setPermissions(dataFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Setting the mode fails when there is no config.ini, which is fine; one that exists must be
    // usable by the child's user.
    ASSERT_TRUE(QFile::setPermissions(ConfigIniPath(), QFile::Permissions(0x6666)) || !QFile::exists(ConfigIniPath()));
    // Failed expectations in a child process would not reach this one, so each outcome gets its
    // own exit number.
    const int result = RunUnprivileged([&] {
        TClt_DM1 module;
        DialogScript script;
        if (CheckDatabaseEngine())
            return 1;
        if (script.texts() != QStringList{QStringLiteral("数据文件无法写入！\n") + dataFile})
            return 2;
        return ErrorLogText().contains(QStringLiteral("readonly")) ? 0 : 3;
    });
    EXPECT_EQ(result, 0) << "1: started as if writable, 2: another message, 3: cause not logged";
    EXPECT_FALSE(hasJournalFiles(dataFile));
}

TEST(DataFileStartup, ReadOnlyProgramFolderIsNamedAndItsCauseGoesToStandardError)
{
    TempProgramFolder folder;
    const QString dataFile = DataFilePath(AppPath);
    for (const QString &file : QDir(AppPath).entryList(QDir::Files))
        ASSERT_TRUE(QFile::setPermissions(QDir(AppPath).filePath(file), QFile::Permissions(0x6666)));
    // Existing files stay writable but no new ones can be made, neither journal files nor an error
    // log.
    ASSERT_TRUE(QFile::setPermissions(AppPath, QFile::Permissions(0x5555)));
    QTemporaryFile standardError;
    ASSERT_TRUE(standardError.open());
    const int result = RunUnprivileged([&] {
        // The log folder cannot be created here, so standard error is sent to a file that the
        // parent can read afterwards.
        if (dup2(standardError.handle(), STDERR_FILENO) < 0)
            return 4;
        TClt_DM1 module;
        DialogScript script;
        if (CheckDatabaseEngine())
            return 1;
        if (script.texts() != QStringList{QStringLiteral("程序文件夹无法写入！\n") + AppPath})
            return 2;
        return 0;
    });
    // Done before the result is checked: the folder must be writable again for its files to be
    // removed.
    ASSERT_TRUE(QFile::setPermissions(AppPath, QFile::Permissions(0x7777)));
    EXPECT_EQ(result, 0) << "1: started as if writable, 2: another message";
    // The child wrote through the same open file: its offset moved on.
    ASSERT_TRUE(standardError.seek(0));
    EXPECT_FALSE(standardError.readAll().trimmed().isEmpty()) << "the cause is shown where it is not lost";
    EXPECT_FALSE(QDir(AppPath).exists(QStringLiteral("ErrorLog")));
    EXPECT_FALSE(hasJournalFiles(dataFile));
}

TEST(DataFileStartup, OlderRollbackDataFileBecomesWalOnceTheUpgradeHasRun)
{
    TempProgramFolder folder;
    // Existing connections are dropped before the file under them is replaced.
    db::ClearConnections();
    const QString dataFile = DataFilePath(AppPath);
    ASSERT_TRUE(QFile::remove(dataFile));
    ASSERT_EQ(db::CreateDatabaseFile(dataFile, DatabasePassword(), DataFileScript(), db::Journal::Rollback), QString());
    TClt_DM1 module;
    ASSERT_TRUE(CheckDatabaseEngine());
    // "delete" is SQLite's name for its ordinary rollback journal. Checking the engine must not
    // switch it; UpgradeDatabase() does.
    EXPECT_EQ(db::Connection(DataConnDefName).scalar(QStringLiteral("pragma journal_mode")).toString(),
              QStringLiteral("delete"))
        << "an upgrade that fails must find the file as it was";
    ASSERT_EQ(UpgradeDatabase(), QString());
    db::Connection connection(DataConnDefName);
    EXPECT_EQ(connection.scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
}

TEST(DataFileStartup, RebuildingThePoolNeverLeavesAWorkerWithoutItsDefinition)
{
    TempProgramFolder folder;
    TClt_DM1 module;
    std::atomic<bool> done{false};
    std::atomic<int> missing{0};
    // Asks for both names without pause while the main thread redefines them, so even a short gap
    // between removing and adding has a chance to be seen.
    std::thread worker([&] {
        while (!done) {
            if (!db::IsConnectionDefined(DataConnDefName) || !db::IsConnectionDefined(UpdateCfgConnDefName))
                ++missing;
        }
    });
    for (int round = 0; round < 3000 && missing == 0; ++round)
        module.BuildConnectionPool();
    // The flag must be set before the join, or the worker would loop on and the join would not
    // return.
    done = true;
    worker.join();
    EXPECT_EQ(missing, 0);
    db::Connection connection(DataConnDefName);
    EXPECT_GT(connection.scalar(QStringLiteral("select count(*) from xt_accountset")).toInt(), 0);
}

// A lock that cannot be created is treated differently from one held by another copy: the guard
// answers true here.
TEST(DataFileStartup, LockThatCannotBeMadeLetsTheProgramRun)
{
    TempProgramFolder folder;
    const QString ini = QDir(folder.path()).filePath(QStringLiteral("config.ini"));
    // The lock's folder does not exist: no copy can hold it, so nothing speaks against running.
    const QString lockName = QStringLiteral("missing-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral("/Paylumo");
    EXPECT_TRUE(SingleInstanceGuard(ini, lockName, 100));
}

TEST(DataFileStartup, NewDataFilesAndConfigIniAreTheOwnersOnly)
{
    QTemporaryDir dir;
    ASSERT_EQ(CreateMissingDataFiles(dir.path()), QString());
    // The mask 0x0077 keeps the bits of group and others, so an empty result means that they have
    // no access.
    for (const QString &file : {DataFilePath(dir.path()), GridFilePath(dir.path()), UpdateFilePath(dir.path())})
        EXPECT_EQ(QFile::permissions(file) & QFile::Permissions(0x0077), QFile::Permissions()) << file.toStdString();

    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    ASSERT_TRUE(IniFile(ini).writeString(QStringLiteral("Email_Cfg"), QStringLiteral("E_password"), QStringLiteral("s3cret")));
    EXPECT_EQ(QFile::permissions(ini) & QFile::Permissions(0x0077), QFile::Permissions());
    // Group reading is added by hand. Finding exactly that bit after the rewrite shows that it was
    // neither dropped nor joined by others.
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(IniFile(ini).writeString(QStringLiteral("Email_Cfg"), QStringLiteral("E_password"), QStringLiteral("other")));
    EXPECT_EQ(QFile::permissions(ini) & QFile::Permissions(0x0077), QFile::ReadGroup) << "a rewrite keeps the mode";
}
