/*
 * Checks that the statement built by SummaryStatement yields the same totals as a direct group-by
 * over the sale lines joined to their headers. The fixture fills a data file with repeatable
 * pseudo-random slips; both statements then pass through one loader, which turns rows into sorted
 * texts that compare as plain lists. Every case also says whether the statement must name the
 * table of kept sums, so a right total reached by the wrong route fails too. The second test runs
 * one unchanged statement before and after a slip changes.
 */
#include "tests/support/DataFileAccess.h"
#include "tests/support/TempProgramFolder.h"

#include "core/data/DataHelpers.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "slips/SS_SaleTotal1.h"
#include "tests/stats/StatsFilterMakers.h"

#include <QMap>
#include <gtest/gtest.h>

#include <random>

// The summary statistics that add up the sums kept per month (ss_salemonthsum) give what the plain
// grouping of the lines gives, for every header dimension and the month, with and without the month
// split, over the whole file, whole months, months covered in part at either edge and state filters.
namespace {

class SummaryMonthSums : public ::testing::Test
{
protected:
    SummaryMonthSums()
    {
        folder.setOperator(QStringLiteral("管理员"), true);
        // Slips from 2025-11 to 2026-04 with every header column partly empty, names that differ
        // only in case, empty quantities and amounts, slips without lines, bill dates that name no
        // day of their month, and lines without a header.
        std::mt19937 random(20260320);
        // The index is taken modulo the size, so the list must not be empty.
        const auto pick = [&](const QVariantList &values) { return values.at(int(random() % values.size())); };
        // Null and empty text are both drawn because SQL groups them apart unless the dimension
        // expression merges them; load prints both as empty text but keeps the rows separate.
        const QVariantList names{QStringLiteral("甲公司"), QStringLiteral("乙公司"), QStringLiteral("abc"),
                                 QStringLiteral("ABC"), QString(), QVariant()};
        const QVariantList others{QStringLiteral("王"), QStringLiteral("李"), QVariant()};
        // Every amount has at most two decimals, so comparing in cents loses nothing.
        const QVariantList amounts{0.1, 0.2, 2.5, 12.34, 1000.05, QVariant()};
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        qint64 lineId = 0;
        for (int slip = 1; slip <= 400; ++slip) {
            // The six months have 30+31+31+28+31+30 = 181 days, so offsets 0 to 180 end exactly on
            // 2026-04-30.
            QVariant date = QDate(2025, 11, 1).addDays(int(random() % 181)).toString(QStringLiteral("yyyy-MM-dd"));
            // Slips 37, 74 and so on up to 370, ten in all, take one of the irregular dates
            // instead.
            if (slip % 37 == 0)
                date = pick({QStringLiteral("2026-02-00"), QStringLiteral("2026-03"), QStringLiteral("2026-01-15 08:30:00"),
                             QVariant()});
            // Every fifth slip gets state 2. The braces matter: elements of a braced list are
            // evaluated left to right, so the draws reach the columns in a fixed order.
            connection.exec(QStringLiteral("insert into ss_sale(saleid,billcode,billdate,billstate,kh_name,zg_name,kj_name,"
                                           "skr_name,ywy_name,department_name,skfs_name) values(?,?,?,?,?,?,?,?,?,?,?)"),
                            {slip, QStringLiteral("FK-%1").arg(slip), date, slip % 5 == 0 ? 2 : 0, pick(names), pick(others),
                             pick(others), pick(others), pick(others), pick(others), pick(others)});
            // The draw happens once, in the loop's start, and gives 0 to 3 lines; a slip that
            // draws 0 stays without lines.
            for (int line = int(random() % 4); line > 0; --line)
                connection.exec(QStringLiteral("insert into ss_saledetail(saledetailid,saleid,tablecode,name,qty,amt) "
                                               "values(?,?,'XM1','项目1',?,?)"),
                                {++lineId, slip, pick(amounts), pick(amounts)});
        }
        // Header 999 lies above the last slip, 400, so the left join finds nothing and every
        // header column of this line is null.
        connection.exec(QStringLiteral("insert into ss_saledetail(saledetailid,saleid,qty,amt) values(?,999,2,3.5)"), {++lineId});
        transaction.commit();
    }

    // The rows of a statement as the window loads them: month, value (without case: the grouping
    // ignores it) and totals in cents.
    static QStringList load(const QString &from, const QString &fields, const QString &order, const QVariantList &params)
    {
        db::MemTable rows;
        LoadTableData(rows, 0, from, fields, order, 1, QString(), params);
        // The result itself tells whether it is split by month, so one loader serves both forms.
        const bool byMonth = rows.hasField(QStringLiteral("by_date"));
        QStringList texts;
        for (int row = 0; row < rows.rowCount(); ++row) {
            // A row of 2026-02 for ABC with quantity 12.34 and amount 2.5 becomes
            // "2026-02|abc|1234|250"; without the month split it starts with "|". Rounding to
            // cents hides the last-bit differences that adding the same doubles in another order
            // can leave.
            texts << (byMonth ? rows.value(row, QStringLiteral("by_date")).toString() : QString()) + u'|'
                         + rows.value(row, QStringLiteral("by_name")).toString().toLower() + u'|'
                         + QString::number(qRound64(rows.value(row, QStringLiteral("by_totalqty")).toDouble() * 100)) + u'|'
                         + QString::number(qRound64(rows.value(row, QStringLiteral("by_totalamt")).toDouble() * 100));
        }
        // The two statements may deliver groups in different orders; sorting leaves only the
        // content to compare.
        texts.sort();
        return texts;
    }

