/*
 * Runs the SQL conditions that BuildQuickFilterCondition makes from a choice's text against a
 * small database file and compares the ids of the bills they find. The file is created and its
 * connection defined once for the suite, and the tests just read it, so they can run in any order.
 * Tests that expect particular dates fix the clock before they ask for a condition, because a
 * choice such as 今日 depends on the current day. The last test compares texts alone and needs no
 * database.
 */
#include "core/grid/GridKit.h"
#include "platform/db/Connection.h"
#include "platform/sys/Clock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Bills on dates around Wednesday 2024-05-15 and around the turn of 2023/2024.
const char *const Script = R"(
create table ss_sale (saleid integer primary key, billdate text, billstate integer);
create index ss_sale_billdate on ss_sale (billdate, billstate);
insert into ss_sale values (1, '2024-05-15', 0);
insert into ss_sale values (2, '2024-05-14 10:30:00', 1);
insert into ss_sale values (3, '2024-05-12', 2);
insert into ss_sale values (4, '2024-05-11', null);
insert into ss_sale values (5, '2024-05-05', null);
insert into ss_sale values (6, '2024-05-04', null);
insert into ss_sale values (7, '2024-04-30', null);
insert into ss_sale values (8, '2024-03-31', null);
insert into ss_sale values (9, '2024-01-01', null);
insert into ss_sale values (10, '2023-12-31 23:59:59', null);
insert into ss_sale values (11, '2024-05-16', null);
insert into ss_sale values (12, null, null);
)";

class QuickFilter : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        const QString path = s_dir->filePath(QStringLiteral("quick.db"));
        // A failed ASSERT_EQ leaves the function, so the connection is defined only for a file
        // that was created.
        ASSERT_EQ(db::CreateDatabaseFile(path, QStringLiteral("k3y"), QString::fromUtf8(Script)), QString());
        db::DefineConnection(QStringLiteral("quickfilter"), {path, QStringLiteral("k3y"), true});
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // Puts the condition into a where clause under the alias b and returns the ids in ascending
    // order, so the expected lists must be sorted as well. State choices name billstate without
    // the alias, which works here because ss_sale is the sole table of the query.
    static QList<int> matching(const QString &choice)
    {
        db::Connection connection(QStringLiteral("quickfilter"));
        const QString condition = BuildQuickFilterCondition(choice, QStringLiteral("b.billdate"));
        db::Statement query =
            connection.prepare(QStringLiteral("select b.saleid from ss_sale b where ") + condition + QStringLiteral(" order by b.saleid"));
        QList<int> ids;
        while (query.next())
            ids << query.value(0).toInt();
        return ids;
    }

    static QTemporaryDir *s_dir;
};

QTemporaryDir *QuickFilter::s_dir = nullptr;

} // namespace

TEST_F(QuickFilter, ChoicesSelectTheirDatesInMidMay)
{
    FixedClock clock(QDateTime(QDate(2024, 5, 15), QTime(9, 0)));
    // Weeks run from Sunday to Saturday: 本周 is 05-12 to 05-18, so row 3 is in, while row 4 (05-11)
    // falls into 上周, which begins on 05-05 and leaves out row 6. Row 2 carries a time and still
    // counts as 昨日, since its text sorts between '2024-05-14' and '2024-05-15'. Row 12 has no
    // date, so no date choice finds it. 今日 with a trailing space is not trimmed and, like 全部,
    // filters nothing.
    const QList<QPair<const char *, QList<int>>> cases = {
        {"今日", {1}},
        {"昨日", {2}},
        {"本周", {1, 2, 3, 11}},
        {"上周", {4, 5}},
        {"本月", {1, 2, 3, 4, 5, 6, 11}},
        {"上月", {7}},
        {"本季", {1, 2, 3, 4, 5, 6, 7, 11}},
        {"上季", {8, 9}},
        {"今年", {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}},
        {"去年", {10}},
        {"待审核", {1}},
        {"已审核", {2}},
        {"已作废", {3}},
        {"全部", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"今日 ", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(matching(QString::fromUtf8(c.first)), c.second) << c.first;
}

TEST_F(QuickFilter, ChoicesCrossTheTurnOfTheYear)
{
    FixedClock clock(QDateTime(QDate(2024, 1, 3), QTime(9, 0)));  // a Wednesday; its week began on 2023-12-31
    EXPECT_EQ(matching(QStringLiteral("本周")), (QList<int>{9, 10}));
    // The week before is 2023-12-24 to 2023-12-30, one day short of row 10.
    EXPECT_EQ(matching(QStringLiteral("上周")), QList<int>{});
    EXPECT_EQ(matching(QStringLiteral("上月")), QList<int>{10});
    EXPECT_EQ(matching(QStringLiteral("上季")), QList<int>{10});
    EXPECT_EQ(matching(QStringLiteral("本季")), (QList<int>{8, 9}));
    EXPECT_EQ(matching(QStringLiteral("去年")), QList<int>{10});
}

TEST_F(QuickFilter, DateChoicesSeekTheIndexOfTheBareColumn)
{
    FixedClock clock(QDateTime(QDate(2024, 5, 15), QTime(9, 0)));
    db::Connection connection(QStringLiteral("quickfilter"));
    for (const char *choice : {"今日", "昨日", "本周", "上周", "本月", "上月", "本季", "上季", "今年", "去年"}) {
        const QString condition = BuildQuickFilterCondition(QString::fromUtf8(choice), QStringLiteral("billdate"));
        // Column 3 of SQLite's query plan holds the readable step. SEARCH means the index is
        // sought by a date range; a condition that wrapped billdate in a function would show up as
        // a scan instead.
        db::Statement plan = connection.prepare(QStringLiteral("explain query plan select count(1) from ss_sale where ") + condition);
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        EXPECT_TRUE(steps.join(u'|').contains(QStringLiteral("SEARCH TABLE ss_sale USING COVERING INDEX ss_sale_billdate")))
            << choice << ": " << steps.join(u'|').toStdString();
    }
    // The upper bound is exclusive and is the first day of the next month, so a bill of 05-31 with
    // a time of day still belongs to May.
    EXPECT_EQ(BuildQuickFilterCondition(QStringLiteral("本月"), QStringLiteral("b.billdate")),
              QStringLiteral("(b.billdate>='2024-05-01' and b.billdate<'2024-06-01')"));
}

TEST(QuickFilterText, StateChoicesAndUnknownChoices)
{
    EXPECT_EQ(BuildQuickFilterCondition(QStringLiteral("待审核"), QStringLiteral("b.billdate")), QStringLiteral("billstate=0"));
    // A state choice ignores the date column, so an empty column name does no harm.
    EXPECT_EQ(BuildQuickFilterCondition(QStringLiteral("已作废"), QString()), QStringLiteral("billstate=2"));
    // 本年 is not one of the choices, 今年 is; an unknown text gives a condition that is true for
    // every row.
    EXPECT_EQ(BuildQuickFilterCondition(QStringLiteral("本年"), QStringLiteral("b.billdate")), QStringLiteral("1=1"));
    // No clock is fixed here, so the bounds depend on the day of the run and just the column name
    // can be checked.
    EXPECT_TRUE(BuildQuickFilterCondition(QStringLiteral("上季"), QStringLiteral("b.billdate")).contains(QStringLiteral("b.billdate")));
}
