/*
 * Checks how UpgradeDatabase() brings a data file up to DbVersion with the statements kept in the
 * update file's detaildb table. A test sets the stored version, adds statements of its own through
 * the update_writer connection, runs the upgrade and then looks at the version, the schema and the
 * error log. An empty string from UpgradeDatabase() means success, other text is the failure shown
 * to the user. The later tests take newer tables, indexes and triggers out of the file first, and
 * check that the shipped statements put them back and fill them from the rows already stored.
 */
#include "LoginFixture.h"

#include "core/datamodule/DataFiles.h"
#include "core/datamodule/UpgradeDatabase.h"
#include "tests/support/ErrorLogText.h"
#include "tests/support/OlderDataFile.h"

#include <QFile>

namespace {

class UpgradeDatabaseTest : public LoginFixture
{
protected:
    UpgradeDatabaseTest()
    {
        // The program reads the update file read-only; the test writes its statements through a
        // definition of its own.
        db::DefineConnection(QStringLiteral("update_writer"), {UpdateFilePath(AppPath), DatabasePassword(), false, true});
    }

    // Within one version and pass the statements run by recid, not in the order they were added.
    // firstPass is stored as flag 1, the second pass as 0.
    void addStatement(int recid, const QString &content, bool firstPass, int version)
    {
        db::Connection update(QStringLiteral("update_writer"));
        update.exec(QStringLiteral("insert into detaildb(recid,content,flag,versionno) values(?1,?2,?3,?4)"),
                    {recid, content, firstPass ? 1 : 0, version});
    }

    // Only changes an existing row: once the dbver row is deleted, this does nothing. The version
    // is passed as text, as it is stored.
    void setStoredVersion(const QString &version)
    {
        exec(QStringLiteral("update xt_accountset set cfgvalues=?1 where typeflag=1 and cfgkey='dbver'"), {version});
    }

    QString storedVersion()
    {
        return scalar(QStringLiteral("select cfgvalues from xt_accountset where typeflag=1 and cfgkey='dbver'")).toString();
    }

    // sqlite_master lists tables, indexes, views and triggers alike, so one helper serves them
    // all. The comparison is case-sensitive, so names are given as they were created.
    bool hasObject(const QString &name)
    {
        return scalar(QStringLiteral("select count(*) from sqlite_master where name=?1"), {name}).toInt() == 1;
    }

