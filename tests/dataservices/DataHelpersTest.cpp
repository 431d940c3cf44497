/*
 * Exercises the general table helpers on a test database: loading all rows or one page, inserting,
 * updating and deleting records, and adding a named record when it is missing. The load tests
 * compare counts, pages and rows with known data or with a plain count and select. The write tests
 * check the returned text, which is empty on success, and the rows or reloaded table; refusals and
 * failed saves must leave the database dump unchanged. Several failures must also leave their code
 * in the error log.
 */
#include "DataTestSupport.h"

#include "core/data/DataHelpers.h"
#include "core/common/TextHelpers.h"
#include "platform/db/MemTable.h"

namespace {

class DataHelpersTest : public DataFileTest
{
protected:
    // Replaces whatever aa_remark holds with ids 1 to rows, without gaps, so a test can work out
    // the id at any position. Names are padded to three digits, and typeflag is 0 for even ids and
    // 1 for odd ones. One transaction spares a commit for each row.
    void fillRemarks(int rows)
    {
        exec(QStringLiteral("delete from aa_remark"));
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        for (int i = 1; i <= rows; ++i)
            connection.exec(QStringLiteral("insert into aa_remark(remarkid,name,typeflag)values(?1,?2,?3)"),
                            {i, QStringLiteral("备注%1").arg(i, 3, 10, QLatin1Char('0')), i % 2});
        transaction.commit();
    }

