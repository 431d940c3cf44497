#include "admin/BackupEngine.h"
#include "admin/BackupFiles.h"
#include "admin/RestoreBackup.h"
#include "core/datamodule/DataFiles.h"
#include "core/datamodule/UpgradeDatabase.h"
#include "core/session/Globals.h"
#include "core/start/ZEB131Clt.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/db/SqliteSupport.h"
#include "platform/sys/Clock.h"
#include "platform/ui/DialogScript.h"
#include "tests/admin/BackupTestSupport.h"
#include "tests/support/OlderDataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <optional>

#include <sys/resource.h>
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

// The step of a restore after which the child that runs it does ChildAction (0: before it starts).
int ChildActionStep = 0;
void (*ChildAction)() = nullptr;

struct ChildRestore {
    int status = 0;  // as waitpid tells it
    QString result;  // what the restore returned, when it did
};

// Runs RestoreBackupFiles(entries) in a child process, which does action after step of the restore.
ChildRestore RestoreInChild(const QList<RestoreEntry> &entries, int step, void (*action)())
{
    db::CloseIdleConnections();
    int channel[2];
    EXPECT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        ChildActionStep = step;
        ChildAction = action;
        if (step == 0)
            action();
        db::ExclusiveStepHook = [](int done) {
            if (done == ChildActionStep)
                ChildAction();
        };
        const QByteArray result = RestoreBackupFiles(entries).notice.toUtf8();
        _exit(write(channel[1], result.constData(), size_t(result.size())) == result.size() ? 0 : 1);
    }
    close(channel[1]);
    ChildRestore ended;
    QByteArray received;
    char buffer[4096];
    ssize_t got;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0)
        received.append(buffer, got);
    close(channel[0]);
    EXPECT_EQ(waitpid(child, &ended.status, 0), child);
    ended.result = QString::fromUtf8(received);
    return ended;
}

// The bytes a file of the child may take once the disk is full: room for the index of a log
// (32 KiB) but not for the data file nor its log.
constexpr rlim_t FullDiskBytes = 64 * 1024;

