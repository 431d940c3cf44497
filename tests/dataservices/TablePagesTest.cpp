/*
 * Checks that page loads and row counts over one sales table agree with each other and with plain
 * SQL, that the count keeps to one index, and that failures are reported. The fixture fills the
 * table with 61 rows and sets a page size of 30, and the row counts and page bounds in the tests
 * rest on those two numbers. Page contents are compared as ordered lists of row ids, so a wrong
 * sequence fails just as a missing row does.
 */
#include "DataTestSupport.h"

#include "core/data/DataHelpers.h"
#include "core/data/RunningNumberIndexes.h"
#include "platform/db/MemTable.h"

namespace {

class TablePagesTest : public DataFileTest
{
protected:
    void SetUp() override
    {
        SystemSettings settings;
        // With 61 rows this gives pages of 30, 30 and 1. The second test slices its expected pages
        // with a literal 30, so the two must change together.
        settings.PageSize = 30;
        PublishSettings(settings);
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        // Dates cycle through 28 days: id 1 gets 2024-05-02, id 27 gets 2024-05-28 and id 28 wraps
        // to 2024-05-01, so dates repeat across ids. The 41 ids not divisible by 3 get a name
        // holding %6, which QString::arg would take for a place marker if the text passed through
        // it.
        for (int id = 1; id <= 61; ++id)
            connection.exec(QStringLiteral("insert into ss_sale(saleid,billdate,kh_name,billstate) values(?1,?2,?3,0)"),
                            {id, QStringLiteral("2024-05-%1").arg(id % 28 + 1, 2, 10, QLatin1Char('0')),
                             id % 3 ? QStringLiteral("A%6B") : QStringLiteral("其他")});
        transaction.commit();
    }

    static QList<int> ids(const db::MemTable &table)
    {
        // Row order is kept, so comparing two of these lists checks sorting as well as membership.
        QList<int> list;
        for (int row = 0; row < table.rowCount(); ++row)
            list << table.value(row, QStringLiteral("saleid")).toInt();
        return list;
    }
};

} // namespace

TEST_F(TablePagesTest, PagesOfOneCountMatchThePagedLoadOnEitherSide)
{
    // The conditions keep 61, 38 and 41 rows. Ids 9 and 37 share 2024-05-10, so the second order
    // needs saleid to break ties; without it two correct loads could cut pages differently.
    const struct {
        const char *order;
        const char *condition;
    } queries[] = {
        {"saleid desc", ""},
        {"billdate asc,saleid desc", "billdate>='2024-05-10'"},
        {"saleid", "kh_name like 'A%6B'"},
    };
    for (const auto &query : queries) {
        const QString order = QString::fromUtf8(query.order);
        const QString condition = QString::fromUtf8(query.condition);
        // Counted once and handed to each page load below, whereas LoadTableData is given no
        // total; comparing totalRecords and pageCount shows that both ways agree.
        const int total = CountTableRows(QStringLiteral("ss_sale a"), condition);
        // Page 3 holds one row for the first query but lies past the end for the other two, where
        // both loads must still give the same result.
        for (int page = 1; page <= 3; ++page) {
            db::MemTable expected;
            const TableLoad paged = LoadTableData(expected, 1, QStringLiteral("ss_sale a"), QStringLiteral("a.*"), order, page, condition);
            // The key is optional: the page must come out the same with none given and with the
            // unique saleid.
            for (const QString &key : {QString(), QStringLiteral("a.saleid")}) {
                db::MemTable table;
                const TableLoad load = LoadTablePage(table, QStringLiteral("ss_sale a"), QStringLiteral("a.*"), order, page,
                                                     total, condition, {}, key);
                ASSERT_TRUE(load.ok) << query.order << " page " << page;
                EXPECT_EQ(load.totalRecords, paged.totalRecords);
                EXPECT_EQ(load.pageCount, paged.pageCount);
                EXPECT_EQ(ids(table), ids(expected)) << query.order << " / " << query.condition << " page " << page
                                                     << " key " << key.toStdString();
            }
        }
    }
}

