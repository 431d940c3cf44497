#include "DataTestSupport.h"

#include "core/data/BillCode.h"
#include "core/data/RunningNumberIndexes.h"
#include "platform/sys/Clock.h"

namespace {

class BillCodeTest : public DataFileTest
{
protected:
    void setRule(int rule, const QString &mark, const QString &pattern, const QString &separator,
                 const QString &startNo, bool dateSeparator, bool todayOnly, bool departmentLimit = false)
    {
        exec(QStringLiteral("update xt_billconfig set billmark=?1,codetype=?2,separator=?3,startno=?4,dateseparator=?5,"
                            "notype=?6,departmentlimit=?7 where billconfigid=?8"),
             {mark, pattern, separator, startNo, int(dateSeparator), int(todayOnly), int(departmentLimit), rule});
    }

    void addSlip(const QString &code, int billType = 0)
    {
        const qint64 id = scalar(QStringLiteral("select ifnull(max(saleid),0)+1 from ss_sale")).toLongLong();
        exec(QStringLiteral("insert into ss_sale(saleid,billcode,billtype)values(?1,?2,?3)"), {id, code, billType});
    }

    QString nextCode(int rule)
    {
        db::Connection connection(DataConnDefName);
        return BuildBillCode(rule, connection);
    }

    // What a save of the rules in the settings does beside them.
    void keepIndexes()
    {
        db::Connection connection(DataConnDefName);
        KeepRunningNumberIndexes(connection);
    }

    QStringList runningNumberIndexes()
    {
        QStringList names;
        db::Connection connection(DataConnDefName);
        db::Statement query = connection.prepare(
            QStringLiteral("select name from sqlite_master where type='index' and name like '%\\_tail%' escape '\\' "
                           "order by name"));
        while (query.next())
            names << query.value(0).toString();
        return names;
    }

    void setDepartment(const QString &department)
    {
        SessionInfo session = CurrentSession();
        session.OperatorDepartment = department;
        PublishSession(session);
    }