// From now on no file of this process takes bytes past FullDiskBytes, as on a disk that is full.
void LimitFileSize()
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = FullDiskBytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Another copy of the program on the same data file: a process of its own with one connection on
// the file at path. Told to, it opens the file (a copy that holds it reads at once, which keeps the
// file's shared lock until it closes) and says so; then (a copy that holds it once told again) it
// saves one slip of its own, waiting for as long as the file is locked, and ends.
class OtherCopy
{
public:
    OtherCopy(const QString &path, bool holds)
        : m_holds(holds)
    {
        int toChild[2];
        int fromChild[2];
        EXPECT_EQ(pipe(toChild), 0);
        EXPECT_EQ(pipe(fromChild), 0);
        const QByteArray uri = db::detail::fileUri(path);
        const QByteArray key = DatabasePassword().toUtf8();
        m_pid = fork();
        if (m_pid == 0)
            run(uri, key, holds, toChild[0], fromChild[1]);
        close(toChild[0]);
        close(fromChild[1]);
        m_toChild = toChild[1];
        m_fromChild = fromChild[0];
    }
    ~OtherCopy()
    {
        close(m_toChild);
        close(m_fromChild);
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    OtherCopy(const OtherCopy &) = delete;
    OtherCopy &operator=(const OtherCopy &) = delete;

    // Tells it to open the file and waits until it has.
    bool open()
    {
        char answer = 0;
        return write(m_toChild, "o", 1) == 1 && read(m_fromChild, &answer, 1) == 1 && answer == 'r';
    }
    // Lets a copy that holds the file save its slip; waits for its end. True when the slip was saved.
    bool finish()
    {
        if (m_holds) {
            EXPECT_EQ(write(m_toChild, "s", 1), 1);
        }
        int status = 0;
        const bool ended = waitpid(m_pid, &status, 0) == m_pid;
        m_pid = 0;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    [[noreturn]] static void run(const QByteArray &uri, const QByteArray &key, bool holds, int in, int out)
    {
        char told = 0;
        sqlite3 *db = nullptr;
        if (read(in, &told, 1) != 1
            || sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_URI | SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
            _exit(2);
        // As every connection of the program: the code indexes of the slips are built on it.
        db::detail::addTranslateFunction(db);
        sqlite3_busy_timeout(db, 1000);
        if (holds && sqlite3_exec(db, "select count(*) from ss_sale", nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(3);
        if (write(out, "r", 1) != 1 || (holds && read(in, &told, 1) != 1))
            _exit(4);
        int rc;
        while ((rc = sqlite3_exec(db,
                                  "insert into ss_sale(saleid,billcode,billdate,kh_name,totalamt) "
                                  "select ifnull(max(saleid),0)+1,'FK-OTHER','2024-01-05','另一份程序',1 from ss_sale",
                                  nullptr, nullptr, nullptr))
               == SQLITE_BUSY) {
        }
        _exit(rc == SQLITE_OK && sqlite3_close(db) == SQLITE_OK ? 0 : 5);
    }

    bool m_holds;
    pid_t m_pid = 0;
    int m_toChild = -1;
    int m_fromChild = -1;
};

// The copy that opens the data file after the step OpensAtStep of a restore.
OtherCopy *OpensDuringRestore = nullptr;
int OpensAtStep = 0;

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

    ASSERT_EQ(RestoreBackupFiles(opened.entries).notice, QString());
    EXPECT_EQ(ReadAll(appFile(QStringLiteral("Print/ss_payment_y1.fr3"))), QByteArray("<TfrxReport Version=\"old\"/>"));
    EXPECT_EQ(fileCount(RestoreSafetyCopyPath(AppPath), QStringLiteral("ss_sale")), 5);

    // What the next start sees: fresh connections on the file.
    db::ClearConnections();
    db::DefineConnection(DataConnDefName, {DataFilePath(AppPath), DatabasePassword(), false});
    EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 3);
    EXPECT_EQ(db::CheckDatabaseFile(DataFilePath(AppPath), DatabasePassword()).message, QString());
}

// Once the restored data are in, a template that fails stops nothing and the program restarts on
// them; a template that fails before them ends the restore with the data as they were.
TEST_F(BackupTest, ATemplateThatFailsIsNamedAndRestartsOnlyOnceTheDataAreIn)
{
    addSlips(3);
    writeFile(appFile(QStringLiteral("Print/a.fr3")), "<TfrxReport Version=\"a\"/>");
    writeFile(appFile(QStringLiteral("Print/b.fr3")), "<TfrxReport Version=\"b\"/>");
    QTemporaryDir target;
    const QString archive = BackUpInto(target.path());
    addSlips(2);
    ASSERT_TRUE(QFile::remove(appFile(QStringLiteral("Print/a.fr3"))));
    ASSERT_TRUE(QFile::remove(appFile(QStringLiteral("Print/b.fr3"))));
    // A folder where a.fr3 goes: no file can take its place.
    ASSERT_TRUE(QDir().mkpath(appFile(QStringLiteral("Print/a.fr3"))));

    OpenedBackup opened = OpenBackupFile(archive);
    ASSERT_EQ(opened.error, QString());
    std::sort(opened.entries.begin(), opened.entries.end(),
              [](const RestoreEntry &x, const RestoreEntry &y) { return x.fileName > y.fileName; });
    ASSERT_EQ(opened.entries.size(), 3);
    ASSERT_EQ(opened.entries[1].fileName, QStringLiteral("Print/a.fr3"));

    // The templates first, as a foreign archive may list them: a.fr3 fails after b.fr3 was put back,
    // before the data.
    RestoreResult result = RestoreBackupFiles(opened.entries);
    EXPECT_TRUE(result.notice.startsWith(QStringLiteral("恢复备份文件失败！详细信息："))) << result.notice.toStdString();
    EXPECT_TRUE(result.notice.endsWith(QStringLiteral("\n已恢复的打印样式：Print/b.fr3"))) << result.notice.toStdString();
    EXPECT_EQ(ReadAll(appFile(QStringLiteral("Print/b.fr3"))), QByteArray("<TfrxReport Version=\"b\"/>"));
    EXPECT_FALSE(result.restart);
    EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 5);

    // The data first: both templates are tried, a.fr3 is named, the data are the restored ones.
    ASSERT_TRUE(QFile::remove(appFile(QStringLiteral("Print/b.fr3"))));
    std::rotate(opened.entries.begin(), opened.entries.begin() + 2, opened.entries.end());
    ASSERT_EQ(opened.entries[0].kindFlag, QStringLiteral("0"));
    result = RestoreBackupFiles(opened.entries);
    EXPECT_TRUE(result.notice.startsWith(QStringLiteral("数据文件已恢复，打印样式恢复失败！详细信息：Print/a.fr3：")))
        << result.notice.toStdString();
    EXPECT_TRUE(result.notice.endsWith(QStringLiteral("\n系统将重启！"))) << result.notice.toStdString();
    EXPECT_TRUE(result.restart);
    EXPECT_EQ(ReadAll(appFile(QStringLiteral("Print/b.fr3"))), QByteArray("<TfrxReport Version=\"b\"/>"));
    db::ClearConnections();
    db::DefineConnection(DataConnDefName, {DataFilePath(AppPath), DatabasePassword(), false});
    EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 3);

    // The data in, a.fr3 failing and then the disk full when the log is folded back: a failure that
    // names both and says where the data are.
    addSlips(2);
    const ChildRestore ended = RestoreInChild(opened.entries, 3, LimitFileSize);
    ASSERT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0);
    EXPECT_TRUE(ended.result.startsWith(QStringLiteral("恢复备份文件失败！详细信息：Print/a.fr3：")))
        << ended.result.toStdString();
    EXPECT_TRUE(ended.result.contains(QStringLiteral("\n已恢复的打印样式：Print/b.fr3\n"))) << ended.result.toStdString();
    EXPECT_TRUE(ended.result.endsWith(QStringLiteral("恢复的数据已保存在数据文件的日志中，腾出磁盘空间后重新启动程序即可读取。")))
        << ended.result.toStdString();
    DialogScript script;
    EXPECT_TRUE(CheckDataFiles());
    module->BuildConnectionPool();
    EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 3);
}

