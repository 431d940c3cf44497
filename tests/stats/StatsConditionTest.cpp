/*
 * Feeds lists of StatsFilter to BuildStatsCondition and compares the SQL text, the bound
 * parameters and the flags that come back, without opening a data file. The resulting condition is
 * then passed on to StatsLineSource, which picks the join, and to SplitByMonths, which says
 * whether kept month rows can answer and which days must be added or taken away. The larger tests
 * are tables of cases run through one loop, so a new rule needs a new row and no new checks.
 */
#include "slips/SaleStatsCondition.h"
#include "tests/stats/StatsFilterMakers.h"

#include <gtest/gtest.h>

namespace {

// The column name is Latin-1 and goes into the SQL as written, while the text is a QString because
// it may be Chinese and is bound as a parameter.
StatsFilter Text(StatsFilter::Kind kind, const char *column, const QString &text, bool ticked = true)
{
    StatsFilter filter{kind, QLatin1String(column), ticked};
    filter.text = text;
    return filter;
}

} // namespace

// The leading 1=1 lets each piece be appended as " and ..." and leaves a valid condition when no
// piece is added.
TEST(StatsConditionTest, TickedPiecesAreBoundInOrderAndUntickedOrEmptyOnesAddNothing)
{
    struct Case {
        const char *what;
        QList<StatsFilter> filters;
        QString sql;
        QVariantList params;
        // True where an added piece tests a b. column. A filter that adds nothing leaves it false,
        // even if its own column is in b.
        bool onHeader;
    };
    // The number given to State is a choice, not the stored value: 0 adds no piece, 1 binds 0 and
    // 2 binds 2. For the contains case, 50%_' gets a backslash before % and before _, then a % at
    // both ends, giving %50\%\_'%; the quote needs no escape because the value is bound.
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
    // EXPECT lets the remaining cases run after a failure, and c.what tells which one failed.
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
    // The last day is given inclusively but bound as the following day with "<". A stamp of
    // 2026-03-31 23:10:00 sorts below 2026-04-01, whereas "<=2026-03-31" would drop it, being the
    // longer text.
    voided.to = QDate(2026, 3, 31);
    const StatsCondition condition = BuildStatsCondition({voided});
    EXPECT_EQ(condition.sql, QStringLiteral("1=1 and b.zfdate>=? and b.zfdate<?"));
    EXPECT_EQ(condition.params, (QVariantList{QStringLiteral("2026-03-01"), QStringLiteral("2026-04-01")}));
    // A test on b cannot hold for a line without a header, so the inner join loses no line here.
    EXPECT_EQ(StatsLineSource(condition), QStringLiteral("ss_saledetail a join ss_sale b on a.saleid=b.saleid"));
}

TEST(StatsConditionTest, TheOpeningConditionIsThisMonthUpToTodayNotVoided)
{
    // The 15th becomes the exclusive bound 2024-03-16, and the lower bound is the first of the
    // same month.
    const StatsCondition condition = OpeningStatsCondition(QDate(2024, 3, 15));
    EXPECT_EQ(condition.sql, QStringLiteral("1=1 and b.billdate>=? and b.billdate<? and b.billstate=?"));
    EXPECT_EQ(condition.params, (QVariantList{QStringLiteral("2024-03-01"), QStringLiteral("2024-03-16"), 0}));
    EXPECT_TRUE(condition.onHeader);
    // With no filters, the left join keeps lines that have no header.
    EXPECT_EQ(StatsLineSource(BuildStatsCondition({})),
              QStringLiteral("ss_saledetail a left join ss_sale b on a.saleid=b.saleid"));
}

