/*
 * Runs the start-up step that restores missing grid layouts against a grid file made to look old.
 * The test counts the shipped rows, edits the file by script, calls AddMissingGridLayouts twice
 * and reads the result back through connections defined anew. ClearConnections comes before the
 * script and again before the start-up step, so the order of these phases matters.
 */
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "tests/support/DataFileAccess.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

QVariant GridScalar(const QString &sql)
{
    db::Connection connection(GridCfgConnDefName);
    return connection.scalar(sql);
}

} // namespace

// An older grid file: the bill query's layout is missing (its window came later), a default row of
// the line grid was changed there, and an operator has a layout of the line grid of his own.
TEST(GridLayouts, AStartUpAddsTheLayoutOfANewGridAndKeepsTheChangedRowsOfAnother)
{
    TempProgramFolder folder;
    // Both counts must be taken before the script below changes the file, because the final checks
    // compare against them. Requiring more than zero keeps the bill query check from passing as 0
    // equal to 0.
    const int shippedBillQueryRows = GridScalar(QStringLiteral("select count(*) from xt_gridcfg where gridname='单据查询主项'")).toInt();
    ASSERT_GT(shippedBillQueryRows, 0);
    const int shippedRows = GridScalar(QStringLiteral("select count(*) from xt_gridcfg")).toInt();
    db::ClearConnections();
    const QString gridFile = GridFilePath(AppPath);
    // The kept grid takes the key of a bill query row, which the added row must then leave alone.
    ASSERT_EQ(db::RunScriptOnFile(gridFile, DatabasePassword(),
                                  QStringLiteral("delete from xt_gridcfg where gridname='单据查询主项';"
                                                 "update xt_gridcfg set m_colwidth=333 where gridname='单据查询明细1' "
                                                 "and gridcfgid=(select min(gridcfgid) from xt_gridcfg where gridname='单据查询明细1');"
                                                 "insert into xt_gridcfg(gridcfgid,gridname,s_truecolname,m_colwidth) "
                                                 "values(21101,'旧窗口','name',77);")),
              QString());
    db::DefineConnection(DataConnDefName, {DataFilePath(AppPath), DatabasePassword(), false});
    db::DefineConnection(GridCfgConnDefName, {gridFile, DatabasePassword(), true});
    exec(QStringLiteral("insert into aa_stafflvcfg(staffid,gridname,s_truecolname,m_colwidth,m_colno,m_showflag) "
                        "values(1,'单据查询明细1','goods_name',250,1,1)"));
    db::ClearConnections();

    // An empty text means success. Rows added twice by the second run would show in the totals
    // below.
    ASSERT_EQ(AddMissingGridLayouts(AppPath), QString());
    ASSERT_EQ(AddMissingGridLayouts(AppPath), QString()) << "a second start adds nothing";

    db::DefineConnection(DataConnDefName, {DataFilePath(AppPath), DatabasePassword(), false});
    db::DefineConnection(GridCfgConnDefName, {gridFile, DatabasePassword(), true});
    EXPECT_EQ(GridScalar(QStringLiteral("select count(*) from xt_gridcfg where gridname='单据查询主项'")).toInt(),
              shippedBillQueryRows);
    // The script removed the bill query rows and inserted one other, so restoring them leaves one
    // more than shipped. With 500 rows, 20 of them for the bill query, that is 500 - 20 + 1 + 20 =
    // 501.
    EXPECT_EQ(GridScalar(QStringLiteral("select count(*) from xt_gridcfg")).toInt(), shippedRows + 1);
    EXPECT_EQ(GridScalar(QStringLiteral("select m_colwidth from xt_gridcfg where gridcfgid=21101")).toInt(), 77);
    EXPECT_EQ(GridScalar(QStringLiteral("select count(*) from xt_gridcfg where gridname='单据查询明细1' and m_colwidth=333")).toInt(), 1);
    EXPECT_EQ(GridScalar(QStringLiteral("select count(*) from xt_gridcfg where gridname='单据查询主项' and "
                                        "s_truecolname='billcode' and d_colcaption='单据编号'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select m_colwidth from aa_stafflvcfg where gridname='单据查询明细1'")).toInt(), 250);
    EXPECT_EQ(GridScalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("delete"));
}