TEST_F(BackupTest, HostileOrDamagedBackupsAreRefusedAndTheDataStays)
{
    addSlips(4);
    QTemporaryDir files;
    const QDir dir(files.path());

    // A data copy of the right kind, and one damaged in the middle.
    const QString good = dir.filePath(QStringLiteral("good.bak"));
    ASSERT_EQ(db::CopyDatabaseFile(DataFilePath(AppPath), good, DatabasePassword()).message, QString());
    QByteArray damaged = ReadAll(good);
    for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 8192 && i < damaged.size(); ++i)
        damaged[i] = char(damaged[i] ^ 0x5a);
    QByteArray otherVersion;
    {
        const QString path = dir.filePath(QStringLiteral("other.bak"));
        ASSERT_EQ(db::CopyDatabaseFile(DataFilePath(AppPath), path, DatabasePassword()).message, QString());
        db::DefineConnection(QStringLiteral("other"), {path, DatabasePassword(), false});
        db::Connection(QStringLiteral("other"))
            .exec(QStringLiteral("update xt_accountset set cfgvalues=?1 where cfgkey='dbver'"),
                  {QString::number(DbVersion + 1)});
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
        {"data of a later version", QStringLiteral("version.zip"), {{QStringLiteral("old_data.bak"), otherVersion}}, {}, QStringLiteral("验证备份文件失败！详细信息：")},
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
        EXPECT_TRUE(SaidInChinese(opened.error)) << c.what << ": " << opened.error.toStdString();
        EXPECT_TRUE(opened.entries.isEmpty()) << c.what;
        EXPECT_TRUE(FilesIn(BackupWorkFolder()).isEmpty()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(appFile(QStringLiteral("x.bak")))) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/x.fr3")));

    // Even handed to the restore directly, a damaged copy never reaches the live file.
    const QString planted = QDir(BackupWorkFolder()).filePath(QStringLiteral("planted.bak"));
    writeFile(planted, damaged);
    const QString refused = RestoreBackupFiles({{QStringLiteral("planted.bak"), QStringLiteral("数据文件"), QStringLiteral("0"), planted, QString()}}).notice;
    EXPECT_TRUE(refused.startsWith(QStringLiteral("恢复备份文件失败！详细信息："))) << refused.toStdString();
    EXPECT_TRUE(SaidInChinese(refused)) << refused.toStdString();
    EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 4);
    EXPECT_EQ(db::CheckDatabaseFile(DataFilePath(AppPath), DatabasePassword()).message, QString());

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
        {"nothing holds the live file", false, false},
        // A connection of this program keeps the live file: nothing is restored.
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

        const QString result = RestoreBackupFiles(opened.entries).notice;
        if (c.changedAfterCheck) {
            EXPECT_TRUE(result.startsWith(QStringLiteral("恢复备份文件失败！详细信息："))) << c.what;
            EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 5) << c.what;
        } else if (held) {
            EXPECT_EQ(result, QStringLiteral("数据文件正在被其他程序使用，请关闭后再恢复！")) << c.what;
            EXPECT_EQ(held->scalar(QStringLiteral("select count(*) from ss_sale")).toInt(), 5) << c.what;
            held.reset();
            EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 5) << c.what;
        } else {
            EXPECT_EQ(result, QString()) << c.what;
            EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 3) << c.what;
            EXPECT_EQ(fileCount(RestoreSafetyCopyPath(AppPath), QStringLiteral("ss_sale")), 5) << c.what;
        }
        EXPECT_EQ(db::CheckDatabaseFile(live, DatabasePassword()).message, QString()) << c.what;
        EXPECT_EQ(QFileInfo(live).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions()) << c.what;
    }
}