    // Starts from a copy of the current settings, so publishing them changes PageSize and leaves
    // the other settings as they were.
    void setPageSize(int pageSize)
    {
        SystemSettings settings = CurrentSettings();
        settings.PageSize = pageSize;
        PublishSettings(settings);
    }
};

// The expected values assume the page size of 30 that the test sets; page counts from 1.
struct PagingCase {
    int rows;
    int page;
    int expectedPages;
    int expectedRowsOnPage;
};

class LoadTableDataPaging : public DataHelpersTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(LoadTableDataPaging, CountsRowsAndPagesAndFetchesOnePage)
{
    const PagingCase c = GetParam();
    fillRemarks(c.rows);
    setPageSize(30);
    db::MemTable table;
    const TableLoad load = LoadTableData(table, 1, QStringLiteral("aa_remark a"), QStringLiteral("a.*"),
                                         QStringLiteral("a.remarkid asc"), c.page, QString());
    EXPECT_TRUE(load.ok);
    EXPECT_EQ(load.totalRecords, c.rows);
    EXPECT_EQ(load.pageCount, c.expectedPages);
    EXPECT_EQ(table.rowCount(), c.expectedRowsOnPage);
    if (c.expectedRowsOnPage > 0) {
        // Ids run without gaps from 1, so page 3 has to begin with (3 - 1) * 30 + 1 = 61. An empty
        // page has no first row to check.
        EXPECT_EQ(table.value(0, QStringLiteral("remarkid")).toInt(), (c.page - 1) * 30 + 1);
    }
}

// 61 rows need a third page for the last one, while 60 rows fill two pages exactly. Asking for
// page 3 of those 60 succeeds with no rows and still reports the true totals; an empty table has 0
// pages, not 1.
INSTANTIATE_TEST_SUITE_P(Pages, LoadTableDataPaging,
                         ::testing::Values(PagingCase{61, 1, 3, 30}, PagingCase{61, 3, 3, 1},
                                           PagingCase{60, 2, 2, 30}, PagingCase{60, 3, 2, 0},
                                           PagingCase{0, 1, 0, 0}));

// The paged load counts only when its page is full (or empty past the first), a join through a
// sub-select, and a page of one table by its row ids first: every shape of query still gets the
// count and the rows of a plain count and select.
TEST_F(DataHelpersTest, PagedLoadGetsTheCountAndRowsOfEveryShapeOfQuery)
{
    setPageSize(30);
    {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        // There is no category 0, so the items whose id divides by 3 find no partner in the left
        // joins and get a NULL name.
        connection.exec(QStringLiteral("insert into aa_goodstype(goodstypeid,name,levelcode) values(1,'一','01'),(2,'二','02')"));
        // Items 1 to 75: category 1, 2 or one that is not there; every fifth one stopped.
        for (int id = 1; id <= 75; ++id)
            connection.exec(QStringLiteral("insert into aa_goods(goodsid,name,goodstypeid,useflag) values(?1,?2,?3,?4)"),
                            {id, QStringLiteral("项目%1").arg(id), id % 3, id % 5 == 0 ? 1 : 0});
        transaction.commit();
    }
    // With these 75 items, useflag=0 keeps 60 rows, two full pages, so page 3 lies past the end.
    // The name filter keeps 13 rows, the level filter 50, so its page 2 holds 20, and the missing
    // category 25. The last query pairs each of 60 items with both categories, giving 120 rows.
    // Each order ends in unique ids, for tied rows could otherwise come in a different order in
    // the two queries compared.
    const struct {
        const char *from;
        const char *order;
        const char *condition;
        int page;
    } queries[] = {
        {"aa_goods a", "goodsid asc", "", 1},
        {"aa_goods a", "goodsid asc", "1=1", 3},
        {"aa_goods a", "a.name desc, goodsid", "a.useflag=0", 2},
        {"aa_goods a", "goodsid desc", "a.useflag=0", 3},           // past the last page
        {"aa_goods a", "goodsid", "a.goodsid<=60", 2},              // a full last page
        {"aa_goods a", "goodsid", "a.name like '%7%'", 1},          // a short first page
        {"aa_goods a", "goodsid", "a.goodsid>1000", 1},             // nothing
        {"aa_goods", "upper(name), goodsid", "useflag=1", 1},       // ordered by an expression
        {"(aa_goods a left join aa_goodstype b on a.goodstypeid=b.goodstypeid)", "a.goodsid asc", "1=1 and a.useflag=0", 1},
        {"(aa_goods a left join aa_goodstype b on a.goodstypeid=b.goodstypeid)", "a.goodsid asc", "b.levelcode like '0%'", 2},
        {"(aa_goods a left join aa_goodstype b on a.goodstypeid=b.goodstypeid)", "a.goodsid asc", "b.name is null", 1},
        {"aa_goods a join aa_goodstype b on b.goodstypeid in (1,2)", "a.goodsid, b.goodstypeid", "a.useflag=0", 2},
    };
    for (const auto &query : queries) {
        const QString from = QString::fromUtf8(query.from);
        const QString order = QString::fromUtf8(query.order);
        const QString condition = QString::fromUtf8(query.condition);
        const QString where = condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
        // The expected total comes from a plain count over the same source and condition, so a new
        // query can be added to the list without working out its numbers by hand.
        const int total = scalar(QStringLiteral("select count(*) from ") + from + where).toInt();
        QStringList expected;
        {
            db::Connection connection(DataConnDefName);
            // The reference page is cut with limit and offset: page 2 skips (2 - 1) * 30 = 30
            // rows.
            db::Statement rows = connection.prepare(QStringLiteral("select goodsid from %1%2 order by %3 limit 30 offset %4")
                                                        .arg(from, where, order, QString::number((query.page - 1) * 30)));
            while (rows.next())
                expected << rows.value(0).toString();
        }
        db::MemTable table;
        const TableLoad load = LoadTableData(table, 1, from, QStringLiteral("goodsid"), order, query.page, condition);
        ASSERT_TRUE(load.ok) << query.from << " / " << query.condition;
        EXPECT_EQ(load.totalRecords, total) << query.from << " / " << query.condition << " page " << query.page;
        // Adding 29 before the division rounds up: 13 rows give 42 / 30 = 1 page, 60 rows give 89
        // / 30 = 2, and no rows give 0.
        EXPECT_EQ(load.pageCount, (total + 29) / 30) << query.from << " / " << query.condition;
        QStringList loaded;
        for (int row = 0; row < table.rowCount(); ++row)
            loaded << table.value(row, 0).toString();
        EXPECT_EQ(loaded, expected) << query.from << " / " << query.condition << " page " << query.page;
        // The separate count has to agree as well, also with an empty condition and with a join as
        // the source.
        EXPECT_EQ(CountTableRows(from, condition), total) << query.from << " / " << query.condition;
    }
}

TEST_F(DataHelpersTest, LoadAllRowsCountsOnePageWhenThereAreRows)
{
    fillRemarks(61);
    db::MemTable table;
    // The second argument 0 asks for all rows: the 61 remarks arrive together and count as one
    // page, where a paged load of 30 would report three.
    TableLoad load = LoadTableData(table, 0, QStringLiteral("aa_remark"), QStringLiteral("remarkid,name"),
                                   QStringLiteral("remarkid desc"), 1, QString());
    EXPECT_TRUE(load.ok);
    EXPECT_EQ(load.totalRecords, 61);
    EXPECT_EQ(load.pageCount, 1);
    ASSERT_EQ(table.rowCount(), 61);
    EXPECT_EQ(table.fieldCount(), 2);
    // Descending order puts the largest id into row 0, which shows that the order text reaches the
    // query.
    EXPECT_EQ(table.value(0, QStringLiteral("remarkid")).toInt(), 61);

    // The same MemTable is loaded again. Ids 2, 4 up to 60 have typeflag 0, which makes 30 rows.
    load = LoadTableData(table, 0, QStringLiteral("aa_remark a"), QStringLiteral("a.*"), QStringLiteral("a.remarkid"), 1,
                         QStringLiteral("a.typeflag=0"));
    EXPECT_EQ(load.totalRecords, 30);

    fillRemarks(0);
    // Without rows the page count drops to 0, even though all rows were asked for.
    load = LoadTableData(table, 0, QStringLiteral("aa_remark"), QStringLiteral("*"), QStringLiteral("remarkid"), 1, QString());
    EXPECT_TRUE(load.ok);
    EXPECT_EQ(load.totalRecords, 0);
    EXPECT_EQ(load.pageCount, 0);
}

TEST_F(DataHelpersTest, LoadBindsConditionParameters)
{
    fillRemarks(5);
    // The quote in the name would end a literal in the SQL text; as a bound value it needs no
    // escaping, either here or in the load below.
    exec(QStringLiteral("update aa_remark set name=?1 where remarkid=3"), {QStringLiteral("O'Neil")});
    db::MemTable table;
    const TableLoad load = LoadTableData(table, 1, QStringLiteral("aa_remark"), QStringLiteral("*"),
                                         QStringLiteral("remarkid"), 1, QStringLiteral("name=?"), {QStringLiteral("O'Neil")});
    EXPECT_EQ(load.totalRecords, 1);
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.value(0, QStringLiteral("remarkid")).toInt(), 3);
}

