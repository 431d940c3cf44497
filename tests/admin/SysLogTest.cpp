/*
 * Drives the log window over a fixed set of rows: its date tree, paging, keyword search and
 * deletion. The fixture pins the clock, fills xt_log and opens the window before each test.
 * Helpers then act as the user would and wait for the worker, so that the grid and the pager's
 * panels can be read at once. The expected ids and totals all follow from the rows inserted in the
 * constructor.
 */
#include "admin/Clt_SysLog.h"
#include "core/kit/Pager.h"
#include "core/session/Globals.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/sys/Clock.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "tests/support/DataFileAccess.h"
#include "tests/support/TempProgramFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// 65 rows today (logid 1..65, one a minute from 08:00, every fifth by "张三"), two yesterday, two
// last year; two of today's events hold "100%" and "100X".
class SysLogTest : public ::testing::Test
{
protected:
    SysLogTest()
        : m_clock(QDateTime(QDate(2026, 12, 10), QTime(18, 0)))
    {
        CreateSharedWaitWindow();
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        // Parameter ?1 is used twice, so billid equals logid. The bill code comes from the id as
        // well: 5 gives FK-0005.
        auto add = [&](int id, const QDateTime &when, const QString &content) {
            connection.exec(QStringLiteral("insert into xt_log(logid,op_name,opdate,opcontent,billcode,billid,logflag) "
                                           "values(?1,?2,?3,?4,?5,?1,0)"),
                            {id, id % 5 == 0 ? QStringLiteral("张三") : QStringLiteral("管理员"),
                             when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), content,
                             QStringLiteral("FK-%1").arg(id, 4, 10, QLatin1Char('0'))});
        };
        const QDateTime morning(QDate(2026, 12, 10), QTime(8, 0));
        // Row id is stamped id minutes after 08:00, so row 5 is at 08:05 and row 65 at 09:05, all
        // before the pinned 18:00.
        for (int id = 1; id <= 65; ++id)
            add(id, morning.addSecs(60 * id), QStringLiteral("【保存】单据%1").arg(id));
        // These two rows sit on the first and the last second of yesterday, so a day range that is
        // off at either end loses one of them.
        add(66, QDateTime(QDate(2026, 12, 9), QTime(23, 59, 59)), QStringLiteral("昨日的事件"));
        add(67, QDateTime(QDate(2026, 12, 9), QTime(0, 0)), QStringLiteral("昨日零点"));
        add(68, QDateTime(QDate(2025, 3, 1), QTime(9, 0)), QStringLiteral("去年的事件"));
        add(69, QDateTime(QDate(2025, 12, 31), QTime(23, 0)), QStringLiteral("去年年末"));
        connection.exec(QStringLiteral("update xt_log set opcontent='进度100%完成' where logid=20"));
        connection.exec(QStringLiteral("update xt_log set opcontent='进度100X完成' where logid=21"));
        transaction.commit();

        window = new TFrm_Clt_SysLog;
        window->show();
        // EXPECT is used because googletest's ASSERT returns from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(workersDone());
    }
    ~SysLogTest() override
    {
        // Running work has to end before the window it reports to is deleted.
        EXPECT_TRUE(workersDone());
        delete window.data();
    }


    QStringList panels() const
    {
        return {window->pager->StatusPanels[0]->text(), window->pager->StatusPanels[1]->text(),
                window->pager->StatusPanels[2]->text()};
    }
    // Walks the rows in the order shown and maps each to its dataset row, so the result covers
    // both the page's content and its sorting.
    QList<int> shownIds() const
    {
        QList<int> ids;
        for (int row = 0; row < window->cxGrid1->viewRowCount(); ++row)
            ids << window->FDM_Master1.value(window->cxGrid1->sourceRowOfViewRow(row), QStringLiteral("logid")).toInt();
        return ids;
    }
    // The caption must match exactly one node at any depth of the tree. setCurrentItem does not
    // send itemClicked, so the signal is emitted by hand to start the query.
    void clickNode(const QString &caption)
    {
        const QList<QTreeWidgetItem *> found = window->DateTree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        window->DateTree->setCurrentItem(found.first());
        emit window->DateTree->itemClicked(found.first(), 0);
        ASSERT_TRUE(workersDone());
    }
    void search(const QString &text)
    {
        window->Edit1->setText(text);
        window->SpeedButton3->click();
        ASSERT_TRUE(workersDone());
    }
    // Counts down with both ends included, like the newest-first list: Range(65, 36) holds 30 ids.
    static QList<int> Range(int from, int to)
    {
        QList<int> ids;
        for (int id = from; id >= to; --id)
            ids << id;
        return ids;
    }

    // Members are built in this order and destroyed in reverse, so the program folder exists
    // before the window opens and outlasts the destructor body that deletes it.
    TempProgramFolder m_folder;
    FixedClock m_clock;
    DialogScript script;
    QPointer<TFrm_Clt_SysLog> window;
};

} // namespace