TEST_F(BackupTest, ARestoreKilledAtAnyStepLeavesTheOldDataOrTheNew)
{
    addSlips(3);
    QTemporaryDir target;
    const QString archive = BackUpInto(target.path());
    const QString live = DataFilePath(AppPath);

    // Steps 1 to 4 hold the data file, keep its safety copy, replace its data and fold its log back
    // in; after step 5, which there is not, the restore ends.
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        addSlips(5 - liveCount(QStringLiteral("ss_sale")));
        const OpenedBackup opened = OpenBackupFile(archive);
        ASSERT_EQ(opened.error, QString());
        const ChildRestore ended = RestoreInChild(opened.entries, step, [] { std::raise(SIGKILL); });
        if (step <= 4) {
            EXPECT_TRUE(WIFSIGNALED(ended.status));
        } else {
            EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0);
            EXPECT_EQ(ended.result, QString());
        }
        // The next start finds the data file whole, with the old data or the new, and says nothing.
        DialogScript script;
        EXPECT_TRUE(CheckDataFiles());
        EXPECT_EQ(script.texts(), QStringList());
        module->BuildConnectionPool();
        EXPECT_EQ(db::CheckDatabaseFile(live, DatabasePassword()).message, QString());
        EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), step >= 3 ? 3 : 5);
    }
}

