/*
 * Rebuilds the payee and category tables in an older shape, fills them with clashing codes and
 * runs UpgradeDatabase over them. The constructor prepares the same rows before each test, so a
 * test changes them first or upgrades them as they are. One test checks that clashing rows
 * survive, are flagged and are logged, then that new clashes are refused both by InsertPayee and
 * by the tables themselves. The other removes the clashes before the upgrade and expects no flag
 * and no log row.
 */
#include "BaseDataFixture.h"

#include "basedata/PayeeSave.h"
#include "core/datamodule/UpgradeDatabase.h"
#include "platform/db/MemTable.h"

namespace {

// A data file of the version before the unique codes: the three tables without codeclash and with
// plain indexes, holding duplicates as an older program could leave them.
class UniqueCodesUpgradeTest : public BaseDataFixture
{
protected:
    // The drops carry no "if exists", so the tables must already stand when this body runs, after
    // the base fixture's constructor.
    UniqueCodesUpgradeTest()
    {
        db::Connection connection(DataConnDefName);
        for (const QString &table : {QStringLiteral("aa_companytype"), QStringLiteral("aa_goodstype")}) {
            const QString key = table == QLatin1String("aa_companytype") ? QStringLiteral("companytypeid")
                                                                         : QStringLiteral("goodstypeid");
            connection.exec(QStringLiteral("drop table %1").arg(table));
            connection.exec(QStringLiteral("create table %1 (%2 integer primary key, name text collate nocase, "
                                           "namecode text collate nocase, parentid integer, tablecode text collate "
                                           "nocase, levelcode text collate nocase)")
                                .arg(table, key));
            connection.exec(QStringLiteral("create index %1_levelcode on %1(levelcode)").arg(table));
        }
        connection.exec(QStringLiteral("drop table aa_company"));
        connection.exec(QStringLiteral(
            "create table aa_company (companyid integer primary key, tablecode text collate nocase, name text collate "
            "nocase, namecode text collate nocase, phone text, linkman text collate nocase, companytypeid integer, "
            "wxcode text, qq text, zip text, adr text, bank_name text collate nocase, bank_no text collate nocase, "
            "tax_no text collate nocase, url text, e_mail text, remark text, useflag integer default 0, startdate "
            "date, updatetime datetime, updateop text collate nocase)"));
        // Neither this index nor the levelcode ones may be unique here, or the duplicate rows
        // below could not be inserted.
        connection.exec(QStringLiteral("create index aa_company_tablecode on aa_company(tablecode)"));
        connection.exec(QStringLiteral("create index aa_company_name on aa_company(name)"));
        connection.exec(QStringLiteral(
            "create index aa_company_tablecode_length on aa_company(length(tablecode), tablecode)"));
        // Rows 1, 3 and 6 hold one code, since the nocase column takes dw0001 and DW0001 as equal.
        // Rows 4 and 5 have NULL codes, which do not clash, and rows 1 and 4 have no
        // companytypeid.
        connection.exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,companytypeid) values"
                                       "(1,'DW0001','甲',NULL),(2,'DW0002','乙',1),(3,'dw0001','丙',0),"
                                       "(4,NULL,'丁',NULL),(5,NULL,'戊',1),(6,'DW0001','己',1)"));
        // The two categories differ in tablecode and clash only in levelcode, 01.
        connection.exec(QStringLiteral("insert into aa_companytype(companytypeid,name,parentid,tablecode,levelcode) "
                                       "values(1,'一',-1,'01','01'),(2,'二',-1,'02','01')"));
        connection.exec(QStringLiteral("insert into xt_tablekey(tablename,maxkey) values('aa_company',6)"));
        connection.exec(QStringLiteral("update xt_accountset set cfgvalues='5' where cfgkey='dbver'"));
    }
};

TEST_F(UniqueCodesUpgradeTest, DuplicatesAreKeptAndReportedWhileNewCodesAreUnique)
{
    // An empty string means success; the checks below query codeclash, a column the tables lack
    // until the upgrade has run.
    ASSERT_EQ(UpgradeDatabase(), QString());
    EXPECT_EQ(scalar(QStringLiteral("select cfgvalues from xt_accountset where cfgkey='dbver'")).toString(),
              QString::number(DbVersion));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_company")).toInt(), 6) << "no payee is lost";
    // The lowest key of a clashing group keeps codeclash 0: of 1, 3 and 6 only 3 and 6 are
    // flagged. The ordered subquery lists the keys in order.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(companyid) from (select companyid from aa_company "
                                    "where codeclash<>0 order by companyid)"))
                  .toString(),
              QStringLiteral("3,6"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_company where companytypeid is null")).toInt(), 0);
    const QString report = scalar(QStringLiteral("select opcontent from xt_log")).toString();
    EXPECT_TRUE(report.contains(QStringLiteral("收款单位DW0001"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("收款单位分类01"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("DW0002"))) << report.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select maxkey from xt_tablekey where tablename='xt_log'")).toInt(),
              scalar(QStringLiteral("select max(logid) from xt_log")).toInt())
        << "later log rows take keys after the report";

    db::MemTable row;
    EXPECT_EQ(InsertPayee(PayeeInput{QStringLiteral("庚"), {}, QStringLiteral("DW0001")}, row),
              QStringLiteral("单位编号重复！"));
    // A plain insert goes round InsertPayee, so the refusal must come from the table. Key 7 is
    // free, which leaves the code DW0002, held by row 2, as the clash.
    EXPECT_THROW(exec(QStringLiteral("insert into aa_company(companyid,tablecode,name) values(7,'DW0002','辛')")),
                 std::exception);
    EXPECT_THROW(exec(QStringLiteral("insert into aa_companytype(companytypeid,name,parentid,levelcode) "
                                     "values(3,'三',-1,'01')")),
                 std::exception);
    // With no code given, the next one follows the highest stored, DW0002; the refused inserts
    // above used up no number.
    EXPECT_EQ(InsertPayee(PayeeInput{QStringLiteral("壬")}, row), QString());
    EXPECT_EQ(row.value(0, QStringLiteral("tablecode")).toString(), QStringLiteral("DW0003"));
}

TEST_F(UniqueCodesUpgradeTest, AFileWithoutDuplicatesReportsNothing)
{
    // Leaves DW0001, DW0002 and two NULL codes, so this also shows that several payees without a
    // code are not reported as duplicates.
    exec(QStringLiteral("delete from aa_company where companyid in (3,6)"));
    exec(QStringLiteral("delete from aa_companytype where companytypeid=2"));
    ASSERT_EQ(UpgradeDatabase(), QString());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from xt_log")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_company where codeclash<>0")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sqlite_master where name='aa_company_tablecode_unique'"))
                  .toInt(),
              1);
}

} // namespace