    // Reads the table that the upgrade statements themselves create and fill; rowid order is the
    // order in which they ran. It can be called only after an upgrade that made the table.
    QStringList steps()
    {
        db::Connection connection(DataConnDefName);
        db::Statement query = connection.prepare(QStringLiteral("select step from upgrade_steps order by rowid"));
        QStringList result;
        while (query.next())
            result << query.value(0).toString();
        return result;
    }
};

TEST_F(UpgradeDatabaseTest, NothingRunsAtTheCurrentVersionOrAbove)
{
    // Both statements would fail if they ran, so an empty result proves that neither did. The
    // second is meant for a version above the program's own and must stay untouched even when the
    // file is at DbVersion.
    addStatement(1000, QStringLiteral("insert into no_such_table values(1)"), true, DbVersion);
    addStatement(1001, QStringLiteral("insert into no_such_table values(1)"), true, DbVersion + 1);
    for (const QString &version : {QString::number(DbVersion), QString::number(DbVersion + 1)}) {
        setStoredVersion(version);
        EXPECT_EQ(UpgradeDatabase(), QString()) << version.toStdString();
        EXPECT_EQ(storedVersion(), version);
    }
    exec(QStringLiteral("delete from xt_accountset where cfgkey='dbver'"));
    EXPECT_EQ(UpgradeDatabase(), QString()) << "no version row: nothing to upgrade";
    EXPECT_TRUE(ErrorLogText().isEmpty());
}

TEST_F(UpgradeDatabaseTest, FirstPassesOfEveryVersionRunBeforeTheSecondPasses)
{
    setStoredVersion(QStringLiteral("2"));
    // The numbers are mixed on purpose. 1003 is added before 1002 to show that recid decides
    // within a pass, and version 4 has the lowest number, 1000, to show that the version counts
    // before the recid. This statement makes the table, so it has to be the first of version 3.
    addStatement(1001, QStringLiteral("create table upgrade_steps(step text)"), true, 3);
    addStatement(1003, QStringLiteral("insert into upgrade_steps values('3 first b')"), true, 3);
    addStatement(1002, QStringLiteral("insert into upgrade_steps values('3 first a')"), true, 3);
    addStatement(1010, QStringLiteral("insert into upgrade_steps values('3 second')"), false, 3);
    addStatement(1000, QStringLiteral("insert into upgrade_steps values('4 first')"), true, 4);
    addStatement(1004, QStringLiteral("insert into upgrade_steps values('4 second')"), false, 4);
    // An empty statement must be passed over without an error.
    addStatement(1005, QString(), false, 4);
    // The file is at version 2 already, so only statements above 2 are due and this one must leave
    // no step.
    addStatement(1006, QStringLiteral("insert into upgrade_steps values('2 is done already')"), true, 2);
    EXPECT_EQ(UpgradeDatabase(), QString());
    // First passes of 3 and then 4 come first, then the second passes of 3 and 4. Finishing
    // version 3 before starting 4 would put '3 second' ahead of '4 first'.
    EXPECT_EQ(steps(), (QStringList{QStringLiteral("3 first a"), QStringLiteral("3 first b"), QStringLiteral("4 first"),
                                    QStringLiteral("3 second"), QStringLiteral("4 second")}));
    EXPECT_EQ(storedVersion(), QString::number(DbVersion));
    EXPECT_EQ(UpgradeDatabase(), QString());
    EXPECT_EQ(steps().size(), 5) << "an upgraded file is not upgraded again";
}

TEST_F(UpgradeDatabaseTest, FailingStatementLeavesTheOldVersionAndSchema)
{
    setStoredVersion(QStringLiteral("2"));
    // This one succeeds in the first pass and 1020 fails only in the second, so there is finished
    // work to take back.
    addStatement(1001, QStringLiteral("create table upgrade_steps(step text)"), true, 3);
    addStatement(1020, QStringLiteral("insert into no_such_table values(1)"), false, 4);
    // The second run proves the rollback: had upgrade_steps stayed, 1001 would fail this time
    // because the table exists, and the message would name 1001 instead of 1020.
    for (int run = 0; run < 2; ++run) {
        const QString failure = UpgradeDatabase();
        EXPECT_TRUE(failure.contains(QStringLiteral("1020"))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("no_such_table"))) << failure.toStdString();
        // Shown at the start: said in Chinese, SQLite's own words quoted.
        EXPECT_EQ(failure, QStringLiteral("升级语句 1020 执行失败：“no such table: no_such_table”"));
        EXPECT_EQ(storedVersion(), QStringLiteral("2"));
        EXPECT_FALSE(hasObject(QStringLiteral("upgrade_steps"))) << "the first pass went back too";
    }
    const QString log = ErrorLogText();
    // The log entry carries the recid of the failing statement in its middle part.
    EXPECT_TRUE(log.contains(QStringLiteral("[U_10001] [0_1020_-1]"))) << log.toStdString();
}

TEST_F(UpgradeDatabaseTest, StoredVersionBelowTheOldestIsRefusedAtOnce)
{
    addStatement(1001, QStringLiteral("create table upgrade_steps(step text)"), true, 3);
    // 0 lies just below the oldest version, 1. The last value is the smallest 32-bit integer,
    // where even a subtraction of one would overflow.
    for (const QString &version : {QStringLiteral("0"), QStringLiteral("-200000"), QStringLiteral("-2147483648")}) {
        setStoredVersion(version);
        const QString failure = UpgradeDatabase();
        EXPECT_TRUE(failure.startsWith(QStringLiteral("数据升级失败："))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(version)) << failure.toStdString();
        EXPECT_EQ(storedVersion(), version);
        // The refusal comes before any statement runs, although 1001 would be due for each of
        // these versions.
        EXPECT_FALSE(hasObject(QStringLiteral("upgrade_steps")));
    }
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("[U_10002] [0_0_-1]")));
    // The oldest version itself is a file to upgrade, with only the versions that have statements.
    setStoredVersion(QStringLiteral("1"));
    // No test statement exists for version 2; the gap must not stop the upgrade from reaching
    // version 3.
    EXPECT_EQ(UpgradeDatabase(), QString());
    EXPECT_TRUE(hasObject(QStringLiteral("upgrade_steps")));
    EXPECT_EQ(storedVersion(), QString::number(DbVersion));
}