TEST_F(BackupTest, ARestoreThatRunsOutOfRoomSaysSoAndWhereTheDataAre)
{
    addSlips(3);
    QTemporaryDir target;
    const QString archive = BackUpInto(target.path());
    const QString live = DataFilePath(AppPath);
    ASSERT_GT(QFileInfo(live).size(), qint64(FullDiskBytes));

    // The disk full before the restore, once the safety copy is kept (the new data do not fit in
    // the log), or once the new data are in the log (they do not fit in the data file).
    const struct {
        const char *what;
        int fullAfterStep;
        int slipsAfter;
    } cases[] = {
        {"full from the start", 0, 5},
        {"full after the safety copy", 2, 5},
        {"full when the log is folded back", 3, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        addSlips(5 - liveCount(QStringLiteral("ss_sale")));
        const OpenedBackup opened = OpenBackupFile(archive);
        ASSERT_EQ(opened.error, QString());

        const ChildRestore ended = RestoreInChild(opened.entries, c.fullAfterStep, LimitFileSize);
        ASSERT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0);
        EXPECT_TRUE(ended.result.startsWith(QStringLiteral("恢复备份文件失败！详细信息："))) << ended.result.toStdString();
        EXPECT_TRUE(SaidInChinese(ended.result)) << ended.result.toStdString();
        EXPECT_EQ(ended.result.contains(QStringLiteral("恢复的数据已保存在数据文件的日志中，腾出磁盘空间后重新启动程序即可读取。")),
                  c.slipsAfter == 3)
            << ended.result.toStdString();

        // With room again, the next start finds the data file whole, with the old data or the new.
        DialogScript script;
        EXPECT_TRUE(CheckDataFiles());
        EXPECT_EQ(script.texts(), QStringList());
        module->BuildConnectionPool();
        EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), c.slipsAfter);
        EXPECT_EQ(db::CheckDatabaseFile(live, DatabasePassword()).message, QString());
    }
}

TEST_F(BackupTest, AfterAFinishedRestoreAMissingDataFileIsMissingAndTheOldDataStayAside)
{
    addSlips(3);
    QTemporaryDir target;
    const QString archive = BackUpInto(target.path());
    const QString live = DataFilePath(AppPath);
    const QString safety = RestoreSafetyCopyPath(AppPath);

    const struct {
        const char *what;
        bool staleLog;
    } cases[] = {
        {"the data file removed", false},
        // A copy of the program killed while it wrote left its log at the data file's name.
        {"the data file removed beside a killed copy's log", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        addSlips(5 - liveCount(QStringLiteral("ss_sale")));
        const OpenedBackup opened = OpenBackupFile(archive);
        ASSERT_EQ(opened.error, QString());
        ASSERT_EQ(RestoreBackupFiles(opened.entries).notice, QString());
        db::CloseIdleConnections();
        if (c.staleLog) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                addSlips(1);
                std::raise(SIGKILL);
            }
            ASSERT_EQ(waitpid(child, nullptr, 0), child);
            ASSERT_TRUE(QFileInfo::exists(live + QStringLiteral("-wal")));
        }
        ASSERT_TRUE(QFile::remove(live));

        {
            DialogScript script;
            EXPECT_FALSE(CheckDataFiles());
            EXPECT_EQ(script.texts(), QStringList{QStringLiteral("数据文件丢失！")});
        }
        EXPECT_FALSE(QFileInfo::exists(live));
        // The set-up makes a fresh data file, nothing of the old data or of the log.
        EXPECT_EQ(CreateMissingDataFiles(AppPath), QString());
        module->BuildConnectionPool();
        EXPECT_EQ(db::CheckDatabaseFile(live, DatabasePassword()).message, QString());
        EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 0);
        EXPECT_EQ(fileCount(safety, QStringLiteral("ss_sale")), 5);
    }
}