    // The plain grouping of the lines under condition.
    static QStringList plain(const StatsCondition &condition, int kind, bool byMonth)
    {
        const QString dimension = TFrm_SS_SaleTotal1::Dimensions().value(kind);
        // The first seven characters give the month for irregular dates too: "2026-01-15 08:30:00"
        // counts under 2026-01, "2026-03" stays as it is, and a null date forms a null month.
        const QString month = QStringLiteral("substr(b.billdate,1,7)");
        // The grouping sits in a subquery so that load can select from it like a table. A group
        // whose quantities are all null sums to null, which the outer ifnull turns into 0.
        const QString from = QStringLiteral("(select ") + (byMonth ? month + QStringLiteral(" as by_date,") : QString())
                             + dimension
                             + QStringLiteral(" as by_name,sum(a.qty) as qty,sum(a.amt) as amt from ss_saledetail a "
                                              "left join ss_sale b on a.saleid=b.saleid where ")
                             + condition.sql + QStringLiteral(" group by ") + (byMonth ? month + u',' : QString())
                             + dimension + QStringLiteral(") x");
        return load(from, QStringLiteral("ifnull(x.qty,0) as by_totalqty,ifnull(x.amt,0) as by_totalamt,")
                              + (byMonth ? QStringLiteral("x.by_date as by_date,") : QString()) + QStringLiteral("x.by_name as by_name"),
                    QStringLiteral("by_name"), condition.params);
    }

    // As a member it is constructed before the constructor's body opens a connection, and it
    // outlives the test body.
    TempProgramFolder folder;
};

TEST_F(SummaryMonthSums, EqualThePlainGroupingOfTheLines)
{
    struct Case {
        const char *what;
        QList<StatsFilter> filters;
        bool kept;  // answered through the kept rows
    };
    // The edge cases differ in how much of a month they cover: January 10 to March 20 takes 22 and
    // 20 of 31 days, January 25 to March 5 only 7 and 5. From December 3 to February 10 it is 29
    // of 31 and 10 of 28, one edge of each kind.
    const Case cases[] = {
        {"the whole file, lines without a header too", {}, true},
        {"the whole file, not voided", {State(1)}, true},
        {"the whole file, voided", {State(2)}, true},
        {"whole months", {Dates(QDate(2026, 1, 1), QDate(2026, 2, 28)), State(1)}, true},
        {"one whole month", {Dates(QDate(2026, 2, 1), QDate(2026, 2, 28))}, true},
        {"mostly covered edge months: kept less the rest",
         {Dates(QDate(2026, 1, 10), QDate(2026, 3, 20)), State(1)},
         true},
        {"little covered edge months: their slips", {Dates(QDate(2026, 1, 25), QDate(2026, 3, 5)), State(2)}, true},
        {"one edge of each kind across the year", {Dates(QDate(2025, 12, 3), QDate(2026, 2, 10))}, true},
        {"most of one month", {Dates(QDate(2026, 3, 2), QDate(2026, 3, 29)), State(1)}, true},
        {"a few days", {Dates(QDate(2026, 3, 10), QDate(2026, 3, 12)), State(1)}, false},
        {"an empty range", {Dates(QDate(2026, 3, 12), QDate(2026, 3, 10))}, false},
        {"another header filter", {Dates(QDate(2026, 1, 1), QDate(2026, 2, 28)), [] {
                                       StatsFilter payee{StatsFilter::Equals, QStringLiteral("b.kh_name"), true};
                                       payee.text = QStringLiteral("abc");
                                       return payee;
                                   }()},
         false},
    };
    // Two empty lists are equal too, so the rows compared are counted to show that the kept route
    // really delivered data.
    int keptRows = 0;
    for (const Case &c : cases) {
        const StatsCondition condition = BuildStatsCondition(c.filters);
        for (int kind = 2; kind < TFrm_SS_SaleTotal1::Dimensions().size(); ++kind) {
            for (const bool byMonth : {false, true}) {
                const auto statement = TFrm_SS_SaleTotal1::SummaryStatement(condition, kind, byMonth);
                // The route is read from the statement's text; the expectation does not stop the
                // loop, so the totals are still compared after a wrong route.
                EXPECT_EQ(statement.from.contains(QStringLiteral("ss_salemonthsum")), c.kept) << c.what;
                const QStringList rows = load(statement.from, statement.fields, statement.order, statement.params);
                EXPECT_EQ(rows, plain(condition, kind, byMonth)) << c.what << ", kind " << kind << (byMonth ? ", by month" : "");
                keptRows += c.kept ? rows.size() : 0;
            }
        }
    }
    EXPECT_GT(keptRows, 500) << "the cases have rows to compare";
}

// The summary through the kept rows follows a change of a slip at once: a void takes the slip out
// of the valid slips' totals of its month.
TEST_F(SummaryMonthSums, FollowAVoidAtOnce)
{
    // The range covers all six months from first to last day.
    const StatsCondition condition = BuildStatsCondition({Dates(QDate(2025, 11, 1), QDate(2026, 4, 30)), State(1)});
    const auto statement = TFrm_SS_SaleTotal1::SummaryStatement(condition, 9, false);
    const QStringList before = load(statement.from, statement.fields, statement.order, statement.params);
    // The slip must be valid and have a line with an amount, otherwise voiding it need not change
    // a total. The two underscores match exactly two characters, which leaves out longer and
    // shorter dates.
    exec(QStringLiteral("update ss_sale set billstate=2 where saleid in (select saleid from ss_saledetail "
                        "where amt is not null and saleid in (select saleid from ss_sale where billstate=0 "
                        "and billdate like '2026-02-__') limit 1)"));
    const QStringList after = load(statement.from, statement.fields, statement.order, statement.params);
    // The first check proves that the update hit a slip that counts, the second that the new
    // totals are the right ones.
    EXPECT_NE(after, before);
    EXPECT_EQ(after, plain(condition, 9, false));
}

} // namespace