    FixedClock clock{QDateTime(QDate(2023, 7, 27), QTime(10, 15, 2))};
};

struct CodeCase {
    const char *name;
    const char *mark;
    const char *pattern;
    const char *separator;
    const char *startNo;
    bool dateSeparator;
    bool todayOnly;
    QStringList existing;
    const char *expected;
};

class BillCodeShapes : public BillCodeTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(BillCodeShapes, GiveTheNextCode)
{
    const CodeCase c = GetParam();
    setRule(4, QString::fromUtf8(c.mark), QString::fromUtf8(c.pattern), QString::fromUtf8(c.separator),
            QString::fromUtf8(c.startNo), c.dateSeparator, c.todayOnly);
    for (const QString &code : c.existing)
        addSlip(code);
    EXPECT_EQ(nextCode(4), QString::fromUtf8(c.expected));
    // The running-number index gives the number that reading every code gives.
    keepIndexes();
    EXPECT_EQ(nextCode(4), QString::fromUtf8(c.expected)) << "with the running-number index";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BillCodeShapes,
    ::testing::Values(
        CodeCase{"FirstOfTheDay", "FK", "年月日", "-", "0001", false, true, {}, "FK-20230727-0001"},
        CodeCase{"NextOfTheDay", "FK", "年月日", "-", "0001", false, true, {"FK-20230727-0001"}, "FK-20230727-0002"},
        CodeCase{"NewDayStartsAgain", "FK", "年月日", "-", "0001", false, true, {"FK-20230726-0005"}, "FK-20230727-0001"},
        CodeCase{"DateSeparator", "FK", "年月日", "-", "0001", true, true, {}, "FK-2023-07-27-0001"},
        CodeCase{"RunsOnAcrossDates", "FK", "年月日", "-", "0001", false, false, {"FK-20230726-0005", "FK-20230725-0003"},
                 "FK-20230727-0006"},
        CodeCase{"Year", "FK", "年", "", "001", false, true, {"FK2023007"}, "FK2023008"},
        CodeCase{"YearMonth", "FK", "年月", ".", "01", true, true, {}, "FK.2023.07.01"},
        CodeCase{"MonthYear", "FK", "月年", "-", "01", false, true, {}, "FK-072023-01"},
        CodeCase{"MonthDayYear", "FK", "月日年", "-", "01", true, true, {}, "FK-07-27-2023-01"},
        CodeCase{"Custom", "P", "自定义", "", "001", false, false, {}, "P001"},
        CodeCase{"CustomNext", "P", "自定义", "", "001", false, false, {"P001"}, "P002"},
        CodeCase{"OutgrowsItsWidth", "P", "自定义", "", "01", false, false, {"P98", "P99"}, "P100"},
        // The largest number is found numerically, so 100 is not issued a second time.
        CodeCase{"NeverIssuedTwice", "P", "自定义", "", "01", false, false, {"P99", "P100"}, "P101"},
        CodeCase{"TodayOnlyOutgrown", "FK", "年月日", "-", "01", false, true, {"FK-20230727-99", "FK-20230727-100"},
                 "FK-20230727-101"},
        // The prefix is matched as text, not as a pattern: "%" and "_" match only themselves.
        CodeCase{"PrefixIsNoPattern", "F%_", "自定义", "", "0001", false, true, {"FXY0009", "F%_0002"}, "F%_0003"},
        CodeCase{"NoMarkNoDate", "", "自定义", "", "0001", false, false, {"0041"}, "0042"},
        CodeCase{"UnnumberedCodesPassedOver", "P", "自定义", "", "001", false, false, {"P005", "P00X"}, "P006"},
        CodeCase{"NoWidth", "P", "自定义", "", "", false, false, {}, ""},
        // Without notype the number runs on across marks, and only the digits at the right end count.
        CodeCase{"RunsOnAcrossMarks", "FK", "年月日", "-", "0001", false, false, {"FKD-20230726-0007"},
                 "FK-20230727-0008"},
        CodeCase{"OnlyRightEndDigits", "XM", "自定义", "", "0001", false, false, {"XM00A1"}, "XM0002"},
        CodeCase{"RunsOnPastItsWidth", "P", "自定义", "", "0001", false, false, {"P9999", "P10000"}, "P10001"},
        // Running on, a number typed long ago under any mark counts, and so do numbers in full width,
        // with a blank after them, or in a long run of digits (no separator before the number).
        CodeCase{"RunsOnFromANumberTypedLongAgo", "FK", "年月日", "-", "0001", false, false,
                 {"FK-20230726-0005", "X-9998", "FW-20230101-0042"}, "FK-20230727-9999"},
        CodeCase{"RunsOnFromLookAlikes", "FK", "年月日", "-", "0001", false, false,
                 {"ＦＫ－20230726－００４１", "FK-20230725-0007　", "FK-20230724-0039​"}, "FK-20230727-0042"},
        CodeCase{"RunsOnFromLongDigitRuns", "FK", "年月日", "", "0001", false, false,
                 {"FK202307260041", "FK202307250099", "FK.2023.07.24.0017"}, "FK202307270100"},
        // A width changed in the settings reads the last characters of the new width.
        CodeCase{"RunsOnAtANarrowerWidth", "FK", "年月日", "-", "01", false, false, {"FK-20230726-0041"},
                 "FK-20230727-42"},
        CodeCase{"RunsOnAtAWiderWidth", "FK", "年月日", "-", "000001", false, false, {"FK-20230726-0041"},
                 "FK-20230727-000042"},
        // A mark outside the BMP is one character to SQLite as well.
        CodeCase{"MarkOutsideTheBmp", "𠀀", "年月日", "-", "0001", false, true,
                 {"𠀀-20230727-1009"}, "𠀀-20230727-1010"},
        CodeCase{"MarkOutsideTheBmpRunsOn", "𠀀", "自定义", "", "0001", false, false,
                 {"𠀀9999", "𠀀10000"}, "𠀀10001"},
        // A rule whose width shrank: the longer codes start with zeros and the shorter ones are larger.
        CodeCase{"WidthShrank", "P", "自定义", "", "001", false, true, {"P0042", "P099"}, "P100"},
        // Only the code lengths the table holds are looked at: a longer code of another day and a
        // length this day has no code of are passed over, a shorter code of this day still counts.
        CodeCase{"LengthsOfOtherPrefixesPassedOver", "FK", "年月日", "-", "01", false, true,
                 {"FK-20230726-123456", "FK-20230727-05", "FK-20230727-7"}, "FK-20230727-08"},
        // A running number longer than the width, or than a 64-bit integer holds, was typed by hand:
        // it does not move the sequence, whether the number counts by day or runs on.
        CodeCase{"LongTypedNumberOfTheDay", "FK", "年月日", "-", "0001", false, true,
                 {"FK-20230727-0001", "FK-20230727-1000000000000000000", "FK-20230727-999999999999999999",
                  "FK-20230727-99999999999999999999", "FK-20230727-10000"},
                 "FK-20230727-0002"},
        CodeCase{"LongTypedNumberRunningOn", "FK", "年月日", "-", "0001", false, false,
                 {"FK-20230727-0001", "FK-20230727-123459999", "FK-20230727-1000000000000000000"}, "FK-20230727-0002"},
        CodeCase{"LongTypedNumberWithoutMark", "", "自定义", "", "0001", false, false,
                 {"0007", "100000000000000000", "19999"}, "0008"},
        // The rule's own numbers past its width run on from the first free one.
        CodeCase{"RunPastItsWidthContinues", "P", "自定义", "", "01", false, false,
                 {"P98", "P99", "P100", "P101", "P102", "P104"}, "P103"},
        // A stored number that differs from the next one only by blanks or letter case holds it.
        CodeCase{"LookAlikeWithBlankAfter", "FK", "年月日", "-", "0001", false, true,
                 {"FK-20230727-0001", "FK-20230727-0002 "}, "FK-20230727-0003"},
        CodeCase{"LookAlikeWithBlanksBefore", "FK", "年月日", "-", "0001", false, true,
                 {"\t FK-20230727-0001", "　FK-20230727-0002"}, "FK-20230727-0003"},
        CodeCase{"LookAlikeInLowerCase", "FK", "年月日", "-", "0001", false, true, {"fk-20230727-0001\t"},
                 "FK-20230727-0002"},
        CodeCase{"LookAlikeInFullWidth", "FK", "年月日", "-", "0001", false, true,
                 {"FK-20230727-0001", "ＦＫ－20230727－０００２"}, "FK-20230727-0003"},
        CodeCase{"LookAlikeWithZeroWidth", "FK", "年月日", "-", "0001", false, true,
                 {"FK-20230727-0001", "FK-2023\u200b0727-0002"}, "FK-20230727-0003"},
        // A mark typed in full width, or with a blank before it, gives codes in the plain form they
        // are stored in, and the rule counts them.
        CodeCase{"MarkInFullWidth", "　ＦＫ", "年月日", "-", "0001", false, true, {"FK-20230727-0004"},
                 "FK-20230727-0005"}),
    [](const ::testing::TestParamInfo<CodeCase> &info) { return std::string(info.param.name); });

TEST_F(BillCodeTest, SlipRulesCountOnlyTheirKind)
{
    setRule(4, QStringLiteral("P"), QStringLiteral("自定义"), QString(), QStringLiteral("001"), false, false);
    setRule(5, QStringLiteral("P"), QStringLiteral("自定义"), QString(), QStringLiteral("001"), false, false);
    addSlip(QStringLiteral("P007"), 1);
    addSlip(QStringLiteral("P003"), 0);
    EXPECT_EQ(nextCode(4), QStringLiteral("P004"));
    EXPECT_EQ(nextCode(5), QStringLiteral("P008"));
}

// One staff code typed with a long running number leaves the staff rule in its width.
TEST_F(BillCodeTest, StaffRuleKeepsItsWidthAfterALongCode)
{
    exec(QStringLiteral("insert into aa_staff(staffid,tablecode,name)values(101,'YG100000000000000000','a'),"
                        "(102,'100000000000000000','b')"));
    EXPECT_EQ(nextCode(3), QStringLiteral("YG0002"));
    exec(QStringLiteral("update aa_staff set tablecode='YG0002' where staffid=102"));
    EXPECT_EQ(nextCode(3), QStringLiteral("YG0003"));
    exec(QStringLiteral("update aa_staff set tablecode='YG0004 ' where staffid=101"));
    EXPECT_EQ(nextCode(3), QStringLiteral("YG0005")) << "YG0004 with a blank after it counts as 4";
}

// The rule's numbers past its width run on, however many it has given: a rule of width four that
// has given two thousand numbers past 9999 gives the next.
TEST_F(BillCodeTest, ALongRunPastTheWidthNeverStopsTheNumbering)
{
    setRule(4, QStringLiteral("P"), QStringLiteral("自定义"), QString(), QStringLiteral("0001"), false, false);
    exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<12010) "
                        "insert into ss_sale(saleid,billcode,billtype) "
                        "select i,'P'||substr('0000'||i,-max(4,length(i))),0 from n"));
    ASSERT_EQ(count(QStringLiteral("ss_sale"), QStringLiteral("billcode='P12010'")), 1);
    EXPECT_EQ(nextCode(4), QStringLiteral("P12011"));
}