TEST(StatsConditionTest, SplitByMonthsReadsTheKeptRowsOfMonthsMostlyCovered)
{
    using Days = StatsMonthSplit::Days;
    // Writes each range as "from~to" with both days included, joined by commas; no ranges give an
    // empty text.
    const auto text = [](const QList<Days> &ranges) {
        QStringList texts;
        for (const Days &days : ranges)
            texts << days.from.toString(Qt::ISODate) + u'~' + days.to.toString(Qt::ISODate);
        return texts.join(u',');
    };
    struct Case {
        const char *what;
        QDate from;
        QDate to;
        bool usesKeptRows;
        // The end is exclusive, the first day after the last kept month. Null dates print as
        // nothing, so "~" means no kept month.
        QString months;  // "first~end" of the kept months
        // Days of the range outside the kept months, to be counted from the lines themselves.
        QString added;
        // Days inside the kept months but outside the range, to be subtracted. Kept months plus
        // added minus taken must equal the range.
        QString taken;
    };
    // 10 January to 20 March covers 22 and 20 of 31 days at its edges, so all three months are
    // kept and the uncovered days taken off. 25 January to 5 March covers 7 and 5, so February
    // alone is kept and the edge days are added. Exactly half is not enough: 15 to 28 February is
    // 14 of 28 days.
    const Case cases[] = {
        {"whole months", {2026, 1, 1}, {2026, 2, 28}, true, "2026-01-01~2026-03-01", "", ""},
        {"edges mostly covered",
         {2026, 1, 10},
         {2026, 3, 20},
         true,
         "2026-01-01~2026-04-01",
         "",
         "2026-01-01~2026-01-09,2026-03-21~2026-03-31"},
        {"edges little covered",
         {2026, 1, 25},
         {2026, 3, 5},
         true,
         "2026-02-01~2026-03-01",
         "2026-01-25~2026-01-31,2026-03-01~2026-03-05",
         ""},
        {"most of one month", {2024, 2, 2}, {2024, 2, 28}, true, "2024-02-01~2024-03-01", "", "2024-02-01~2024-02-01,2024-02-29~2024-02-29"},
        {"a few days", {2026, 3, 10}, {2026, 3, 12}, false, "~", "2026-03-10~2026-03-12", ""},
        {"half of two months, in one range", {2026, 2, 15}, {2026, 3, 14}, false, "~", "2026-02-15~2026-03-14", ""},
        {"an empty range", {2026, 3, 12}, {2026, 3, 10}, false, "~", "", ""},
    };
    for (const Case &c : cases) {
        StatsFilter dates{StatsFilter::DateRange, QStringLiteral("b.billdate"), true};
        dates.from = c.from;
        dates.to = c.to;
        // The state filter goes along to show that it does not stop the split and that its value
        // reaches billState.
        const StatsCondition condition = BuildStatsCondition({dates, State(2)});
        EXPECT_TRUE(condition.onBillDateAndStateOnly) << c.what;
        EXPECT_EQ(condition.billState, 2) << c.what;
        const StatsMonthSplit split = SplitByMonths(condition);
        EXPECT_EQ(split.usesKeptRows, c.usesKeptRows) << c.what;
        // Even the reversed range counts as a date condition: it must yield no days, not every
        // month.
        EXPECT_FALSE(split.allMonths) << c.what;
        EXPECT_EQ(split.firstMonth.toString(Qt::ISODate) + u'~' + split.endMonth.toString(Qt::ISODate), c.months) << c.what;
        EXPECT_EQ(text(split.added), c.added) << c.what;
        EXPECT_EQ(text(split.taken), c.taken) << c.what;
    }
}

TEST(StatsConditionTest, OnlyTheBillDateAndStateLetTheKeptRowsAnswer)
{
    // Without a bill-date range there is no limit on the months, so all of them are read.
    EXPECT_TRUE(SplitByMonths(BuildStatsCondition({})).allMonths) << "nothing ticked";
    EXPECT_TRUE(SplitByMonths(BuildStatsCondition({State(1)})).allMonths);
    EXPECT_EQ(BuildStatsCondition({State(1)}).billState, 0);
    StatsFilter dates{StatsFilter::DateRange, QStringLiteral("b.billdate"), true};
    dates.from = QDate(2026, 1, 1);
    dates.to = QDate(2026, 1, 31);
    // Copies kind and days and changes the column alone, so the column is what rules the kept rows
    // out.
    StatsFilter voided = dates;
    voided.column = QStringLiteral("b.zfdate");
    // Each list adds one thing to a range that would qualify alone: a header text, a line text, a
    // void-date range, or the bill-date range a second time.
    const QList<QList<StatsFilter>> others = {
        {dates, Text(StatsFilter::Equals, "b.kh_name", QStringLiteral("甲"))},
        {dates, Text(StatsFilter::Contains, "a.name", QStringLiteral("项"))},
        {dates, voided},
        {dates, dates},
    };
    for (const QList<StatsFilter> &filters : others) {
        const StatsCondition condition = BuildStatsCondition(filters);
        EXPECT_FALSE(condition.onBillDateAndStateOnly) << condition.sql.toStdString();
        EXPECT_FALSE(SplitByMonths(condition).usesKeptRows) << condition.sql.toStdString();
    }
    // An unticked or empty filter tests nothing.
    EXPECT_TRUE(BuildStatsCondition({dates, Text(StatsFilter::Equals, "b.kh_name", QString())}).onBillDateAndStateOnly);
}
