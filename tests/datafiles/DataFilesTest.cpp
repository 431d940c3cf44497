#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "tests/support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the first column of each row as text, in the order the query gives. A null becomes an
// empty string, so callers that must tell the two apart read the value themselves.
QStringList column(db::Connection &connection, const QString &sql, const QVariantList &params = {})
{
    db::Statement query = connection.prepare(sql);
    query.bindAll(params);
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

// Opens a connection of its own that is closed again on return, so no handle on the file is left
// behind. SQLite's internal tables, such as the sqlite_sequence it adds for autoincrement keys,
// are filtered out; the rest come sorted by name.
QStringList tablesOf(const QString &definition)
{
    db::Connection connection(definition);
    QStringList tables = column(connection, QStringLiteral("select name from sqlite_master where type='table' and "
                                                           "name not like 'sqlite_%' order by name"));
    return tables;
}

// Column names come in the order of the table's definition, which the key and layout tests depend
// on. SQLite returns no rows for an unknown table, so a misspelt name gives an empty list and not
// an error.
QStringList columnsOf(db::Connection &connection, const QString &table)
{
    db::Statement query = connection.prepare(QStringLiteral("pragma table_info(") + table + QLatin1Char(')'));
    QStringList columns;
    while (query.next())
        columns << query.value(QStringLiteral("name")).toString();
    return columns;
}

// The key column of a table by the naming rule: the name without its prefix, then "id".
QString keyColumnOf(const QString &table)
{
    // Every prefix in use has three characters, underscore included: aa_goods becomes goodsid.
    return table.mid(3) + QStringLiteral("id");
}

// Must stay sorted by name, because it is compared as a whole with the sorted result of tablesOf.
// A new table in the data file needs an entry here, and is then also covered by the key and
// counter tests.
const QStringList DataTables = {
    QStringLiteral("aa_chargemodal"),  QStringLiteral("aa_chargemodaldetail"), QStringLiteral("aa_chargetype"),
    QStringLiteral("aa_company"),      QStringLiteral("aa_companytype"),       QStringLiteral("aa_department"),
    QStringLiteral("aa_goods"),        QStringLiteral("aa_goodstype"),         QStringLiteral("aa_remark"),
    QStringLiteral("aa_staff"),        QStringLiteral("aa_stafflvcfg"),        QStringLiteral("aa_unit"),
    QStringLiteral("pr_printcfg"),     QStringLiteral("ss_sale"),              QStringLiteral("ss_saledetail"),
    QStringLiteral("ss_salemonthsum"), QStringLiteral("ss_salesum"),           QStringLiteral("xt_accountset"),
    QStringLiteral("xt_authoritydetail"), QStringLiteral("xt_baklog"),         QStringLiteral("xt_billconfig"),
    QStringLiteral("xt_log"),          QStringLiteral("xt_tablekey"),          QStringLiteral("xt_userinfo"),
    QStringLiteral("xt_userloginpwd"),
};

// Looked up one by one by name, so the order here carries no meaning.
const QStringList DigitColumns = {
    QStringLiteral("f1"), QStringLiteral("j1"),  QStringLiteral("y1"),  QStringLiteral("s1"),  QStringLiteral("b1"),
    QStringLiteral("q1"), QStringLiteral("w1"),  QStringLiteral("sw1"), QStringLiteral("bw1"), QStringLiteral("qw1"),
    QStringLiteral("yy1"), QStringLiteral("sy1"), QStringLiteral("by1"), QStringLiteral("qy1"),
};

} // namespace

TEST(DataFiles, NamesFollowTheVersion)
{
    // The version in the file names is set up here, since this test builds no program folder. Only
    // paths are compared; no file is opened.
    InitFixedGlobals();
    EXPECT_EQ(DataFilePath(QStringLiteral("/p")), QStringLiteral("/p/TP_datacfg13.1.db"));
    EXPECT_EQ(GridFilePath(QStringLiteral("/p")), QStringLiteral("/p/TP_gridcfg13.1.db"));
    EXPECT_EQ(UpdateFilePath(QStringLiteral("/p")), QStringLiteral("/p/TP_updatecfg13.1.db"));
}

