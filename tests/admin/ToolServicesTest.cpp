/*
 * Checks the maintenance tools that act on the data file and the computer's clock: compaction,
 * refreshing key counters, sums and name initials, and time synchronisation. Each test works in
 * its own temporary program folder and prepares a state that needs repair. It then calls the tool
 * and compares both the returned message and what is left behind. Failures are provoked as well,
 * to show that a failed run leaves the data as it was.
 */
#include "admin/CompactDataFile.h"
#include "admin/RefreshKeysOrPinyin.h"
#include "admin/SyncPcTime.h"
#include "core/data/NameCode.h"
#include "core/datamodule/Clt_DM2.h"
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/sys/SystemClock.h"
#include "tests/support/LoopbackSntpServer.h"
#include "tests/support/TempProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The bytes of the data file and its write-ahead log once no connection holds them.
qint64 DataFileBytes()
{
    // Pooled connections would keep the file and its log open, so they are closed before
    // measuring. A missing -wal file counts as 0 bytes.
    db::CloseIdleConnections();
    const QString path = DataFilePath(AppPath);
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

// Lets two states of a file be compared without keeping its content. The result is empty when the
// file cannot be opened.
QByteArray FileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Returns -1 when the table has no counter row, which keeps that case apart from a counter that
// stands at 0.
qint64 Counter(db::Connection &connection, const QString &table)
{
    const QVariant value = connection.scalar(QStringLiteral("select maxkey from xt_tablekey where tablename=?1"), {table});
    return value.isNull() ? -1 : value.toLongLong();
}

// Replaces the whole ini file with the time server settings. The QFile closes on return, so the
// text is on disk before the tool reads it.
void WriteTimeServer(quint16 port)
{
    QFile ini(ConfigIniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Other]\r\nTimeServer=127.0.0.1\r\nTimeServerPort=" + QByteArray::number(port) + "\r\n");
}

} // namespace

