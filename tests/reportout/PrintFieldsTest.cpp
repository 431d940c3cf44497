/*
 * Stores one slip with two detail lines in the database of a temporary program folder, reads both
 * tables back through the select lists of the print module, and checks the column names and values
 * that come out. The header's column names are compared with the aliases derived from the master
 * field list, so the SQL and the list cannot drift apart unnoticed.
 */
#include "core/session/Globals.h"
#include "core/print/PrintFields.h"
#include "platform/db/Connection.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

// A stored slip loaded through the select lists arrives under the names templates rely on.
TEST(PrintFields, StoredSlipArrivesUnderTheTemplateNames)
{
    TempProgramFolder folder;
    db::Connection connection(DataConnDefName);
    connection.exec(QStringLiteral("insert into ss_sale(saleid,billcode,billdate,kh_name,totalamt,cnamt,printqty,"
                                   "y1,j1,f1) values(7,'FK20240506001','2024-05-06','上海浦江建材有限公司',"
                                   "12.3,'壹拾贰元叁角',2,'2','3','0')"));
    connection.exec(QStringLiteral("insert into ss_saledetail(saledetailid,saleid,tablecode,name,qty,price,amt) "
                                   "values(12,7,'SP002','乙项',1,2.3,2.3),(11,7,'SP001','甲项',1,10,10)"));

    db::MemTable header;
    db::Statement headerQuery = connection.prepare(
        QStringLiteral("select %1 from ss_sale where saleid=?1").arg(PrintMasterFields()));
    headerQuery.bind(1, 7);
    // LoadQuery gives the number of rows loaded; the test stops here on another count because the
    // checks below read row 0.
    ASSERT_EQ(db::LoadQuery(headerQuery, header), 1);
    QStringList headerNames;
    for (const db::Field &field : header.fields())
        headerNames << field.name;
    // List equality covers the order of the columns as well as their names.
    EXPECT_EQ(headerNames, PrintFieldAliases(PrintMasterFieldList()));
    EXPECT_EQ(header.fieldCount(), 37);
    EXPECT_EQ(header.value(0, QStringLiteral("收款单位")).toString(), QStringLiteral("上海浦江建材有限公司"));
    // The single billdate 2024-05-06 arrives as three texts; month and day keep their leading
    // zero, so 05 is right and 5 would fail.
    EXPECT_EQ(header.value(0, QStringLiteral("年")).toString(), QStringLiteral("2024"));
    EXPECT_EQ(header.value(0, QStringLiteral("月")).toString(), QStringLiteral("05"));
    EXPECT_EQ(header.value(0, QStringLiteral("日")).toString(), QStringLiteral("06"));
    EXPECT_DOUBLE_EQ(header.value(0, QStringLiteral("总金额")).toDouble(), 12.3);
    EXPECT_EQ(header.value(0, QStringLiteral("打印次数")).toInt(), 2);
    EXPECT_EQ(header.value(0, QStringLiteral("元")).toString(), QStringLiteral("2"));

    db::MemTable lines;
    db::Statement lineQuery = connection.prepare(
        QStringLiteral("select %1 from ss_saledetail where saleid=?1 order by saledetailid asc").arg(PrintDetailFields()));
    lineQuery.bind(1, 7);
    ASSERT_EQ(db::LoadQuery(lineQuery, lines), 2);
    EXPECT_EQ(lines.fieldCount(), 29);
    EXPECT_EQ(lines.value(0, QStringLiteral("编号")).toString(), QStringLiteral("SP001"));
    EXPECT_EQ(lines.value(1, QStringLiteral("名称")).toString(), QStringLiteral("乙项"));
    EXPECT_DOUBLE_EQ(lines.value(1, QStringLiteral("金额")).toDouble(), 2.3);
}