TEST(DataFiles, EachFileHoldsExactlyItsTables)
{
    TempProgramFolder folder;
    // Whole lists are compared, so an extra table fails the test just as a missing one does.
    EXPECT_EQ(tablesOf(DataConnDefName), DataTables);
    EXPECT_EQ(tablesOf(GridCfgConnDefName), QStringList{QStringLiteral("xt_gridcfg")});
    EXPECT_EQ(tablesOf(UpdateCfgConnDefName), QStringList{QStringLiteral("detaildb")});
}

TEST(DataFiles, EveryTableStartsWithItsKey)
{
    TempProgramFolder folder;
    db::Connection connection(DataConnDefName);
    for (const QString &table : DataTables) {
        // Three tables depart from the naming rule. The rule would give ss_salesum the key
        // salesumid, for example, but its rows are keyed by the slip and so start with saleid.
        const QString expected = table == QStringLiteral("xt_tablekey")      ? QStringLiteral("tablename")
                                 : table == QStringLiteral("ss_saledetail") ? QStringLiteral("saledetailid")
                                 : table == QStringLiteral("ss_salesum")    ? QStringLiteral("saleid")
                                 : table == QStringLiteral("ss_salemonthsum") ? QStringLiteral("groupkey")
                                                                            : keyColumnOf(table);
        // value(0) gives an empty string for a table without columns, so a missing table shows up
        // as a failed comparison and not as a crash.
        EXPECT_EQ(columnsOf(connection, table).value(0), expected) << table.toStdString();
    }
    EXPECT_EQ(columnsOf(connection, QStringLiteral("ss_saledetail")).value(1), QStringLiteral("saleid"));
    db::Connection grid(GridCfgConnDefName);
    EXPECT_EQ(columnsOf(grid, QStringLiteral("xt_gridcfg")).value(0), QStringLiteral("gridcfgid"));
    db::Connection update(UpdateCfgConnDefName);
    // The update table is compared in full, so both its set of columns and their order are fixed.
    EXPECT_EQ(columnsOf(update, QStringLiteral("detaildb")),
              (QStringList{QStringLiteral("recid"), QStringLiteral("content"), QStringLiteral("flag"),
                           QStringLiteral("versionno")}));
}

TEST(DataFiles, SlipsAndLinesCarryTheFourteenDigitColumns)
{
    TempProgramFolder folder;
    db::Connection connection(DataConnDefName);
    for (const QString &table : {QStringLiteral("ss_sale"), QStringLiteral("ss_saledetail")}) {
        const QStringList columns = columnsOf(connection, table);
        for (const QString &digit : DigitColumns)
            EXPECT_TRUE(columns.contains(digit)) << table.toStdString() << " lacks " << digit.toStdString();
    }
}

TEST(DataFiles, OperatorLayoutsHoldTheSameColumnsAsTheDefaultLayouts)
{
    // An operator's layout is saved by copying the default rows' columns into aa_stafflvcfg.
    TempProgramFolder folder;
    db::Connection data(DataConnDefName);
    db::Connection grid(GridCfgConnDefName);
    QStringList own = columnsOf(data, QStringLiteral("aa_stafflvcfg"));
    QStringList defaults = columnsOf(grid, QStringLiteral("xt_gridcfg"));
    // Two key columns precede the layout columns in the operator's table, but only one in the
    // default table. This check stops the test if the operator's keys move, because the cut after
    // two columns would then compare the wrong parts.
    ASSERT_EQ(own.mid(0, 2), (QStringList{QStringLiteral("stafflvcfgid"), QStringLiteral("staffid")}));
    // The order must agree as well as the names, so a layout column added to one table has to be
    // added at the same place in the other.
    EXPECT_EQ(own.mid(2), defaults.mid(1));
}

