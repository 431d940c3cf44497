/*
 * Checks that PurgeExpiredBackups drops every expired log row but deletes an archive only if it
 * lies in a backup folder, bears an engine name and is no link. Files that each miss one of these
 * conditions are set beside one that meets them all. Three purges follow: retention 0, five days,
 * and five days again at a later date with a configured folder. Each works on what the last one
 * left, so their order matters.
 */
#include "admin/PurgeBackups.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/sys/Clock.h"
#include "tests/admin/BackupTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// accountname is the same for each row, so the cases differ only in date and path.
void LogBackup(int key, const QString &bakdate, const QString &bakfile)
{
    db::Connection connection(DataConnDefName);
    connection.exec(QStringLiteral("insert into xt_baklog(baklogid,accountname,bakdate,bakfile,operator) values(?1,'退出备份',?2,?3,'张三')"),
                    {key, bakdate, bakfile});
}

QList<int> LoggedKeys()
{
    db::Connection connection(DataConnDefName);
    db::Statement rows = connection.prepare(QStringLiteral("select baklogid from xt_baklog order by baklogid"));
    QList<int> keys;
    while (rows.next())
        keys << rows.value(0).toInt();
    return keys;
}

} // namespace

TEST_F(BackupTest, PurgeDeletesExpiredRowsButOnlyTheArchivesItMade)
{
    FixedClock clock(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    const QString backups = appFile(QStringLiteral("自动备份数据"));
    QTemporaryDir elsewhere;
    const QString inFolder = QDir(backups).filePath(QStringLiteral("13.1_张三_退出备份_20240301080000.zip"));
    const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("13.1_张三_手动备份_20240302080000.zip"));
    const QString foreignName = QDir(backups).filePath(QStringLiteral("合同.zip"));
    const QString linkTarget = QDir(elsewhere.path()).filePath(QStringLiteral("重要.doc"));
    const QString link = QDir(backups).filePath(QStringLiteral("13.1_张三_退出备份_20240303080000.zip"));
    const QString boundary = QDir(backups).filePath(QStringLiteral("13.1_张三_退出备份_20240305080000.zip"));
    for (const QString &path : {inFolder, outside, foreignName, linkTarget, boundary})
        writeFile(path, "zip");
    // The link's own name and folder would qualify it for deletion, but it leads to a document
    // elsewhere; both link and target must stay.
    ASSERT_TRUE(QFile::link(linkTarget, link));

    LogBackup(1, QStringLiteral("2024-03-01 08:00:00"), inFolder);
    LogBackup(2, QStringLiteral("2024-03-02 08:00:00"), outside);
    LogBackup(3, QStringLiteral("2024-03-02 09:00:00"), foreignName);
    LogBackup(4, QStringLiteral("2024-03-03 08:00:00"), link);
    // No file is written for this row: a missing archive neither keeps the row nor counts as an
    // error.
    LogBackup(5, QStringLiteral("2024-03-04 08:00:00"), QDir(backups).filePath(QStringLiteral("13.1_张三_退出备份_20240304080000.zip")));
    LogBackup(6, QStringLiteral("2024-03-05 08:00:00"), boundary);  // five days ago: not more than five
    LogBackup(7, QStringLiteral("2024-03-10 08:00:00"), QDir(backups).filePath(QStringLiteral("today.zip")));

    EXPECT_TRUE(PurgeExpiredBackups(0, QString()).isEmpty());
    EXPECT_EQ(LoggedKeys().size(), 7) << "retention 0 keeps everything";

    // Five days before 10 March is 5 March, so rows 1 to 5 expire and row 6, on the boundary day,
    // stays.
    EXPECT_TRUE(PurgeExpiredBackups(5, QString()).isEmpty());
    EXPECT_EQ(LoggedKeys(), (QList<int>{6, 7}));
    EXPECT_FALSE(QFileInfo::exists(inFolder));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(foreignName));
    // exists() follows links, so the link itself is checked with isSymLink.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(linkTarget));
    EXPECT_TRUE(QFileInfo::exists(boundary));

    // The configured folder counts as a backup folder as well.
    clock.set(QDateTime(QDate(2024, 3, 20), QTime(12, 0)));
    const QString configured = QDir(elsewhere.path()).filePath(QStringLiteral("13.1_张三_退出备份_20240305090000.zip"));
    writeFile(configured, "zip");
    LogBackup(8, QStringLiteral("2024-03-05 09:00:00"), configured);
    // The folder is passed with a trailing slash, which must still match the folder of the logged
    // path.
    EXPECT_TRUE(PurgeExpiredBackups(5, elsewhere.path() + QLatin1Char('/')).isEmpty());
    EXPECT_EQ(LoggedKeys(), QList<int>{});
    EXPECT_FALSE(QFileInfo::exists(configured));
    EXPECT_FALSE(QFileInfo::exists(boundary));
    EXPECT_TRUE(QFileInfo::exists(outside)) << "a manual archive whose name is not the engine's stays";
}