// A placeholder without its value used to be bound as NULL: the load showed no rows, as if there
// were none. Both the paged count and the rows' query refuse it.
TEST_F(DataHelpersTest, LoadWithTooFewValuesFails)
{
    fillRemarks(5);
    // Both ways of loading are tried: 0 for all rows, 1 for one page.
    for (const int mode : {0, 1}) {
        db::MemTable table;
        // The table is filled beforehand to show that a failed load clears both fields and rows,
        // so a caller can't mistake old content for a result.
        table.addField(QStringLiteral("stale"));
        table.loadRows({{QStringLiteral("x")}});
        const TableLoad load = LoadTableData(table, mode, QStringLiteral("aa_remark"), QStringLiteral("*"),
                                             QStringLiteral("remarkid"), 1, QStringLiteral("typeflag=? and remarkid>?"),
                                             {1});
        EXPECT_FALSE(load.ok) << mode;
        EXPECT_EQ(table.rowCount(), 0) << mode;
        EXPECT_EQ(table.fieldCount(), 0) << mode;
    }
    const QString log = ErrorLogText();
    // One entry for each of the two modes; the text with both numbers lets a reader of the log
    // find the mismatch.
    EXPECT_EQ(log.count(QStringLiteral("[A_10000]")), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("1 values for 2 placeholders"))) << log.toStdString();
}