TEST_F(UpgradeDatabaseTest, NoStatementCanEndTheUpgradeTransaction)
{
    // Each of these would open or end a transaction, or bring in another database, in the middle
    // of the upgrade. If one took effect, a later failure could no longer undo the statements
    // before it.
    const QString controls[] = {
        QStringLiteral("commit"),
        QStringLiteral("end transaction"),
        QStringLiteral("rollback; create table upgrade_after(x)"),
        QStringLiteral("savepoint s; release s"),
        QStringLiteral("begin"),
        QStringLiteral("attach database ':memory:' as other"),
    };
    int recid = 2000;
    for (const QString &control : controls) {
        SCOPED_TRACE(control.toStdString());
        setStoredVersion(QStringLiteral("2"));
        db::Connection update(QStringLiteral("update_writer"));
        // Clears the statements of the round before; otherwise its failing one, with the lower
        // recid, would be reported again.
        update.exec(QStringLiteral("delete from detaildb where versionno in (3,4)"));
        // The table comes before the control statement in the same script, so the check below also
        // covers the part that had already run. The first round uses recid 2001 here and 2002 for
        // the second pass, the next round 2003 and 2004.
        addStatement(++recid, QStringLiteral("create table upgrade_first(x); ") + control, true, 3);
        // Kept now, because recid is raised again for the statement that follows.
        const int failing = recid;
        addStatement(++recid, QStringLiteral("create table upgrade_second(x)"), false, 4);
        const QString failure = UpgradeDatabase();
        EXPECT_TRUE(failure.contains(QString::number(failing))) << failure.toStdString();
        // SQLite gives this text when an authorizer denies a statement, so the control was refused
        // and did not fail for some other reason.
        EXPECT_TRUE(failure.contains(QStringLiteral("not authorized"))) << failure.toStdString();
        EXPECT_EQ(storedVersion(), QStringLiteral("2"));
        // upgrade_after appears only in the rollback case: it would exist if the rollback had gone
        // through and the rest of the script had run outside the transaction.
        for (const QString &table : {QStringLiteral("upgrade_first"), QStringLiteral("upgrade_after"), QStringLiteral("upgrade_second")})
            EXPECT_FALSE(hasObject(table)) << table.toStdString();
    }
    // The same connection serves the program afterwards: nothing of the guard stays on it.
    db::Connection(DataConnDefName).execScript(QStringLiteral("begin; create table later(x); commit"));
    EXPECT_TRUE(hasObject(QStringLiteral("later")));
}