// Fills the file, deletes nine slips in ten, and compacts twice; the second run covers a file with
// nothing left to reclaim.
TEST(CompactDataFile, ShrinksTheFileKeepsEverySlipAndTheKey)
{
    TempProgramFolder folder;
    TClt_DM1 module;
    // The global pointer is set to the local module, so the module has to outlive the
    // CompactDataFile() calls below.
    Clt_DM1 = &module;
    {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        // One prepared statement serves all 3000 rows. reset() after each exec() makes it ready
        // for the next set of values.
        db::Statement insert = connection.prepare(
            QStringLiteral("insert into ss_sale(saleid,billcode,kh_name,m_remark,totalamt) values(?1,?2,?3,?4,?5)"));
        for (int id = 1; id <= 3000; ++id) {
            insert.bind(1, id).bind(2, QStringLiteral("FK%1").arg(id, 6, 10, QLatin1Char('0')));
            insert.bind(3, QStringLiteral("收款单位%1").arg(id)).bind(4, QString(400, QChar(u'备'))).bind(5, id * 1.5);
            insert.exec();
            insert.reset();
        }
        // Keeps the ids divisible by 10, 300 of 3000. SQLite normally leaves the freed pages
        // inside the file, which is the space compaction gives back.
        connection.exec(QStringLiteral("delete from ss_sale where saleid % 10 <> 0"));
        transaction.commit();
    }
    const qint64 before = DataFileBytes();

    EXPECT_EQ(CompactDataFile(), QStringLiteral("压缩成功！"));
    const qint64 once = DataFileBytes();
    // With nine tenths of the slips gone the file must fall below half its size, a limit loose
    // enough to allow for the rest of the database.
    EXPECT_LT(once, before / 2) << before << " -> " << once;
    EXPECT_EQ(CompactDataFile(), QStringLiteral("压缩成功！")) << "a second run finds nothing left over";
    EXPECT_FALSE(QFile::exists(QDir(AppPath).filePath(QStringLiteral("temp.mdb"))));

    db::Connection connection(DataConnDefName);
    EXPECT_EQ(connection.scalar(QStringLiteral("select count(*) from ss_sale")).toInt(), 300);
    // The ids left are 10, 20 and so on to 3000, so their sum is 10 * (300 * 301 / 2) = 451500.
    // Together with the count this would catch lost or swapped rows.
    EXPECT_EQ(connection.scalar(QStringLiteral("select sum(saleid) from ss_sale")).toLongLong(), 10LL * 300 * 301 / 2);
    EXPECT_EQ(connection.scalar(QStringLiteral("select kh_name from ss_sale where saleid=2990")).toString(),
              QStringLiteral("收款单位2990"));
    EXPECT_EQ(connection.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

    db::DefineConnection(QStringLiteral("without key"), {DataFilePath(AppPath), QString(), false});
    EXPECT_THROW(db::Connection(QStringLiteral("without key")).scalar(QStringLiteral("select count(*) from ss_sale")),
                 db::Error);
}

// Makes compaction fail at the start, then checks the file byte for byte and reads it through the
// normal connection name.
TEST(CompactDataFile, AFailureLeavesTheFileAsItWasAndTheConnectionsUsable)
{
    TempProgramFolder folder;
    TClt_DM1 module;
    Clt_DM1 = &module;
    {
        db::Connection connection(DataConnDefName);
        connection.exec(QStringLiteral("insert into ss_sale(saleid,billcode) values(7,'FK7')"));
    }
    // An open pooled connection would still use the old definition, and could also change the file
    // after its digest is taken.
    db::CloseIdleConnections();
    const QString path = DataFilePath(AppPath);
    // The file cannot be opened as it was registered (a wrong key): the compaction cannot start.
    db::DefineConnection(DataConnDefName, {path, QStringLiteral("not the key"), false});
    const QByteArray digest = FileDigest(path);

    EXPECT_EQ(CompactDataFile(), QStringLiteral("压缩失败！"));

    EXPECT_EQ(FileDigest(path), digest);
    // Works under the same name only because the failed run put the proper definition back; the
    // test itself never does so.
    db::Connection connection(DataConnDefName);
    EXPECT_EQ(connection.scalar(QStringLiteral("select billcode from ss_sale where saleid=7")).toString(),
              QStringLiteral("FK7"))
        << "the connection definitions are registered again";
}

TEST(RefreshKeysOrPinyin, RaisesCountersBehindTheLargestKeyAndKeepsTheOthers)
{
    TempProgramFolder folder;
    {
        db::Connection connection(DataConnDefName);
        // ss_sale has a counter of 3 behind its largest key 7, while aa_goods has 40 ahead of its
        // key 4. The xt_log counter is missing, and the two new tables have no column that serves
        // as a key.
        connection.execScript(QStringLiteral(
            "insert into ss_sale(saleid,billcode) values(1,'a'),(2,'b'),(7,'c');"
            "insert or replace into xt_tablekey(tablename,maxkey) values('ss_sale',3);"
            "insert into aa_goods(goodsid,name) values(4,'x');"
            "insert or replace into xt_tablekey(tablename,maxkey) values('aa_goods',40);"
            "delete from xt_tablekey where tablename='xt_log';"
            "create table xt_oddity(code text, name text);"
            "create table zz_other(otherid integer);"));
    }

    // An empty text means success. The argument 0 selects the counters and sums, and 1 the
    // initials.
    EXPECT_EQ(RefreshKeysOrPinyin(0), QString());

    db::Connection connection(DataConnDefName);
    struct Case {
        const char *table;
        qint64 counter;
    };
    const Case cases[] = {
        {"ss_sale", 7},          // behind the largest key: raised
        {"aa_goods", 40},        // ahead: kept, deleted keys are never handed out again
        {"xt_log", 0},           // missing: created for the empty table
        {"aa_staff", 1},         // equal: unchanged
        {"xt_oddity", -1},       // no key column by the rule: left alone
        {"zz_other", -1},        // no key prefix
        {"aa_stafflvcfg", -1},   // skipped by name
    };
    for (const Case &c : cases)
        EXPECT_EQ(Counter(connection, QString::fromLatin1(c.table)), c.counter) << c.table;
    EXPECT_EQ(connection.scalar(QStringLiteral("select count(*) from xt_log")).toInt(), 0)
        << "the counter of the empty log starts from 0";
}

// Sums out of step with the lines (a file changed outside the program) are made afresh.
TEST(RefreshKeysOrPinyin, MakesTheSlipSumsAfreshFromTheLines)
{
    TempProgramFolder folder;
    db::Connection connection(DataConnDefName);
    connection.execScript(QStringLiteral(
        "insert into ss_sale(saleid,billdate,kh_name) values(1,'2023-07-27','甲'),(3,'2023-07-01','甲');"
        "insert into ss_saledetail(saledetailid,saleid,qty,amt) values(1,1,2,0.1),(2,1,1,0.2),(3,2,4,8),(4,3,1,1);"
        "delete from ss_salesum where saleid=1;"
        "update ss_salesum set amt=99 where saleid=2;"
        "insert into ss_salesum(saleid,qty,amt) values(5,1,1);"
        "update ss_salemonthsum set amt=amt+1;"
        "insert into ss_salemonthsum(groupkey,slips,qty,amt) values('x',1,1,1);"));

    EXPECT_EQ(RefreshKeysOrPinyin(0), QString());

    // Joins the first three columns of each row with a bar, so that two queries can be compared as
    // lists.
    const auto sums = [&](const QString &sql) {
        QStringList rows;
        db::Statement query = connection.prepare(sql);
        while (query.next())
            rows << query.value(0).toString() + u'|' + query.value(1).toString() + u'|' + query.value(2).toString();
        return rows;
    };
    EXPECT_EQ(sums(QStringLiteral("select saleid,qty,amt from ss_salesum order by saleid")),
              sums(QStringLiteral("select saleid,sum(qty),sum(amt) from ss_saledetail group by saleid order by saleid")));
    // The size shows that the comparison above was not between two empty lists: slips 1, 2 and 3
    // have lines.
    EXPECT_EQ(sums(QStringLiteral("select saleid,qty,amt from ss_salesum order by saleid")).size(), 3);
    // Per month and header: the two slips of 甲 in July, and the line without a header.
    EXPECT_EQ(sums(QStringLiteral("select groupkey,slips,round(amt,2) from ss_salemonthsum order by groupkey")),
              (QStringList{QStringLiteral("|1|8"),
                           QStringLiteral("'2023-07',1,0,'甲',NULL,NULL,NULL,NULL,NULL,NULL|2|1.3")}));
}

// Fills two tables with outdated or empty initials and checks both after one run, so the refresh
// is not tied to a single table.
TEST(RefreshKeysOrPinyin, RefreshesTheInitialsOfEveryTableWithNameAndNameCode)
{
    TempProgramFolder folder;
    // Chinese only, Latin with digits, and a mix with an apostrophe, which would break a statement
    // that put the name between quotes.
    const QStringList names = {QStringLiteral("北京银行"), QStringLiteral("Abc12"), QStringLiteral("O'Neil 公司")};
    {
        db::Connection connection(DataConnDefName);
        for (int i = 0; i < names.size(); ++i)
            connection.exec(QStringLiteral("insert into aa_goods(goodsid,name,namecode) values(?1,?2,'stale')"),
                            {i + 1, names[i]});
        connection.exec(QStringLiteral("insert into aa_company(companyid,name,namecode) values(900,'上海分公司','')"));
        // A template line has a name but no initials column.
        connection.exec(QStringLiteral(
            "insert into aa_chargemodaldetail(chargemodaldetailid,chargemodalid,name) values(1,1,'差旅费')"));
    }

    EXPECT_EQ(RefreshKeysOrPinyin(1), QString());

    db::Connection connection(DataConnDefName);
    // The expected value comes from GetNameCode itself, so this checks which rows are refreshed,
    // not how the initials are formed.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(connection.scalar(QStringLiteral("select namecode from aa_goods where goodsid=?1"), {i + 1}).toString(),
                  GetNameCode(names[i]))
            << names[i].toStdString();
    EXPECT_EQ(connection.scalar(QStringLiteral("select namecode from aa_company where companyid=900")).toString(),
              GetNameCode(QStringLiteral("上海分公司")));
    EXPECT_EQ(connection.scalar(QStringLiteral("select name from aa_chargemodaldetail")).toString(), QStringLiteral("差旅费"));
}