// A page size of 0 (the setting taken unchecked) used to make every paged load fail.
TEST_F(DataHelpersTest, PageSizeBelowOneCountsAsThirty)
{
    // With the fallback of 30, 61 rows make three pages, and page 2 is a full one.
    fillRemarks(61);
    for (const int pageSize : {0, -5}) {
        setPageSize(pageSize);
        db::MemTable table;
        const TableLoad load = LoadTableData(table, 1, QStringLiteral("aa_remark"), QStringLiteral("*"),
                                             QStringLiteral("remarkid"), 2, QString());
        EXPECT_TRUE(load.ok);
        EXPECT_EQ(load.pageCount, 3);
        EXPECT_EQ(table.rowCount(), 30);
    }
}

// A failed load used to be visible only in the error log; the caller now learns of it too.
TEST_F(DataHelpersTest, FailedLoadIsReportedAndLogged)
{
    // The old field and row must be gone after the failure, leaving an empty table.
    db::MemTable table;
    table.addField(QStringLiteral("stale"));
    table.loadRows({{QStringLiteral("x")}});
    const TableLoad load = LoadTableData(table, 0, QStringLiteral("no_such_table"), QStringLiteral("*"),
                                         QStringLiteral("1"), 1, QString());
    EXPECT_FALSE(load.ok);
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.fieldCount(), 0);
    const QString log = ErrorLogText();
    EXPECT_TRUE(log.contains(QStringLiteral("[A_10000] [0_-1_0]"))) << log.toStdString();
    // The log quotes the whole statement. It also shows that an empty condition is written as 1=1,
    // which keeps the where clause valid.
    EXPECT_TRUE(log.contains(QStringLiteral("(select * from no_such_table where 1=1 order by 1)"))) << log.toStdString();
}

TEST_F(DataHelpersTest, InsertRecordMakesKeyAndCodeAndReloadsTheRow)
{
    db::MemTable reloaded;
    const QString name = QStringLiteral("O'Neil 服务费");
    // Four columns are named but only three values given: the value for tablecode, the last
    // column, is made during the insert, here XM0001. The duplicate condition goodsid<0 matches no
    // row and so lets the record through. The first argument is 1 because the stored row is to be
    // reloaded into the table passed next.
    const QString result = InsertRecord(
        1, &reloaded, QStringLiteral("aa_goods"), QStringLiteral("name,namecode,useflag,tablecode"),
        QStringLiteral("'%1','FWF',0").arg(EscapeSqlText(name)), QStringLiteral("goodsid<0"), QStringLiteral("项目"),
        QStringLiteral("goodsid"), 1, 1, ItemListFrom, ItemListFields);
    EXPECT_EQ(result, QString());
    ASSERT_EQ(reloaded.rowCount(), 1);
    // The name was escaped for the SQL text and must come back with its single quote.
    EXPECT_EQ(reloaded.value(0, QStringLiteral("name")).toString(), name);
    EXPECT_EQ(reloaded.value(0, QStringLiteral("tablecode")).toString(), QStringLiteral("XM0001"));
    EXPECT_EQ(reloaded.value(0, QStringLiteral("goodsid")).toInt(), 1);
    // The key given out is also recorded in xt_tablekey, from which the insert's key 1 can be told
    // as used.
    EXPECT_EQ(scalar(QStringLiteral("select maxkey from xt_tablekey where tablename='aa_goods'")).toInt(), 1);
}