// A data file from before WAL mode: a failed upgrade leaves it byte for byte as it was; the one that
// succeeds puts it into WAL mode afterwards.
TEST_F(UpgradeDatabaseTest, FailedUpgradeLeavesARollbackJournalFileByteForByte)
{
    const QString dataFile = DataFilePath(AppPath);
    db::DefineConnection(DataConnDefName, {dataFile, DatabasePassword(), false});
    ASSERT_TRUE(QFile::remove(dataFile));
    // Made anew with a rollback journal in place of WAL, which is recorded in the file itself.
    ASSERT_EQ(db::CreateDatabaseFile(dataFile, DatabasePassword(), DataFileScript(), db::Journal::Rollback), QString());
    // As the data module defines it at start-up.
    db::DefineConnection(DataConnDefName, {dataFile, DatabasePassword(), false, true});
    setStoredVersion(QStringLiteral("2"));
    addStatement(3001, QStringLiteral("create table upgrade_first(x)"), true, 3);
    addStatement(3002, QStringLiteral("insert into no_such_table values(1)"), false, 4);
    QFile file(dataFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read only after the version has been set, since that writes to the data file too. The added
    // statements go to the update file and do not touch these bytes.
    const QByteArray before = file.readAll();
    file.close();

    EXPECT_FALSE(UpgradeDatabase().isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a difference does not print two whole database files.
    EXPECT_TRUE(file.readAll() == before) << "the file changed";
    file.close();
    // A -wal file would show that the upgrade had switched the journal mode before it knew that it
    // would succeed.
    EXPECT_FALSE(QFile::exists(dataFile + QStringLiteral("-wal")));
    // "delete" is SQLite's name for its ordinary rollback journal.
    EXPECT_EQ(scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("delete"));

    // With the failing statement gone the same upgrade succeeds; 3001 can create its table because
    // the first attempt was taken back.
    db::Connection(QStringLiteral("update_writer")).exec(QStringLiteral("delete from detaildb where recid=3002"));
    EXPECT_EQ(UpgradeDatabase(), QString());
    EXPECT_EQ(storedVersion(), QString::number(DbVersion));
    EXPECT_EQ(scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
}

// A file of version 3, as the shipped schema made it before the lookup indexes and the indexes of
// bill numbers and bill lists, comes up to the current version with the shipped statements.
TEST_F(UpgradeDatabaseTest, AddingAColumnTheTableHasIsAStepAlreadyDone)
{
    setStoredVersion(QString::number(DbVersion - 1));
    // The table has this column already, and SQLite compares column names without regard to case,
    // so the plain statement would fail as a duplicate. The upgrade has to take it as done and go
    // on.
    addStatement(1001, QStringLiteral("ALTER TABLE aa_company ADD COLUMN TableCode text"), true, DbVersion);
    // A column that is really missing must still be added, so the tolerance cannot mean that such
    // statements are skipped.
    addStatement(1002, QStringLiteral("alter table aa_company add upgrade_added integer default 7"), true, DbVersion);
    EXPECT_EQ(UpgradeDatabase(), QString());
    EXPECT_EQ(storedVersion(), QString::number(DbVersion));
    // SQLite writes an added column into the stored text of the table definition, so the new name
    // can be found there.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sqlite_master where name='aa_company' and sql like '%upgrade_added%'")).toInt(), 1);
}

TEST_F(UpgradeDatabaseTest, ShippedStatementsBringAnOlderFileUp)
{
    const QStringList indexes{QStringLiteral("aa_staff_name"), QStringLiteral("aa_company_name"),
                              QStringLiteral("aa_goods_tablecode"), QStringLiteral("xt_authoritydetail_staffid"),
                              QStringLiteral("ss_sale_billcode_plain"), QStringLiteral("aa_staff_tablecode_plain"),
                              QStringLiteral("ss_sale_billdate_billstate"), QStringLiteral("ss_sale_billtype")};
    // Takes out what the versions after the oldest one brought and returns the names, which are
    // the list of what has to come back.
    const QStringList removed = MakeOlderDataFile(DataConnDefName, OldestUpgradableVersion());
    for (const QString &index : indexes) {
        // Makes sure that these indexes are among the removed ones; with a shorter list the final
        // loop would check less without anyone noticing.
        ASSERT_TRUE(removed.contains(index)) << index.toStdString();
        EXPECT_FALSE(hasObject(index)) << index.toStdString();
    }
    EXPECT_EQ(UpgradeDatabase(), QString());
    EXPECT_EQ(storedVersion(), QString::number(DbVersion));
    for (const QString &object : removed)
        EXPECT_TRUE(hasObject(object)) << object.toStdString();
    // The indexes on the length of a code and the code came and went on the way.
    EXPECT_FALSE(hasObject(QStringLiteral("ss_sale_billcode_length")));
    EXPECT_FALSE(hasObject(QStringLiteral("aa_staff_tablecode_length")));
}

// Each start gives the data file the running-number indexes its rules read, whatever its version
// (a new file, one brought up, one whose rules changed elsewhere); one that cannot be made is
// logged and keeps nobody from working.
TEST_F(UpgradeDatabaseTest, EveryStartGivesTheFileTheRunningNumberIndexesOfItsRules)
{
    // The file is at the current version, so no statement is due, yet the running-number indexes
    // are made all the same.
    EXPECT_EQ(UpgradeDatabase(), QString());
    for (const char *index : {"aa_goods_tablecode_tail4", "aa_company_tablecode_tail4", "aa_staff_tablecode_tail4"})
        EXPECT_TRUE(hasObject(QString::fromLatin1(index))) << index;
    EXPECT_FALSE(hasObject(QStringLiteral("ss_sale_billcode_tail4"))) << "the slips count by day";

    // With notype 0 the slips no longer count by day, so their rule now calls for an index as
    // well. The file is also set one version back, to show that an upgrade and this upkeep work in
    // the same start.
    exec(QStringLiteral("update xt_billconfig set notype=0 where billconfigid=4"));
    MakeOlderDataFile(DataConnDefName, DbVersion - 1);
    EXPECT_EQ(UpgradeDatabase(), QString());
    EXPECT_EQ(storedVersion(), QString::number(DbVersion));
    EXPECT_TRUE(hasObject(QStringLiteral("ss_sale_billcode_tail4")));

    // A start number of two characters, '01', asks for an index named tail2 in place of tail4. The
    // table created next occupies that name, and SQLite does not allow an index with the name of a
    // table, so making it fails.
    exec(QStringLiteral("update xt_billconfig set startno='01' where billconfigid=1"));
    exec(QStringLiteral("create table aa_goods_tablecode_tail2 (x)"));
    EXPECT_EQ(UpgradeDatabase(), QString());
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("[U_10004]")));
    EXPECT_TRUE(hasObject(QStringLiteral("ss_sale_billcode_tail4"))) << "a failed upkeep changes nothing";
    // The old index would have been replaced by tail2; since that failed, it has to be there
    // still.
    EXPECT_TRUE(hasObject(QStringLiteral("aa_goods_tablecode_tail4")));
}

} // namespace