TEST(RefreshKeysOrPinyin, AFailureCommitsNothing)
{
    TempProgramFolder folder;
    {
        db::Connection connection(DataConnDefName);
        // ss_sale is due to rise from 1 to 9 and xt_broken from 1 to 5. The trigger fires on
        // updates only, so the inserts here pass while the tool's change to xt_broken is refused.
        connection.execScript(QStringLiteral(
            "insert into ss_sale(saleid,billcode) values(9,'a');"
            "insert or replace into xt_tablekey(tablename,maxkey) values('ss_sale',1);"
            // A guard refusing one counter makes the run fail after another counter was raised.
            "create table xt_broken(brokenid integer);"
            "create trigger xt_broken_guard before update on xt_tablekey when new.tablename='xt_broken' "
            "begin select raise(abort,'refused'); end;"
            "insert into xt_broken values(5);"
            "insert or replace into xt_tablekey(tablename,maxkey) values('xt_broken',1);"));
    }
    EXPECT_EQ(RefreshKeysOrPinyin(0), QStringLiteral("刷新失败！"));
    db::Connection connection(DataConnDefName);
    // Still 1 and not 9: a counter raised earlier in the run is taken back with the failure.
    EXPECT_EQ(Counter(connection, QStringLiteral("ss_sale")), 1);
}

