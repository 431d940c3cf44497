/*
 * Drives the backup log window over real rows and real archives, to show that its date tree
 * filters the rows and that deleting ticked rows removes their archives as well. Four rows and
 * three files are set up under a fixed clock; the window then opens on today and is walked through
 * 全部, 去年 and back to 今日 before anything is deleted. Each reload is awaited by polling Idle
 * together with the expected rows. Rows are told apart by baklogid, which Shown reads in displayed
 * order.
 */
#include "admin/Clt_BakLog.h"
#include "core/session/Globals.h"
#include "core/work/Clt_ShowBillInfo.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/sys/Clock.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "tests/admin/BackupTestSupport.h"
#include "tests/support/WaitTimes.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

// kind is stored in the accountname column.
void LogBackup(int key, const QString &kind, const QString &bakdate, const QString &bakfile)
{
    db::Connection connection(DataConnDefName);
    connection.exec(QStringLiteral("insert into xt_baklog(baklogid,accountname,bakdate,bakfile,operator) values(?1,?2,?3,?4,'张三')"),
                    {key, kind, bakdate, bakfile});
}

// Goes by view row and maps each one back to its source row, so the keys follow the sorting and
// filtering on screen.
QList<int> Shown(const TFrm_Clt_BakLog &log)
{
    QList<int> keys;
    for (int row = 0; row < log.cxGrid1->viewRowCount(); ++row)
        keys << log.cxGrid1->cellValue(log.cxGrid1->sourceRowOfViewRow(row), 0).toInt();
    return keys;
}

// A row count can match while a load is still under way, so callers join it with this check.
bool Idle(const QWidget &window)
{
    return RunningWorkerCount() == 0 && window.isEnabled();
}

// Looks through nested nodes too; the result is null when no node has exactly this text.
QTreeWidgetItem *Node(const TFrm_Clt_BakLog &log, const QString &text)
{
    return log.DateTree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

} // namespace

TEST_F(BackupTest, BackupLogOpensOnTodayAndDeletesTickedRowsWithTheirArchives)
{
    // Fixes what the tree's names mean: 今日 takes rows 1 and 2, 去年 is 2023 and takes only row 4.
    FixedClock clock(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    QTemporaryDir elsewhere;
    const QString exitArchive = appFile(QStringLiteral("自动备份数据/13.1_张三_退出备份_20240310090000.zip"));
    const QString manualArchive = QDir(elsewhere.path()).filePath(QStringLiteral("我的备份.zip"));
    const QString yesterdayArchive = appFile(QStringLiteral("自动备份数据/13.1_张三_退出备份_20240309090000.zip"));
    for (const QString &path : {exitArchive, manualArchive, yesterdayArchive})
        writeFile(path, "zip");
    LogBackup(1, QStringLiteral("退出备份"), QStringLiteral("2024-03-10 09:00:00"), exitArchive);
    LogBackup(2, QStringLiteral("手动备份"), QStringLiteral("2024-03-10 10:00:00"), manualArchive);
    LogBackup(3, QStringLiteral("退出备份"), QStringLiteral("2024-03-09 09:00:00"), yesterdayArchive);
    // This archive is never written; the row serves the date filter alone.
    LogBackup(4, QStringLiteral("退出备份"), QStringLiteral("2023-05-01 09:00:00"), appFile(QStringLiteral("gone.zip")));

    TFrm_Clt_BakLog log;
    log.show();
    QTRY_VERIFY_WITH_TIMEOUT(Idle(log) && log.cxGrid1->viewRowCount() == 2, kSettleMs);
    EXPECT_EQ(log.windowTitle(), QStringLiteral("备份日志"));
    EXPECT_EQ(log.DateTree->currentItem()->text(0), QStringLiteral("今日"));
    EXPECT_EQ(Shown(log), (QList<int>{2, 1})) << "newest first";
    EXPECT_FALSE(log.Edit1->isVisible());
    EXPECT_FALSE(log.cxGrid1->isFooterVisible()) << "nothing to sum, no footer row";
    log.grab().save(QDir::temp().filePath(QStringLiteral("paylumo_bak_log.png")));

    log.DateTree->setCurrentItem(Node(log, QStringLiteral("全部")));
    // Changing the current item in code does not emit itemClicked, so the click is sent by hand.
    emit log.DateTree->itemClicked(log.DateTree->currentItem(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(log) && log.cxGrid1->viewRowCount() == 4, kSettleMs);
    log.DateTree->setCurrentItem(Node(log, QStringLiteral("去年")));
    emit log.DateTree->itemClicked(log.DateTree->currentItem(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(log) && Shown(log) == QList<int>{4}, kSettleMs);
    log.DateTree->setCurrentItem(Node(log, QStringLiteral("今日")));
    emit log.DateTree->itemClicked(log.DateTree->currentItem(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(log) && log.cxGrid1->viewRowCount() == 2, kSettleMs);

    DialogScript script;
    script.answerNo();
    // Only today's two rows are in the grid, so only they are ticked. The ticks outlast the
    // refused question, and the second click needs no new ones.
    log.cxGrid1->setAllTicked(true);
    log.SpBtDel->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("是否确定删除？备份文件将同时被删除，请慎重！"));
    EXPECT_TRUE(QFileInfo::exists(exitArchive));

    script.answerYes();
    log.SpBtDel->click();
    QTRY_VERIFY_WITH_TIMEOUT(Idle(log) && log.cxGrid1->viewRowCount() == 0, kSettleMs);
    EXPECT_FALSE(QFileInfo::exists(exitArchive));
    EXPECT_FALSE(QFileInfo::exists(manualArchive)) << "a manual archive goes wherever it was saved";
    EXPECT_TRUE(QFileInfo::exists(yesterdayArchive));
    // Of the four rows, 3 and 4 were outside the shown day and stay.
    EXPECT_EQ(liveCount(QStringLiteral("xt_baklog")), 2);
}