TEST_F(BackupTest, AnotherCopyOnTheDataFileRefusesTheRestoreOrFindsTheRestoredData)
{
    addSlips(3);
    QTemporaryDir target;
    const QString archive = BackUpInto(target.path());
    const QString live = DataFilePath(AppPath);
    const QString safety = RestoreSafetyCopyPath(AppPath);
    QTemporaryDir elsewhere;
    const QString linked = QDir(elsewhere.path()).filePath(QStringLiteral("数据.db"));
    const QString otherCopysSlips = QStringLiteral("ss_sale where kh_name='另一份程序'");

    // The copy holding the file, or opening it after a step of the restore (1 held, 2 safety copy
    // kept, 3 data replaced, 4 log folded back in); 0: no other copy.
    const struct {
        const char *what;
        bool holds;
        int opensAtStep;
    } cases[] = {
        {"no other copy", false, 0},
        {"a copy holds the data file open", true, 0},
        {"a copy opens it once the restore holds it", false, 1},
        {"a copy opens it after the safety copy", false, 2},
        {"a copy opens it after the data were replaced", false, 3},
        {"a copy opens it after the log was folded in", false, 4},
    };
    // The data file in the program folder, then a symbolic link there to the file elsewhere: the
    // other copy reaches the file by its own path.
    for (const bool throughLink : {false, true}) {
        if (throughLink) {
            db::CloseIdleConnections();
            ASSERT_FALSE(QFileInfo::exists(live + QStringLiteral("-wal")));
            ASSERT_TRUE(QFile::rename(live, linked));
            ASSERT_TRUE(QFile::link(linked, live));
        }
        const QString file = throughLink ? linked : live;
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(throughLink ? "through a link" : "in the program folder");
            addSlips(5 - liveCount(QStringLiteral("ss_sale")));
            const OpenedBackup opened = OpenBackupFile(archive);
            ASSERT_EQ(opened.error, QString());
            db::CloseIdleConnections();

            std::optional<OtherCopy> other;
            if (c.holds || c.opensAtStep > 0)
                other.emplace(file, c.holds);
            if (c.holds) {
                ASSERT_TRUE(other->open());
            }
            OpensDuringRestore = c.opensAtStep > 0 ? &*other : nullptr;
            OpensAtStep = c.opensAtStep;
            db::ExclusiveStepHook = [](int done) {
                if (OpensDuringRestore && done == OpensAtStep) {
                    EXPECT_TRUE(OpensDuringRestore->open());
                }
            };
            const QString result = RestoreBackupFiles(opened.entries).notice;
            db::ExclusiveStepHook = nullptr;
            const bool saved = other ? other->finish() : false;

            if (c.holds) {
                // Nothing restored; the other copy's slip joins the data it was written to.
                EXPECT_EQ(result, QStringLiteral("数据文件正在被其他程序使用，请关闭后再恢复！"));
                EXPECT_TRUE(saved);
                EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 6);
            } else {
                // Restored whole; a copy that came meanwhile saved its slip into the restored data.
                EXPECT_EQ(result, QString());
                EXPECT_EQ(saved, other.has_value());
                EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), 3 + (other ? 1 : 0));
                EXPECT_EQ(liveCount(QStringLiteral("ss_sale where saleid<=3 and kh_name<>'另一份程序'")), 3);
                EXPECT_EQ(fileCount(safety, QStringLiteral("ss_sale")), 5);
            }
            EXPECT_EQ(liveCount(otherCopysSlips), other ? 1 : 0);
            EXPECT_EQ(db::CheckDatabaseFile(file, DatabasePassword()).message, QString());
            EXPECT_EQ(fileCount(file, QStringLiteral("ss_sale")), liveCount(QStringLiteral("ss_sale")));
            // The link stays a link to the same file.
            EXPECT_EQ(QFileInfo(live).isSymLink(), throughLink);
            if (throughLink) {
                EXPECT_EQ(QFileInfo(live).symLinkTarget(), linked);
            }
            OpensDuringRestore = nullptr;
            db::Connection(DataConnDefName).exec(QStringLiteral("delete from ") + otherCopysSlips);
        }
    }
}