// A file of version 6 knows no sums of slip lines: the upgrade adds the table, its index and its
// triggers, sums the lines stored so far, and the triggers keep the sums from then on.
TEST_F(UpgradeDatabaseTest, AFileOfVersionSixGetsTheSlipSums)
{
    const QStringList objects{QStringLiteral("ss_saledetail_sum_insert"), QStringLiteral("ss_saledetail_sum_delete"),
                              QStringLiteral("ss_saledetail_sum_update"), QStringLiteral("ss_salesum_saleid"),
                              QStringLiteral("ss_salesum")};
    {
        db::Connection connection(DataConnDefName);
        // The triggers go first, as the inserts would otherwise fire them against a table that is
        // gone. Slip 1 has two lines, slip 2 has one, and one line has no slip number at all.
        connection.execScript(QStringLiteral(
            "drop trigger ss_saledetail_sum_insert; drop trigger ss_saledetail_sum_delete;"
            "drop trigger ss_saledetail_sum_update; drop table ss_salesum;"
            "insert into ss_saledetail(saledetailid,saleid,qty,amt) values(1,1,2,0.1),(2,1,1,0.2),(3,2,4,8),(4,null,1,1);"));
    }
    setStoredVersion(QStringLiteral("6"));
    EXPECT_EQ(UpgradeDatabase(), QString());
    EXPECT_EQ(storedVersion(), QString::number(DbVersion));
    for (const QString &object : objects)
        EXPECT_TRUE(hasObject(object)) << object.toStdString();

    // Added after the upgrade, so only the new insert trigger can count it: slip 2 goes from 4 and
    // 8 to 5 and 8.5.
    exec(QStringLiteral("insert into ss_saledetail(saledetailid,saleid,qty,amt) values(5,2,1,0.5)"));
    const auto rows = [&](const QString &sql) {
        db::Connection connection(DataConnDefName);
        db::Statement query = connection.prepare(sql);
        QStringList result;
        while (query.next())
            result << query.value(0).toString() + u'|' + query.value(1).toString() + u'|' + query.value(2).toString();
        return result;
    };
    const QStringList kept = rows(QStringLiteral("select saleid,qty,amt from ss_salesum order by saleid"));
    // The kept sums are compared with a fresh grouping of all lines, which catches a mistake in
    // the first filling as well as in the trigger.
    EXPECT_EQ(kept, rows(QStringLiteral("select saleid,sum(qty),sum(amt) from ss_saledetail group by saleid order by saleid")));
    // The groups are null, 1 and 2. The count also rules out that two empty results were found
    // equal.
    EXPECT_EQ(kept.size(), 3);
}