TEST_F(DataHelpersTest, InsertRecordRefusesADuplicateAndWritesNothing)
{
    exec(QStringLiteral("insert into aa_goods(goodsid,name)values(7,'电费')"));
    const QString before = dumpDatabase();
    // The message is the label passed in followed by a fixed ending; the second call passes an
    // empty label and gets the ending alone.
    EXPECT_EQ(InsertRecord(0, nullptr, QStringLiteral("aa_goods"), QStringLiteral("name"), QStringLiteral("'电费'"),
                           QStringLiteral("name='电费'"), QStringLiteral("项目名称"), QStringLiteral("goodsid"), 0, 0,
                           QString(), QString()),
              QStringLiteral("项目名称重复！"));
    // An empty duplicate condition counts the whole table.
    EXPECT_EQ(InsertRecord(0, nullptr, QStringLiteral("aa_goods"), QStringLiteral("name"), QStringLiteral("'水费'"),
                           QString(), QString(), QStringLiteral("goodsid"), 0, 0, QString(), QString()),
              QStringLiteral("重复！"));
    // Covers both refused calls at once: neither a record nor a used-up key may remain.
    EXPECT_EQ(dumpDatabase(), before);
}

TEST_F(DataHelpersTest, InsertRecordFailureRollsBackTheKey)
{
    const QString before = dumpDatabase();
    // The duplicate check passes, as no goodsid is below 0, and then the unknown column makes the
    // insert itself fail. A key counter raised on the way has to be rolled back too, or the dumps
    // would differ.
    EXPECT_EQ(InsertRecord(0, nullptr, QStringLiteral("aa_goods"), QStringLiteral("no_column"), QStringLiteral("1"),
                           QStringLiteral("goodsid<0"), QString(), QStringLiteral("goodsid"), 0, 0, QString(), QString()),
              QStringLiteral("保存失败！"));
    EXPECT_EQ(dumpDatabase(), before);
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("[A_10001]")));
}

// The conditions pull in opposite directions: the update is refused when existence matches no row,
// and also when duplicate matches one.
struct UpdateCase {
    const char *table;
    const char *existence;
    const char *duplicate;
    const char *expected;
};

class UpdateRecordChecks : public DataHelpersTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateRecordChecks, RefuseWithTheTableText)
{
    // Replaces a style with id 1 if there is one, so the setup works whatever styles the database
    // already holds.
    exec(QStringLiteral("insert or replace into pr_printcfg(printcfgid,stylename)values(1,'样式一')"));
    exec(QStringLiteral("insert into aa_goods(goodsid,name)values(1,'电费')"));
    const UpdateCase c = GetParam();
    const QString table = QString::fromUtf8(c.table);
    // The tables name their key column differently; the assignment, the row condition and the key
    // argument are all built from this name.
    const QString key = table == QLatin1String("pr_printcfg") ? QStringLiteral("printcfgid") : QStringLiteral("goodsid");
    const QString before = dumpDatabase();
    EXPECT_EQ(UpdateRecord(0, nullptr, table, key + QStringLiteral("=") + key, QString::fromUtf8(c.existence),
                           QString::fromUtf8(c.duplicate), key + QStringLiteral("=1"), QString(), key, QString()),
              QString::fromUtf8(c.expected));
    EXPECT_EQ(dumpDatabase(), before);
}

// Only id 1 is stored, so a condition on id 9 finds nothing and one on id 1 finds the row.
// pr_printcfg has its own wording for both refusals, while aa_goods gets the general one. In the
// last case the empty duplicate condition counts the whole table, and its single row is enough for
// a refusal.
INSTANTIATE_TEST_SUITE_P(
    Checks, UpdateRecordChecks,
    ::testing::Values(UpdateCase{"pr_printcfg", "printcfgid=9", "printcfgid<0", "保存失败！该样式不存在！"},
                      UpdateCase{"aa_goods", "goodsid=9", "goodsid<0", "保存失败！该资料不存在！"},
                      UpdateCase{"pr_printcfg", "printcfgid=1", "printcfgid=1", "保存失败！样式名称重复！"},
                      UpdateCase{"aa_goods", "goodsid=1", "goodsid=1", "保存失败！该资料已存在！"},
                      UpdateCase{"aa_goods", "goodsid=1", "", "保存失败！该资料已存在！"}));