TEST_F(BillCodeTest, CatalogRulesNumberTheirCodeColumn)
{
    exec(QStringLiteral("insert into aa_goods(goodsid,tablecode,name)values(1,'XM0041','a')"));
    EXPECT_EQ(nextCode(1), QStringLiteral("XM0042"));
    EXPECT_EQ(nextCode(2), QStringLiteral("DW0001"));
    EXPECT_EQ(nextCode(3), QStringLiteral("YG0002"));
}

TEST_F(BillCodeTest, DepartmentMarkGoesInFront)
{
    exec(QStringLiteral("insert into aa_department(departmentid,name,billmark,useflag)values(1,'财务部','CW',0),"
                        "(2,'旧部门','JB',1)"));
    setRule(4, QStringLiteral("FK"), QStringLiteral("年月日"), QStringLiteral("-"), QStringLiteral("0001"), true, true,
            true);
    setDepartment(QStringLiteral("财务部"));
    EXPECT_EQ(nextCode(4), QStringLiteral("CW-FK-2023-07-27-0001"));
    setDepartment(QStringLiteral("旧部门"));
    EXPECT_EQ(nextCode(4), QStringLiteral("-FK-2023-07-27-0001"));
    setDepartment(QString());
    EXPECT_EQ(nextCode(4), QStringLiteral("FK-2023-07-27-0001"));
}