// A list ordered by its key alone under a condition an index serves walks the key instead of sorting
// what the condition keeps; pages, totals and order stay those of the plain query, whether the kept
// keys lie together (June, added at the end), apart (one day of May in every four weeks) or nowhere.
TEST_F(TablePagesTest, KeyOrderedPagesUnderAnIndexedConditionMatchThePlainQuery)
{
    {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        // Four ids share each day: 62 to 65 fall on 2024-06-01 and 178 to 181 on 2024-06-30,
        // giving 120 June rows, or four full pages.
        for (int id = 62; id <= 181; ++id)
            connection.exec(QStringLiteral("insert into ss_sale(saleid,billdate,kh_name,billstate) values(?1,?2,'六月',0)"),
                            {id, QStringLiteral("2024-06-%1").arg((id - 62) / 4 + 1, 2, 10, QLatin1Char('0'))});
        transaction.commit();
    }
    // The kept rows number 120, 120, 112, 3 and 0. The fourth keeps ids 1, 29 and 57, the only
    // ones dated 2024-05-02. The second passes its bounds as parameters, so bound values are
    // covered beside literals.
    const struct {
        const char *order;
        const char *condition;
        QVariantList params;
    } queries[] = {
        {"saleid desc", "billdate>='2024-06-01' and billdate<'2024-07-01'", {}},
        {"a.saleid asc", "billdate>=?1 and billdate<?2", {QStringLiteral("2024-06-01"), QStringLiteral("2024-07-01")}},
        {"saleid desc", "billdate>='2024-06-03' and kh_name not like 'x%6y'", {}},
        {"saleid desc", "billdate>='2024-05-02' and billdate<'2024-05-03'", {}},
        {"saleid", "billdate>='2025-01-01'", {}},
    };
    for (const auto &query : queries) {
        const QString order = QString::fromUtf8(query.order);
        const QString condition = QString::fromUtf8(query.condition);
        db::Connection connection(DataConnDefName);
        // This statement has no limit, so the reference list does not depend on the paging code
        // under test.
        db::Statement plain = connection.prepare(QStringLiteral("select a.saleid from ss_sale a where ") + condition
                                                 + QStringLiteral(" order by ") + order);
        plain.bindAll(query.params);
        QList<int> all;
        while (plain.next())
            all << plain.value(0).toInt();
        for (int page = 1; page <= 5; ++page) {
            // Past the end mid gives an empty list, so page 5 must be empty for each query, and
            // page 4 of the 112 rows must hold 22.
            const QList<int> expected = all.mid((page - 1) * 30, 30);
            db::MemTable paged;
            const TableLoad load = LoadTableData(paged, 1, QStringLiteral("ss_sale a"), QStringLiteral("a.*"), order, page,
                                                 condition, query.params);
            ASSERT_TRUE(load.ok) << query.condition;
            EXPECT_EQ(ids(paged), expected) << query.order << " / " << query.condition << " page " << page;
            // The total must stay the full count even on a page that has no rows.
            EXPECT_EQ(load.totalRecords, all.size()) << query.condition << " page " << page;
            db::MemTable keyed;
            ASSERT_TRUE(LoadTablePage(keyed, QStringLiteral("ss_sale a"), QStringLiteral("a.*"), order, page,
                                      int(all.size()), condition, query.params, QStringLiteral("a.saleid"))
                            .ok);
            EXPECT_EQ(ids(keyed), expected) << query.order << " / " << query.condition << " page " << page << " keyed";
        }
    }
}

// Counting every slip reads the narrowest index of the slips, the one on their kind, also beside the
// index a numbering rule running on adds.
TEST_F(TablePagesTest, CountingEverySlipReadsTheSlipKindIndex)
{
    // Column 3 of SQLite's query plan output is the readable step text. Joining all steps means
    // that an extra step also breaks the comparison.
    const auto countPlan = [] {
        db::Connection connection(DataConnDefName);
        db::Statement plan = connection.prepare(QStringLiteral("explain query plan select count(*) as iCnt from ss_sale a"));
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        return steps.join(u'|');
    };
    // The match is on the whole text, so it depends on SQLite's wording of the plan as well as on
    // the index chosen.
    const QString narrowest = QStringLiteral("SCAN TABLE ss_sale USING COVERING INDEX ss_sale_billtype");
    EXPECT_EQ(countPlan(), narrowest);
    // The rule has to be changed before KeepRunningNumberIndexes runs for the new setting to
    // count.
    exec(QStringLiteral("update xt_billconfig set notype=0 where billconfigid in (4,5)"));
    {
        db::Connection connection(DataConnDefName);
        KeepRunningNumberIndexes(connection);
    }
    // Stops the test if the extra index is absent, since the second plan check would then prove
    // nothing.
    ASSERT_EQ(count(QStringLiteral("sqlite_master"), QStringLiteral("name='ss_sale_billcode_tail4'")), 1);
    EXPECT_EQ(countPlan(), narrowest);
    EXPECT_EQ(CountTableRows(QStringLiteral("ss_sale a"), QStringLiteral("1=1")), 61);
}

TEST_F(TablePagesTest, FailuresAreLoggedAndLeaveTheTargetEmpty)
{
    EXPECT_EQ(CountTableRows(QStringLiteral("no_such_table"), QString()), -1);
    // A placeholder left without its value is refused, not counted as NULL.
    EXPECT_EQ(CountTableRows(QStringLiteral("ss_sale a"), QStringLiteral("a.saleid>?1 and a.kh_name=?2"), {1}), -1);
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("1 values for 2 placeholders")));
    db::MemTable table;
    // A field put in beforehand shows that the failed load empties the target, not merely that it
    // adds nothing.
    table.addField(QStringLiteral("x"));
    // The order names no existing column, so the query fails although the table and the total of
    // 61 are right.
    const TableLoad load = LoadTablePage(table, QStringLiteral("ss_sale a"), QStringLiteral("a.*"), QStringLiteral("nope"), 1, 61, QString());
    EXPECT_FALSE(load.ok);
    EXPECT_EQ(table.fieldCount(), 0);
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("[A_10000]")));
}