TEST_F(DataHelpersTest, UpdateRecordWritesAndReloads)
{
    exec(QStringLiteral("insert into aa_goods(goodsid,name)values(1,'电费')"));
    db::MemTable reloaded;
    // The empty existence condition doesn't stop the update here, and goodsid<0 finds no
    // duplicate. The first argument 1 has the changed row read back into the table, with the
    // source, order and field list given last.
    EXPECT_EQ(UpdateRecord(1, &reloaded, QStringLiteral("aa_goods"),
                           QStringLiteral("name='%1'").arg(EscapeSqlText(QStringLiteral("D'Arcy"))), QString(),
                           QStringLiteral("goodsid<0"), QStringLiteral("goodsid=1"), QStringLiteral("aa_goods"),
                           QStringLiteral("goodsid"), QStringLiteral("*")),
              QString());
    ASSERT_EQ(reloaded.rowCount(), 1);
    EXPECT_EQ(reloaded.value(0, QStringLiteral("name")).toString(), QStringLiteral("D'Arcy"));
}

TEST_F(DataHelpersTest, DeleteRecordsDeletesOrReportsFailure)
{
    exec(QStringLiteral("insert into aa_goods(goodsid,name)values(1,'a'),(2,'b')"));
    EXPECT_EQ(DeleteRecords(QStringLiteral("aa_goods"), QStringLiteral("goodsid=1")), QString());
    EXPECT_EQ(count(QStringLiteral("aa_goods")), 1);
    // A failing statement is reported as text and logged; the next call shows that deleting still
    // works afterwards.
    EXPECT_EQ(DeleteRecords(QStringLiteral("no_such_table"), QString()), QStringLiteral("删除失败！"));
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("[A_10003]")));
    // An empty condition deletes every row of the table, here the remaining item 2, so a caller
    // must not pass one by accident.
    EXPECT_EQ(DeleteRecords(QStringLiteral("aa_goods"), QString()), QString());
    EXPECT_EQ(count(QStringLiteral("aa_goods")), 0);
}

// The helper works on the caller's connection inside its open transaction, so the new rows become
// permanent only with the commit below.
TEST_F(DataHelpersTest, EnsureNamedRecordAddsOnlyMissingNames)
{
    db::Connection connection(DataConnDefName);
    db::Transaction transaction(connection);
    EnsureNamedRecord(connection, QStringLiteral("个"), QStringLiteral("aa_unit"), QStringLiteral("unitid"));
    EnsureNamedRecord(connection, QStringLiteral("吨"), QStringLiteral("aa_unit"), QStringLiteral("unitid"));
    // A failure is logged and leaves the caller's transaction usable.
    EnsureNamedRecord(connection, QStringLiteral("x"), QStringLiteral("no_such_table"), QStringLiteral("id"));
    EnsureNamedRecord(connection, QStringLiteral("O'Neil"), QStringLiteral("aa_chargetype"),
                      QStringLiteral("chargetypeid"));
    transaction.commit();
    // Two names were asked for, yet only the second is new: it becomes row 6 of six, so the first
    // was found among the five units already there.
    EXPECT_EQ(count(QStringLiteral("aa_unit")), 6);
    EXPECT_EQ(scalar(QStringLiteral("select namecode from aa_unit where unitid=6")).toString(), QStringLiteral("D"));
    // The name with a quote was added after the failed call, so its presence proves that the
    // failure did not end the transaction.
    EXPECT_EQ(scalar(QStringLiteral("select name from aa_chargetype where chargetypeid=7")).toString(),
              QStringLiteral("O'Neil"));
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("[B_10009]")));
}

} // namespace