// A data file of the version before, with its indexes on the length of a code and the code, gets
// the indexes on the plain form from the update file's statements of the next version, and then
// counts a number stored in full width as the rule's own.
TEST_F(BillCodeTest, OlderDataFileGetsThePlainCodeIndexes)
{
    const auto statementsOf = [](int version) {
        QStringList statements;
        db::Connection update(UpdateCfgConnDefName);
        db::Statement rows = update.prepare(QStringLiteral(
            "select content from detaildb where versionno=?1 order by flag desc,recid asc"));
        rows.bind(1, version);
        while (rows.next())
            statements << rows.value(0).toString();
        return statements;
    };
    const auto indexCount = [this](const QString &suffix) {
        return count(QStringLiteral("sqlite_master"),
                     QStringLiteral("type='index' and name like '%\\_%1' escape '\\'").arg(suffix));
    };
    exec(QStringLiteral("drop index ss_sale_billcode_plain"));
    exec(QStringLiteral("drop index aa_goods_tablecode_plain"));
    exec(QStringLiteral("drop index aa_company_tablecode_plain"));
    exec(QStringLiteral("drop index aa_staff_tablecode_plain"));
    for (const QString &statement : statementsOf(5))
        exec(statement);
    ASSERT_EQ(indexCount(QStringLiteral("length")), 4);
    exec(QStringLiteral("update xt_accountset set cfgvalues='8' where cfgkey='dbver'"));
    addSlip(QStringLiteral("ＦＫ-20230727-0041"));

    const QStringList statements = statementsOf(9);
    for (const QString &statement : statements)
        exec(statement);
    EXPECT_EQ(indexCount(QStringLiteral("plain")), 4);
    EXPECT_EQ(indexCount(QStringLiteral("length")), 0);
    EXPECT_EQ(nextCode(4), QStringLiteral("FK-20230727-0042"));
    // Statements of a pass that failed later run again without harm.
    for (const QString &statement : statements)
        EXPECT_NO_THROW(exec(statement));
}