TEST_F(SysLogTest, OpensOnTodayNewestFirstAndPagesSixtyFiveRowsByThirty)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("系统日志"));
    EXPECT_EQ(window->DateTree->currentItem()->text(0), QStringLiteral("今日"));
    EXPECT_EQ(window->PageControl1->tabText(0), QStringLiteral("日期"));
    EXPECT_EQ(window->cxGrid1->columnCount(), 4);
    EXPECT_EQ(panels(), (QStringList{QStringLiteral("总记录：65"), QStringLiteral("总页数：3"), QStringLiteral("当前页：1")}));
    // 65 rows at 30 a page make pages of 30, 30 and 5, hence three pages with row 36 as the last
    // on the first.
    EXPECT_EQ(shownIds(), Range(65, 36));

    window->pager->SpBtNext->click();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(shownIds(), Range(35, 6));
    window->pager->SpBtLast->click();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(shownIds(), Range(5, 1));
    EXPECT_EQ(panels()[2], QStringLiteral("当前页：3"));

    clickNode(QStringLiteral("全部"));
    EXPECT_EQ(panels()[0], QStringLiteral("总记录：69"));
    clickNode(QStringLiteral("昨日"));
    // Row 67 is from midnight and row 66 from 23:59:59, yet 67 comes first: newest first goes by
    // logid, not by the time stamp.
    EXPECT_EQ(shownIds(), (QList<int>{67, 66}));
    clickNode(QStringLiteral("去年"));
    EXPECT_EQ(shownIds(), (QList<int>{69, 68}));
    window->grab().save(QDir(m_folder.path()).filePath(QStringLiteral("syslog.png")));
}

TEST_F(SysLogTest, KeywordsMatchLiterallyOverFourColumnsAndATreeClickDropsThem)
{
    // Row 21 holds 100X in the same place, so it would turn up too if % worked as a wildcard.
    search(QStringLiteral("100%"));
    EXPECT_EQ(shownIds(), QList<int>{20}) << "% matches itself";
    search(QStringLiteral("张三"));
    // Every fifth of the 65 rows belongs to 张三, which makes 13.
    EXPECT_EQ(panels()[0], QStringLiteral("总记录：13"));
    // Rows 66 to 69 also have codes starting with FK-006, but the tree still stands on today, so
    // the search leaves them out.
    search(QStringLiteral("FK-006"));
    EXPECT_EQ(shownIds(), (QList<int>{65, 64, 63, 62, 61, 60}));
    search(QStringLiteral("08:05"));
    EXPECT_EQ(shownIds(), QList<int>{5});
    search(QStringLiteral("O'Brien"));
    EXPECT_TRUE(shownIds().isEmpty());

    search(QStringLiteral("张三"));
    clickNode(QStringLiteral("本月"));
    // The month holds today's 65 rows and yesterday's two. All 67 are counted, so the keyword no
    // longer filters although its text stays in the box.
    EXPECT_EQ(panels()[0], QStringLiteral("总记录：67"));
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("张三"));
}

TEST_F(SysLogTest, DeletesOnlyTheTickedRows)
{
    for (int id : {64, 62})
        window->cxGrid1->setRowTicked(window->FDM_Master1.find(QStringLiteral("logid"), id), true);
    // The answer is queued before the click, because the question comes up while the click is
    // being handled.
    script.answerYes();
    window->SpBtDel->click();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(script.texts().value(0), QStringLiteral("是否确定删除？"));
    db::Connection connection(DataConnDefName);
    EXPECT_EQ(connection.scalar(QStringLiteral("select count(*) from xt_log")).toInt(), 67);
    EXPECT_EQ(connection.scalar(QStringLiteral("select count(*) from xt_log where logid in (62,64)")).toInt(), 0);
    // The page goes from 30 rows to 28: the deleted rows leave the grid and none move up from the
    // next page.
    EXPECT_EQ(shownIds().size(), 28);
    EXPECT_FALSE(shownIds().contains(64));
    EXPECT_EQ(panels()[0], QStringLiteral("总记录：63")) << "the total follows the rows the delete took away";
}