TEST(DataFiles, OperatorLayoutKeysComeFromTheDatabase)
{
    TempProgramFolder folder;
    db::Connection connection(DataConnDefName);
    // Neither insert gives a stafflvcfgid, so the keys 1 and 2 read back below can only come from
    // the database.
    for (int i = 0; i < 2; ++i)
        connection.exec(QStringLiteral("insert into aa_stafflvcfg (staffid,gridname,s_truecolname,m_colno) "
                                       "values (1,'单据查询主项','billcode',1)"));
    EXPECT_EQ(column(connection, QStringLiteral("select stafflvcfgid from aa_stafflvcfg order by stafflvcfgid")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Removing the highest key is what makes the next check meaningful. A plain SQLite integer key
    // takes the largest existing value plus one and would give 2 again; the expected 3 requires an
    // autoincrement key.
    connection.exec(QStringLiteral("delete from aa_stafflvcfg where stafflvcfgid=2"));
    connection.exec(QStringLiteral("insert into aa_stafflvcfg (staffid,gridname) values (1,'x')"));
    EXPECT_EQ(connection.lastInsertId(), 3) << "a key once handed out is never reused";
}

TEST(DataFiles, TheAdministratorCanLogInWithoutPassword)
{
    TempProgramFolder folder;
    db::Connection connection(DataConnDefName);
    // Comparing a null password with text yields null in SQL, not true, so the row is found only
    // through the "is null" branch. That is why an arbitrary text can be bound as the second
    // parameter.
    db::Statement query = connection.prepare(QStringLiteral(
        "select staffid,loginpwd,gly_flag,loginflag,useflag from aa_staff where name=?1 "
        "and (loginpwd=?2 or loginpwd is null) and loginflag=1 and useflag=0"));
    query.bindAll({QStringLiteral("管理员"), QStringLiteral("any text")});
    ASSERT_TRUE(query.next());
    EXPECT_TRUE(query.value(1).isNull());
    EXPECT_EQ(query.value(2).toInt(), 1);
    EXPECT_EQ(query.value(3).toInt(), 1);
    EXPECT_EQ(query.value(4).toInt(), 0);
    EXPECT_FALSE(query.next()) << "exactly one administrator is shipped";
    // Counts without the login conditions, so a second staff row that cannot log in would be
    // noticed too.
    EXPECT_EQ(connection.scalar(QStringLiteral("select count(*) from aa_staff")).toInt(), 1);
}

TEST(DataFiles, SettingsAreTheEighteenSwitchesAndTheSchemaVersion)
{
    TempProgramFolder folder;
    db::Connection connection(DataConnDefName);
    // typeflag=0 keeps the schema version row out of this list. The order by accountsetid is part
    // of the check, so a new setting has to be added at the matching place.
    const QStringList keys = column(
        connection, QStringLiteral("select cfgkey from xt_accountset where typeflag=0 order by accountsetid"));
    EXPECT_EQ(keys, (QStringList{
                        QStringLiteral("pagesize"), QStringLiteral("softname"), QStringLiteral("amtminus"),
                        QStringLiteral("amtunit"), QStringLiteral("printfixed"), QStringLiteral("repeatprint"),
                        QStringLiteral("lower2upper"), QStringLiteral("editbillcode"), QStringLiteral("editbilldate"),
                        QStringLiteral("point_qty"), QStringLiteral("point_price"), QStringLiteral("point_amt"),
                        QStringLiteral("comma_qty"), QStringLiteral("comma_price"), QStringLiteral("comma_amt"),
                        QStringLiteral("autosave_billboxdata"), QStringLiteral("input_companyname"),
                        QStringLiteral("sync_customerdata")}));

    // A missing row and an empty value both come back as empty text. The key list checked above
    // rules out the missing row.
    const auto valueOf = [&](const QString &key) {
        return connection.scalar(QStringLiteral("select cfgvalues from xt_accountset where cfgkey=?1"), {key})
            .toString();
    };
    EXPECT_EQ(valueOf(QStringLiteral("pagesize")), QStringLiteral("30"));
    EXPECT_EQ(valueOf(QStringLiteral("softname")), QString());
    for (const char *key : {"point_qty", "point_price", "point_amt"})
        EXPECT_EQ(valueOf(QString::fromUtf8(key)), QStringLiteral("2")) << key;

    // Every switch is marked as one and holds 0 or 1.
    for (const char *key : {"amtminus", "printfixed", "repeatprint", "lower2upper", "editbillcode", "editbilldate",
                            "comma_qty", "comma_price", "comma_amt", "autosave_billboxdata", "input_companyname",
                            "sync_customerdata"}) {
        db::Statement row = connection.prepare(
            QStringLiteral("select cfgvalues,remark,name from xt_accountset where typeflag=0 and cfgkey=?1"));
        row.bind(1, QString::fromUtf8(key));
        ASSERT_TRUE(row.next()) << key;
        EXPECT_TRUE(QStringList({QStringLiteral("0"), QStringLiteral("1")}).contains(row.value(0).toString())) << key;
        // The remark is the mark of a switch and is compared character by character, including the
        // three spaces between its two halves.
        EXPECT_EQ(row.value(1).toString(), QStringLiteral("1---是   0---否")) << key;
        EXPECT_FALSE(row.value(2).toString().isEmpty()) << key;
    }

    // The version is kept in the same table as the settings, told apart by typeflag=1, and exactly
    // one such row may exist.
    db::Statement version = connection.prepare(
        QStringLiteral("select cfgvalues from xt_accountset where typeflag=1 and cfgkey='dbver'"));
    ASSERT_TRUE(version.next());
    // A fresh file is already at the version the program expects: nothing to upgrade.
    EXPECT_EQ(version.value(0).toString(), QString::number(DbVersion));
    EXPECT_FALSE(version.next());
}

TEST(DataFiles, FiveBillNumberRules)
{
    TempProgramFolder folder;
    db::Connection connection(DataConnDefName);
    // The id and table are joined into one text so that a single comparison covers both. Two
    // rules, 4 and 5, belong to ss_sale, so the table name alone does not identify a rule.
    EXPECT_EQ(column(connection, QStringLiteral("select billconfigid||':'||tablename from xt_billconfig "
                                                "order by billconfigid")),
              (QStringList{QStringLiteral("1:aa_goods"), QStringLiteral("2:aa_company"), QStringLiteral("3:aa_staff"),
                           QStringLiteral("4:ss_sale"), QStringLiteral("5:ss_sale")}));
    db::Statement rule = connection.prepare(QStringLiteral(
        "select billmark,codetype,separator,startno,dateseparator,notype,departmentlimit from xt_billconfig "
        "where billconfigid=4"));
    ASSERT_TRUE(rule.next());
    EXPECT_EQ(rule.value(0).toString(), QStringLiteral("FK"));
    EXPECT_EQ(rule.value(1).toString(), QStringLiteral("年月日"));
    EXPECT_EQ(rule.value(2).toString(), QStringLiteral("-"));
    EXPECT_EQ(rule.value(3).toString(), QStringLiteral("0001"));
    EXPECT_EQ(rule.value(4).toInt(), 0);
    EXPECT_EQ(rule.value(5).toInt(), 1);
    EXPECT_EQ(rule.value(6).toInt(), 0);

    // The closed set of values codetype may hold in the shipped rules: year, year-month,
    // month-year, year-month-day, month-day-year and custom.
    const QSet<QString> dateKinds = {QStringLiteral("年"),     QStringLiteral("年月"),   QStringLiteral("月年"),
                                     QStringLiteral("年月日"), QStringLiteral("月日年"), QStringLiteral("自定义")};
    for (const QString &kind : column(connection, QStringLiteral("select codetype from xt_billconfig")))
        EXPECT_TRUE(dateKinds.contains(kind)) << kind.toStdString();
    // A start number is one or more zeros followed by a single 1. For 0001 the size is 4 and the
    // zeros are 3, which fits; 0011 has only 2 zeros, and a lone 1 is too short.
    for (const QString &start : column(connection, QStringLiteral("select startno from xt_billconfig")))
        EXPECT_TRUE(start.size() >= 2 && start.endsWith(QLatin1Char('1')) && start.count(QLatin1Char('0')) == start.size() - 1)
            << start.toStdString();
}

TEST(DataFiles, ShippedRowsOfTheSmallTables)
{
    TempProgramFolder folder;
    db::Connection connection(DataConnDefName);
    EXPECT_EQ(connection.scalar(QStringLiteral("select count(*) from xt_userloginpwd")).toInt(), 1);
    EXPECT_TRUE(connection.scalar(QStringLiteral("select username from xt_userinfo order by userinfoid limit 1"))
                    .toString()
                    .contains(QStringLiteral("Corvane")));
    // Units and payment ways are checked against a lower bound, so more may be shipped without a
    // change here.
    EXPECT_GE(connection.scalar(QStringLiteral("select count(*) from aa_unit where useflag=0")).toInt(), 3);
    EXPECT_GE(connection.scalar(QStringLiteral("select count(*) from aa_chargetype where useflag=0")).toInt(), 3);
    // The default must also have useflag 0, so a default flag on a row with another useflag does
    // not count.
    EXPECT_EQ(column(connection, QStringLiteral("select name from aa_chargetype where defaultflag=1 and useflag=0")).size(), 1)
        << "exactly one default payment way";
    EXPECT_EQ(connection.scalar(QStringLiteral("select count(*) from ss_sale")).toInt(), 0);
}

TEST(DataFiles, EveryShippedKeyHasItsCounter)
{
    TempProgramFolder folder;
    db::Connection connection(DataConnDefName);
    // Compares the highest key in each table with the counter kept for it in xt_tablekey. A
    // counter below the highest key would name a number already in use.
    for (const QString &table : DataTables) {
        // The sums of a slip's lines are keyed by the slip, those per month by their combination:
        // they take no key of their own.
        if (table == QStringLiteral("xt_tablekey") || table == QStringLiteral("aa_stafflvcfg")
            || table == QStringLiteral("ss_salesum") || table == QStringLiteral("ss_salemonthsum"))
            continue;
        const QString key = table == QStringLiteral("ss_saledetail") ? QStringLiteral("saledetailid") : keyColumnOf(table);
        // ifnull turns the null that max gives for an empty table into 0, which selects the branch
        // below that expects no counter. The table and key names are joined in because SQL cannot
        // bind identifiers.
        const int maxKey = connection.scalar(QStringLiteral("select ifnull(max(") + key + QStringLiteral("),0) from ") + table).toInt();
        const QVariant counter =
            connection.scalar(QStringLiteral("select maxkey from xt_tablekey where tablename=?1"), {table});
        // An empty table must have no counter at all, not one holding 0. ss_sale ships without
        // rows, so it takes this branch.
        if (maxKey == 0) {
            EXPECT_TRUE(counter.isNull()) << table.toStdString();
        } else {
            EXPECT_EQ(counter.toInt(), maxKey) << table.toStdString();
        }
    }
}

// One case of the defaults test. The insert leaves out the columns under test and the check
// selects exactly those columns from the new row; all texts are UTF-8.
struct DefaultCase {
    const char *table;
    const char *insert;
    const char *check;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of DefaultCase.
// Without it a failure would show the raw bytes of the struct instead of the table name.
void PrintTo(const DefaultCase &entry, std::ostream *os)
{
    *os << entry.table;
}

class ColumnDefaultsTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(ColumnDefaultsTest, AnInsertThatLeavesTheFlagsOutGetsZero)
{
    // Each case gets a folder of its own, so the same key can be used in several cases without one
    // disturbing another.
    TempProgramFolder folder;
    db::Connection connection(DataConnDefName);
    connection.exec(QString::fromUtf8(GetParam().insert));
    db::Statement query = connection.prepare(QString::fromUtf8(GetParam().check));
    ASSERT_TRUE(query.next());
    // Runs over whatever columns the check selects, so covering another flag only takes a change
    // to the case's SQL.
    for (int i = 0; i < query.columnCount(); ++i) {
        // Null has to be ruled out separately, because toInt turns it into 0 and the next
        // comparison would pass.
        EXPECT_FALSE(query.value(i).isNull()) << query.columnName(i).toStdString();
        EXPECT_EQ(query.value(i).toInt(), 0) << query.columnName(i).toStdString();
    }
}

// The cases are named by their position, as in the ending /0 for the first, so an entry added in
// the middle shifts the names of those after it. Add new ones at the end if filters refer to them.
INSTANTIATE_TEST_SUITE_P(
    DataFiles, ColumnDefaultsTest,
    ::testing::Values(
        DefaultCase{"ss_sale", "insert into ss_sale(saleid,billcode,billdate,kh_name) values(7,'FK-1','2024-03-05','甲公司')",
                    "select billstate,printqty,billtype,billsource from ss_sale where saleid=7"},
        DefaultCase{"aa_company", "insert into aa_company(companyid,tablecode,name) values(7,'DW0007','甲公司')",
                    "select useflag from aa_company where companyid=7"},
        DefaultCase{"aa_goods", "insert into aa_goods(goodsid,tablecode,name) values(7,'XM0007','房租')",
                    "select useflag from aa_goods where goodsid=7"},
        DefaultCase{"aa_chargetype", "insert into aa_chargetype(chargetypeid,name,namecode) values(70,'网银','WY')",
                    "select defaultflag,useflag from aa_chargetype where chargetypeid=70"},
        DefaultCase{"aa_unit", "insert into aa_unit(unitid,name,namecode) values(70,'台','T')",
                    "select defaultflag,useflag from aa_unit where unitid=70"},
        DefaultCase{"aa_remark", "insert into aa_remark(remarkid,name) values(7,'预付')",
                    "select typeflag,defaultflag,useflag from aa_remark where remarkid=7"},
        DefaultCase{"aa_staff", "insert into aa_staff(staffid,name) values(7,'张三')",
                    "select useflag,loginflag,gly_flag,zg_flag,kj_flag,sk_flag,ywy_flag from aa_staff where staffid=7"},
        DefaultCase{"pr_printcfg", "insert into pr_printcfg(printcfgid,stylename) values(7,'样式')",
                    "select flag,defaultstyle from pr_printcfg where printcfgid=7"},
        DefaultCase{"xt_log", "insert into xt_log(logid,opcontent) values(7,'【新增】单据')",
                    "select logflag from xt_log where logid=7"}));

// One case of the comparison test. The insert writes codes and names in one spelling and the count
// looks for them in another.
struct NoCaseCase {
    const char *table;
    const char *insert;
    const char *count;
};

void PrintTo(const NoCaseCase &entry, std::ostream *os)
{
    *os << entry.table;
}

class NoCaseTest : public ::testing::TestWithParam<NoCaseCase> {};

// The conditions of a count are joined with "and", so a single column that compares with case
// brings the result down to 0. The expected 1 also means that no shipped row may match.
TEST_P(NoCaseTest, CodesAndNamesCompareWithoutCase)
{
    TempProgramFolder folder;
    db::Connection connection(DataConnDefName);
    connection.exec(QString::fromUtf8(GetParam().insert));
    EXPECT_EQ(connection.scalar(QString::fromUtf8(GetParam().count)).toInt(), 1);
}

// The samples use ASCII letters, the only ones SQLite's built-in NOCASE collation folds. The
// xt_tablekey case can insert a counter for ss_sale because a fresh file has no slips and
// therefore no counter for them.
INSTANTIATE_TEST_SUITE_P(
    DataFiles, NoCaseTest,
    ::testing::Values(
        NoCaseCase{"aa_company", "insert into aa_company(companyid,tablecode,name,namecode) values(9,'dw-a','Acme Ltd','acme')",
                   "select count(*) from aa_company where name='ACME LTD' and tablecode='DW-A' and namecode='ACME'"},
        NoCaseCase{"ss_sale", "insert into ss_sale(saleid,billcode,kh_name) values(9,'fk-20240305-0001','Acme Ltd')",
                   "select count(*) from ss_sale where billcode='FK-20240305-0001' and kh_name='acme ltd'"},
        NoCaseCase{"aa_goods", "insert into aa_goods(goodsid,tablecode,name) values(9,'xm01','Rent')",
                   "select count(*) from aa_goods where tablecode='XM01' and name='RENT'"},
        NoCaseCase{"ss_saledetail", "insert into ss_saledetail(saledetailid,saleid,tablecode,name) values(9,1,'xm01','Rent')",
                   "select count(*) from ss_saledetail where tablecode='XM01' and name='rent'"},
        NoCaseCase{"xt_tablekey", "insert into xt_tablekey(tablename,maxkey) values('ss_sale',3)",
                   "select count(*) from xt_tablekey where tablename='SS_SALE'"}));

TEST(DataFiles, ListsFilterAndSortOnIndexedColumns)
{
    TempProgramFolder folder;
    db::Connection connection(DataConnDefName);
    const struct {
        const char *table;
        const char *column;
    } indexed[] = {{"ss_sale", "billdate"},     {"ss_sale", "billcode"},         {"ss_sale", "kh_name"},
                   {"ss_saledetail", "saleid"}, {"ss_saledetail", "tablecode"}, {"xt_log", "billid"},
                   {"xt_log", "opdate"}};
    for (const auto &entry : indexed) {
        bool found = false;
        // SQLite lists the indexes it makes for unique constraints in sqlite_master too, so those
        // count as well as the ones created by name.
        for (const QString &index : column(connection, QStringLiteral("select name from sqlite_master where type='index' "
                                                                      "and tbl_name=?1"),
                                           {QString::fromUtf8(entry.table)})) {
            db::Statement info = connection.prepare(QStringLiteral("pragma index_info(") + index + QLatin1Char(')'));
            // Only the first row of index_info is read, which is the leading column. An index on
            // two columns, for instance, does not count for its second one, since a filter on that
            // column alone cannot seek in it.
            if (info.next() && info.value(QStringLiteral("name")).toString() == QString::fromUtf8(entry.column))
                found = true;
        }
        EXPECT_TRUE(found) << entry.table << "." << entry.column;
    }
}

TEST(DataFiles, FilesAreEncryptedAndOpenOnlyWithTheKey)
{
    TempProgramFolder folder;
    for (const QString &path : {DataFilePath(AppPath), GridFilePath(AppPath), UpdateFilePath(AppPath)}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A plain SQLite file begins with this text, closed by a zero byte to make 16, so finding
        // it would mean the file is not encrypted.
        EXPECT_FALSE(file.read(16).startsWith("SQLite format 3")) << path.toStdString();
        file.close();

        for (const QString &key : {QStringLiteral("wrong key"), QString()}) {
            // The probe definition is replaced on every pass, so the connection opened next uses
            // the current path and key.
            db::DefineConnection(QStringLiteral("probe"), {path, key, true});
            // Opening and the first query sit in one check because SQLite may accept a key at
            // first and report the mismatch only when it reads a page.
            EXPECT_THROW(
                {
                    db::Connection connection(QStringLiteral("probe"));
                    connection.scalar(QStringLiteral("select count(*) from sqlite_master"));
                },
                db::Error)
                << path.toStdString();
        }
        // Opening the same path with the proper key shows that the failures above came from the
        // key and not from the file.
        db::DefineConnection(QStringLiteral("probe"), {path, DatabasePassword(), true});
        db::Connection connection(QStringLiteral("probe"));
        EXPECT_GT(connection.scalar(QStringLiteral("select count(*) from sqlite_master")).toInt(), 0);
    }
}

TEST(DataFiles, GridAndUpdateFilesAreReadOnly)
{
    TempProgramFolder folder;
    db::Connection grid(GridCfgConnDefName);
    // The columns named in these inserts exist, as the key and layout tests show, so an unknown
    // column is not what raises the error.
    EXPECT_THROW(grid.exec(QStringLiteral("insert into xt_gridcfg(gridcfgid,gridname) values(1,'x')")), db::Error);
    db::Connection update(UpdateCfgConnDefName);
    EXPECT_THROW(update.exec(QStringLiteral("insert into detaildb(recid,content,flag,versionno) values(1,'',1,4)")),
                 db::Error);
    db::Connection data(DataConnDefName);
    // Setting each name to itself changes no data, yet SQLite counts every matched row. The 5 is
    // the number of shipped units and must follow when units are added or removed.
    EXPECT_EQ(data.exec(QStringLiteral("update aa_unit set name=name")), 5) << "the main file stays writable";
}

TEST(DataFiles, ExistingFilesAreNeverTouched)
{
    TempProgramFolder folder;
    {
        db::Connection connection(DataConnDefName);
        // This marker row is the evidence: it would be gone at the end if the data file had been
        // written anew. The enclosing block closes the connection before the files are handled.
        connection.exec(QStringLiteral("insert into aa_unit(unitid,name,namecode) values(99,'标记','BJ')"));
    }
    // Connections are dropped before the grid file is deleted, as some platforms refuse to remove
    // a file that is still open. The definitions go with them and are set up again below.
    db::ClearConnections();
    const QString gridFile = GridFilePath(AppPath);
    ASSERT_TRUE(QFile::remove(gridFile));

    // Only the grid file is missing here, so this call has one file to write and two to leave
    // alone. Empty text means success.
    EXPECT_EQ(CreateMissingDataFiles(AppPath), QString());
    EXPECT_TRUE(QFile::exists(gridFile)) << "a missing file is written again";
    EXPECT_EQ(CreateMissingDataFiles(AppPath), QString()) << "nothing missing: nothing to do";

    db::DefineConnection(DataConnDefName, {DataFilePath(AppPath), DatabasePassword(), false});
    db::DefineConnection(GridCfgConnDefName, {gridFile, DatabasePassword(), true});
    db::Connection connection(DataConnDefName);
    EXPECT_EQ(connection.scalar(QStringLiteral("select name from aa_unit where unitid=99")).toString(),
              QStringLiteral("标记"));
    EXPECT_EQ(tablesOf(GridCfgConnDefName), QStringList{QStringLiteral("xt_gridcfg")});
}

TEST(DataFiles, MissingFolderIsCreatedAndAFailureIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    InitFixedGlobals();
    // Neither new nor app exists yet, so more than one folder level has to be created.
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("new/app"));
    EXPECT_EQ(CreateMissingDataFiles(folder), QString());
    EXPECT_TRUE(QFile::exists(DataFilePath(folder)));
    EXPECT_TRUE(QFile::exists(GridFilePath(folder)));
    EXPECT_TRUE(QFile::exists(UpdateFilePath(folder)));

    // A folder that cannot be made (a file stands in its way) is reported, not passed over.
    QFile blocker(QDir(dir.path()).filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path names an existing file, so no folder can be made there. The failure comes back as
    // text and not as an exception.
    EXPECT_FALSE(CreateMissingDataFiles(blocker.fileName()).isEmpty());
}

TEST(DataFiles, FixtureSessionNamesTheOperatorAndItsKey)
{
    TempProgramFolder folder;
    EXPECT_TRUE(CurrentSession().OperatorName.isEmpty());
    folder.setOperator(QStringLiteral("管理员"), true);
    // The name matches the one shipped staff row, whose key is 1.
    EXPECT_EQ(CurrentSession().OperatorStaffId, 1);
    EXPECT_TRUE(CurrentSession().isAdministrator());
    folder.setOperator(QStringLiteral("张三"), false);
    EXPECT_EQ(CurrentSession().OperatorName, QStringLiteral("张三"));
    EXPECT_EQ(CurrentSession().OperatorRole, QStringLiteral("其他权限"));
    // A fresh file has no staff row of this name, so the key is 0 while the name is still set.
    // Tests that need a real staff key for such an operator have to insert the row first.
    EXPECT_EQ(CurrentSession().OperatorStaffId, 0);
}