// A loopback server supplies the answers and a stand-alone setter records the shifts, so the
// computer's own clock is not touched.
TEST(SyncPcTime, SetsTheClockByTheServersOffsetOnlyFromACheckedAnswer)
{
    TempProgramFolder folder;
    LoopbackSntpServer server;
    WriteTimeServer(server.port());
    QList<qint64> shifts;
    bool allowed = true;
    // The setter holds references to the two locals above, and its return value plays the system's
    // consent or refusal.
    SetClockSetter([&](qint64 offset) {
        shifts << offset;
        return allowed;
    });

    LoopbackSntpServer::Reply ahead;
    ahead.offsetMs = 120000;
    server.setReply(ahead);
    EXPECT_EQ(SyncPcTime(), QStringLiteral("刷新成功！"));
    ASSERT_EQ(shifts.size(), 1);
    // The server runs two minutes ahead, 120000 ms. The half second of tolerance covers the time
    // the exchange takes.
    EXPECT_NEAR(double(shifts.first()), 120000.0, 500.0);

    allowed = false;  // no right to set the clock
    EXPECT_EQ(SyncPcTime(), QStringLiteral("刷新失败！"));
    // The second shift is recorded although it was refused, so this failure comes from setting the
    // clock and not from the answer.
    EXPECT_EQ(shifts.size(), 2);

    LoopbackSntpServer::Reply refused = ahead;
    // In SNTP, stratum 0 marks an answer that carries no usable time. Setting the clock is allowed
    // again below, so only the answer can cause the failure.
    refused.stratum = 0;
    server.setReply(refused);
    allowed = true;
    EXPECT_EQ(SyncPcTime(), QStringLiteral("刷新失败！"));
    EXPECT_EQ(shifts.size(), 2) << "a refused answer never reaches the clock";
    // Clears the setter before the locals it refers to go out of scope.
    SetClockSetter({});
}