// A backup made by this version, by the one before, by the oldest one the shipped upgrade
// statements bring up, or by a later one: restored with its rows and at this version after the
// restart, or refused at opening with nothing replaced.
TEST_F(BackupTest, ABackupOfAnEarlierVersionIsBroughtUpBeforeItIsListedAndOneOfALaterVersionIsRefused)
{
    db::DefineConnection(QStringLiteral("update_writer"), {UpdateFilePath(AppPath), DatabasePassword(), false, true});
    const struct {
        const char *what;
        int version;
        bool failingStatement;  // the update file holds a statement of this version that fails
        bool restores;
    } cases[] = {
        {"this version", DbVersion, false, true},
        {"the version before", DbVersion - 1, false, true},
        {"the oldest version the statements bring up", OldestUpgradableVersion(), false, true},
        {"a later version", DbVersion + 1, false, false},
        {"the version before, whose upgrade fails", DbVersion - 1, true, false},
    };
    QTemporaryDir target;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db::Connection(DataConnDefName).exec(QStringLiteral("delete from ss_sale where saleid>3"));
        addSlips(3 - liveCount(QStringLiteral("ss_sale")));
        const QString archive = QDir(target.path()).filePath(QStringLiteral("%1.zip").arg(c.version));
        const QStringList removed = WriteArchiveOfVersion(archive, c.version);
        addSlips(2);
        if (c.failingStatement) {
            db::Connection(QStringLiteral("update_writer"))
                .exec(QStringLiteral("insert into detaildb(recid,content,flag,versionno) "
                                     "values(99001,'insert into no_such_table values(1)',0,?1)"),
                      {DbVersion});
        }

        const OpenedBackup opened = OpenBackupFile(archive);
        if (c.failingStatement) {
            db::Connection(QStringLiteral("update_writer"))
                .exec(QStringLiteral("delete from detaildb where recid=99001"));
        }
        if (c.restores) {
            ASSERT_EQ(opened.error, QString());
            ASSERT_EQ(opened.entries.size(), 1);
            // What is listed is what will be restored.
            EXPECT_EQ(StoredDataVersion(opened.entries[0].fullPath), QString::number(DbVersion));
            const RestoreResult result = RestoreBackupFiles(opened.entries);
            EXPECT_EQ(result.notice, QString());
            EXPECT_TRUE(result.restart);
        } else {
            EXPECT_TRUE(opened.error.startsWith(
                QStringLiteral("验证备份文件失败！详细信息：“13.1_张三_手动备份_20240105173000_data.bak”的数据版本为 %1，")
                    .arg(c.version)))
                << opened.error.toStdString();
            EXPECT_TRUE(opened.error.contains(QStringLiteral("本程序的数据版本 %1").arg(DbVersion)))
                << opened.error.toStdString();
            EXPECT_EQ(opened.error.contains(QStringLiteral("升级语句 99001 执行失败：“no such table: no_such_table”")),
                      c.failingStatement)
                << opened.error.toStdString();
            EXPECT_TRUE(SaidInChinese(opened.error)) << opened.error.toStdString();
            EXPECT_TRUE(opened.entries.isEmpty());
            EXPECT_TRUE(FilesIn(BackupWorkFolder()).isEmpty());
        }

        // The next start, through the login's upgrade.
        DialogScript script;
        EXPECT_TRUE(CheckDataFiles());
        module->BuildConnectionPool();
        EXPECT_EQ(UpgradeDatabase(), QString());
        EXPECT_EQ(liveCount(QStringLiteral("ss_sale")), c.restores ? 3 : 5);
        EXPECT_EQ(StoredDataVersion(DataFilePath(AppPath)), QString::number(DbVersion));
        EXPECT_EQ(db::CheckDatabaseFile(DataFilePath(AppPath), DatabasePassword()).message, QString());
        for (const QString &name : removed)
            EXPECT_EQ(liveCount(QStringLiteral("sqlite_master where name='%1'").arg(name)), 1) << name.toStdString();
        db::DefineConnection(QStringLiteral("update_writer"),
                             {UpdateFilePath(AppPath), DatabasePassword(), false, true});
    }
}