// The indexes of the running numbers follow the rules: one for each table and width a rule that runs
// on reads (the catalog rules of a new file among them), none for a rule that counts by day, and an
// index of an earlier form is made anew.
TEST_F(BillCodeTest, RunningNumberIndexesFollowTheRules)
{
    keepIndexes();
    EXPECT_EQ(runningNumberIndexes(), (QStringList{QStringLiteral("aa_company_tablecode_tail4"),
                                                   QStringLiteral("aa_goods_tablecode_tail4"),
                                                   QStringLiteral("aa_staff_tablecode_tail4")}));
    setRule(4, QStringLiteral("FK"), QStringLiteral("年月日"), QStringLiteral("-"), QStringLiteral("0001"), false, false);
    setRule(5, QStringLiteral("FW"), QStringLiteral("年月日"), QStringLiteral("-"), QStringLiteral("000001"), false, false);
    setRule(1, QStringLiteral("XM"), QStringLiteral("自定义"), QString(), QStringLiteral("01"), false, false);
    keepIndexes();
    EXPECT_EQ(runningNumberIndexes(),
              (QStringList{QStringLiteral("aa_company_tablecode_tail4"), QStringLiteral("aa_goods_tablecode_tail2"),
                           QStringLiteral("aa_staff_tablecode_tail4"), QStringLiteral("ss_sale_billcode_tail4"),
                           QStringLiteral("ss_sale_billcode_tail6")}));
    // Counting by day with a date in the prefix needs no such index; with no prefix at all it does.
    setRule(4, QStringLiteral("FK"), QStringLiteral("年月日"), QStringLiteral("-"), QStringLiteral("0001"), false, true);
    setRule(5, QString(), QStringLiteral("自定义"), QString(), QStringLiteral("000001"), false, true);
    exec(QStringLiteral("update xt_billconfig set tablename='no_such_table' where billconfigid=2"));
    exec(QStringLiteral("drop index aa_staff_tablecode_tail4"));
    exec(QStringLiteral("create index aa_staff_tablecode_tail4 on aa_staff(tablecode)"));
    keepIndexes();
    EXPECT_EQ(runningNumberIndexes(), (QStringList{QStringLiteral("aa_goods_tablecode_tail2"),
                                                   QStringLiteral("aa_staff_tablecode_tail4"),
                                                   QStringLiteral("ss_sale_billcode_tail6")}));
    EXPECT_EQ(count(QStringLiteral("sqlite_master"), QStringLiteral("name='aa_staff_tablecode_tail4' and sql like "
                                                                    "'%translate%'")),
              1);
    // Nothing to change: the schema stays as it is.
    const int schemaVersion = scalar(QStringLiteral("pragma schema_version")).toInt();
    keepIndexes();
    EXPECT_EQ(scalar(QStringLiteral("pragma schema_version")).toInt(), schemaVersion);
}