// A file of version 7 keeps no sums per month: the upgrade adds the table, its indexes, the view of
// each header's key and the triggers, sums the slips stored so far (lines without a header too), and
// the triggers keep the sums from then on.
TEST_F(UpgradeDatabaseTest, AFileOfVersionSevenGetsTheMonthSums)
{
    // The order matters: the first four are the table, its two indexes and the view, and the
    // triggers start at position 4, where mid(4) below picks them up.
    const QStringList objects{
        QStringLiteral("ss_salemonthsum"),           QStringLiteral("ss_salemonthsum_groupkey"),
        QStringLiteral("ss_salemonthsum_billday"),   QStringLiteral("ss_salemonthkey"),
        QStringLiteral("ss_saledetail_month_insert"), QStringLiteral("ss_saledetail_month_delete"),
        QStringLiteral("ss_saledetail_month_update"), QStringLiteral("ss_saledetail_month_move"),
        QStringLiteral("ss_sale_month_insert"),       QStringLiteral("ss_sale_month_delete"),
        QStringLiteral("ss_sale_month_leave"),        QStringLiteral("ss_sale_month_enter"),
        QStringLiteral("ss_sale_month_rekey")};
    {
        db::Connection connection(DataConnDefName);
        for (const QString &object : objects.mid(4))
            connection.exec(QStringLiteral("drop trigger ") + object);
        // Dropping the table takes its indexes along. The rows go in while the month triggers are
        // gone, so the upgrade itself has to sum them. They include a slip without a date (4), a
        // line without an amount (4) and a line whose slip 9 has no header.
        connection.execScript(QStringLiteral(
            "drop view ss_salemonthkey; drop table ss_salemonthsum;"
            "insert into ss_sale(saleid,billdate,billstate,kh_name) values(1,'2023-07-27',0,'甲'),(2,'2023-07-03',0,'甲'),"
            "(3,'2023-08-01',2,'乙'),(4,null,0,null);"
            "insert into ss_saledetail(saledetailid,saleid,qty,amt) values(1,1,2,0.1),(2,1,1,0.2),(3,2,4,8),(4,3,1,null),"
            "(5,4,null,1),(6,9,1,1);"));
    }
    setStoredVersion(QStringLiteral("7"));
    EXPECT_EQ(UpgradeDatabase(), QString());
    EXPECT_EQ(storedVersion(), QString::number(DbVersion));
    for (const QString &object : objects)
        EXPECT_TRUE(hasObject(object)) << object.toStdString();

    // Right after the upgrade July holds slips 1 and 2 of 甲 with 7 and 8.3. This line makes it 8
    // and 8.8; the change of date then moves slip 1, with 3 and 0.3, to August and leaves 5 and
    // 8.5.
    exec(QStringLiteral("insert into ss_saledetail(saledetailid,saleid,qty,amt) values(7,2,1,0.5)"));
    exec(QStringLiteral("update ss_sale set billdate='2023-08-02' where saleid=1"));
    const auto rows = [&](const QString &sql) {
        db::Connection connection(DataConnDefName);
        db::Statement query = connection.prepare(sql);
        QStringList result;
        while (query.next()) {
            QStringList cells;
            for (int c = 0; c < query.columnCount(); ++c)
                cells << query.value(c).toString();
            result << cells.join(u'|');
        }
        return result;
    };
    // Rounded to two places, because adding and taking away amounts such as 0.1 and 0.2 leaves
    // tiny binary remainders.
    const QStringList kept = rows(QStringLiteral(
        "select billday,regular,billstate,kh_name,slips,round(qty,2),round(amt,2) from ss_salemonthsum order by groupkey"));
    // Lines are summed per slip first, so that count(*) counts slips and not lines. The left join
    // keeps slip 9, which has no header, and total() gives 0 where sum() would give null, as for
    // the missing amount of slip 3.
    EXPECT_EQ(kept, rows(QStringLiteral("select k.billday,ifnull(k.regular,0),k.billstate,k.kh_name,count(*),"
                                        "round(total(s.qty),2),round(total(s.amt),2) from (select saleid,sum(qty) as qty,"
                                        "sum(amt) as amt from ss_saledetail group by saleid) s left join ss_salemonthkey k "
                                        "on k.saleid=s.saleid group by ifnull(k.groupkey,'') order by ifnull(k.groupkey,'')")));
    // Written out as well, because the query above uses the view that the upgrade creates, and a
    // mistake in the view could appear on both sides.
    EXPECT_EQ(kept,
              (QStringList{QStringLiteral("|0|||1|1|1"), QStringLiteral("2023-07|1|0|甲|1|5|8.5"),
                           QStringLiteral("2023-08|1|0|甲|1|3|0.3"), QStringLiteral("2023-08|1|2|乙|1|1|0"),
                           QStringLiteral("|0|0||1|0|1")}))
        << "the lines without a header first, the slip without a date last";
}
