#include "slips/SaleStatsCondition.h"

#include <gtest/gtest.h>

namespace {

StatsFilter Text(StatsFilter::Kind kind, const char *column, const QString &text, bool ticked = true)
{
    StatsFilter filter{kind, QLatin1String(column), ticked};
    filter.text = text;
    return filter;
}

StatsFilter State(int state)
{
    StatsFilter filter{StatsFilter::BillState, QStringLiteral("b.billstate"), true};
    filter.state = state;
    return filter;
}

} // namespace

TEST(StatsConditionTest, TickedPiecesAreBoundInOrderAndUntickedOrEmptyOnesAddNothing)
{
    struct Case {
        const char *what;
        QList<StatsFilter> filters;
        QString sql;
        QVariantList params;
        bool onHeader;
    };
    const Case cases[] = {
        {"nothing ticked", {Text(StatsFilter::Equals, "b.kh_name", QStringLiteral("甲"), false)}, QStringLiteral("1=1"), {}, false},
        {"ticked with an empty box", {Text(StatsFilter::Contains, "b.billcode", QString())}, QStringLiteral("1=1"), {}, false},
        {"state 全部", {State(0)}, QStringLiteral("1=1"), {}, false},
        {"state 未作废", {State(1)}, QStringLiteral("1=1 and b.billstate=?"), {0}, true},
        {"state 已作废", {State(2)}, QStringLiteral("1=1 and b.billstate=?"), {2}, true},
        {"a quote stays a value",
         {Text(StatsFilter::Equals, "b.kh_name", QStringLiteral("O'Brien"))},
         QStringLiteral("1=1 and b.kh_name=?"),
         {QStringLiteral("O'Brien")},
         true},
        {"wildcards are literal",
         {Text(StatsFilter::Contains, "b.billcode", QStringLiteral("50%_'"))},
         QStringLiteral("1=1 and b.billcode like ? escape '\\'"),
         {QStringLiteral("%50\\%\\_'%")},
         true},
        {"line pieces alone keep lines without a header",
         {Text(StatsFilter::Contains, "a.tablecode", QStringLiteral("XM")), Text(StatsFilter::Contains, "a.name", QStringLiteral("项"))},
         QStringLiteral("1=1 and a.tablecode like ? escape '\\' and a.name like ? escape '\\'"),
         {QStringLiteral("%XM%"), QStringLiteral("%项%")},
         false},
    };
    for (const Case &c : cases) {
        const StatsCondition condition = BuildStatsCondition(c.filters);
        EXPECT_EQ(condition.sql, c.sql) << c.what;
        EXPECT_EQ(condition.params, c.params) << c.what;
        EXPECT_EQ(condition.onHeader, c.onHeader) << c.what;
    }
}

TEST(StatsConditionTest, DateRangesAreHalfOpenSoTheWholeLastDayCounts)
{
    StatsFilter voided{StatsFilter::DateRange, QStringLiteral("b.zfdate"), true};
    voided.from = QDate(2026, 3, 1);
    voided.to = QDate(2026, 3, 31);
    const StatsCondition condition = BuildStatsCondition({voided});
    EXPECT_EQ(condition.sql, QStringLiteral("1=1 and b.zfdate>=? and b.zfdate<?"));
    EXPECT_EQ(condition.params, (QVariantList{QStringLiteral("2026-03-01"), QStringLiteral("2026-04-01")}));
    EXPECT_EQ(StatsLineSource(condition), QStringLiteral("ss_saledetail a join ss_sale b on a.saleid=b.saleid"));
}

TEST(StatsConditionTest, TheOpeningConditionIsThisMonthUpToTodayNotVoided)
{
    const StatsCondition condition = OpeningStatsCondition(QDate(2024, 3, 15));
    EXPECT_EQ(condition.sql, QStringLiteral("1=1 and b.billdate>=? and b.billdate<? and b.billstate=?"));
    EXPECT_EQ(condition.params, (QVariantList{QStringLiteral("2024-03-01"), QStringLiteral("2024-03-16"), 0}));
    EXPECT_TRUE(condition.onHeader);
    EXPECT_EQ(StatsLineSource(BuildStatsCondition({})),
              QStringLiteral("ss_saledetail a left join ss_sale b on a.saleid=b.saleid"));
}