// Among thousands of codes of many shapes (marks and dates of every kind, numbers in full width and
// in long runs of digits, numbers typed by hand, some of today's with more digits than the width),
// a rule that runs on finds its number by reading a handful of them, as a rule counting by day does.
TEST_F(BillCodeTest, ARuleRunningOnReadsAHandfulOfThousandsOfCodes)
{
    constexpr int PerShape = 1500;
    const QStringList shapes = {QStringLiteral("FK-20230726-%1"), QStringLiteral("FK2023070%2%1"),
                                QStringLiteral("ＦＫ——20230725——%1　"), QStringLiteral("FW-2022-12-%2-%1")};
    {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        db::Statement slip =
            connection.prepare(QStringLiteral("insert into ss_sale(saleid,billcode,billtype)values(?1,?2,?3)"));
        db::Statement payee = connection.prepare(
            QStringLiteral("insert into aa_company(companyid,tablecode,name,codeclash)values(?1,?2,?2,0)"));
        for (int i = 0; i < PerShape * shapes.size(); ++i) {
            const QString number = QStringLiteral("%1").arg(i % PerShape + 1, 4, 10, QLatin1Char('0'));
            slip.reset();
            slip.bindAll({i + 1, shapes[i / PerShape].arg(number).arg(i % 9 + 1), i % 7 == 0 ? 1 : 0});
            slip.exec();
            payee.reset();
            payee.bindAll({i + 1, (i % 2 ? QStringLiteral("DW") : QStringLiteral("ｄｗ"))
                                      + QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')) + QString(i % 5, u' ')});
            payee.exec();
        }
        int id = PerShape * int(shapes.size());
        for (const char *typed : {"X-9997", "FK-20230727-129999", "FK-20230727-99998", "FK-20230727-9999999"}) {
            slip.reset();
            slip.bindAll({++id, QString::fromUtf8(typed), 0});
            slip.exec();
        }
        transaction.commit();
    }
    setRule(4, QStringLiteral("FK"), QStringLiteral("年月日"), QStringLiteral("-"), QStringLiteral("0001"), false, false);
    keepIndexes();

    db::Connection connection(DataConnDefName);
    StepsSinceLastCall(connection);
    // Today's numbers typed longer than the width do not count; X-9997, typed long ago, does.
    EXPECT_EQ(BuildBillCode(4, connection), QStringLiteral("FK-20230727-9998"));
    const qint64 slipSteps = StepsSinceLastCall(connection);
    EXPECT_EQ(BuildBillCode(2, connection), QStringLiteral("DW6001"));
    const qint64 payeeSteps = StepsSinceLastCall(connection);
    // Each takes under 2,000 steps here, reading every code more than 150,000.
    EXPECT_LT(slipSteps, 3000);
    EXPECT_LT(payeeSteps, 3000);
}

TEST_F(BillCodeTest, MissingRuleGivesEmptyText)
{
    EXPECT_EQ(nextCode(99), QString());
    EXPECT_EQ(BuildBillCodeOnNewConnection(99), QString());
}

TEST_F(BillCodeTest, OnNewConnectionGivesTheSameCode)
{
    addSlip(QStringLiteral("FK-20230727-0004"));
    EXPECT_EQ(BuildBillCodeOnNewConnection(4), QStringLiteral("FK-20230727-0005"));
}

TEST_F(BillCodeTest, NextTableKeyCreatesTheCounterAndCountsOn)
{
    db::Connection connection(DataConnDefName);
    db::Transaction transaction(connection);
    EXPECT_EQ(NextTableKey(connection, QStringLiteral("ss_sale")), 1);
    EXPECT_EQ(NextTableKey(connection, QStringLiteral("ss_sale")), 2);
    EXPECT_EQ(NextTableKey(connection, QStringLiteral("aa_unit")), 6);
    EXPECT_EQ(NextTableKey(connection, QStringLiteral("ss_sale"), 20), 3);
    EXPECT_EQ(NextTableKey(connection, QStringLiteral("xt_log"), 3), 1);
    EXPECT_EQ(NextTableKey(connection, QStringLiteral("xt_log")), 4);
    transaction.commit();
    EXPECT_EQ(scalar(QStringLiteral("select maxkey from xt_tablekey where tablename='ss_sale'")).toInt(), 22);
}

// A counter that could be read but not advanced used to hand out the same key again.
TEST_F(BillCodeTest, NextTableKeyFailsInsteadOfReusingAKey)
{
    exec(QStringLiteral("create trigger frozen_counter before update on xt_tablekey begin select raise(abort,'frozen'); end"));
    db::Connection connection(DataConnDefName);
    db::Transaction transaction(connection);
    EXPECT_THROW(NextTableKey(connection, QStringLiteral("aa_unit")), db::Error);
    EXPECT_THROW(NextTableKey(connection, QStringLiteral("aa_unit")), db::Error);
}

} // namespace
