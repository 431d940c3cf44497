/*
 * Imports item and payee sheets into fresh data files and compares both the result lines and the
 * stored rows. A workbook is written by a Python library or by the program's own writer, read back
 * as cells, matched to the import keys by its header and imported row by row. Result lines carry
 * the sheet's row number, with the header as row 1. The codes given to rows without one depend on
 * what is already stored, so the order of the imports within a test matters.
 */
#include "ImportFixture.h"

// Payment items and payees, one sheet row each.
namespace {

class CatalogImport : public ImportTest
{
};

// Row 3 has no code and an unknown category, row 4 is blank, row 5 repeats the code of row 2, and
// row 6 has an apostrophe in its name. The last column matches no key. The number format makes the
// price in F6 show as 1,200.00, yet 1200 must be stored.
const char *ItemsBook = R"PY(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(['项目编号', '*项目名称', '规格', '类别', '单位', '单价', '备注', '无关列'])
ws.append(['A01', '办公费', '规格甲', '日常', '次', 12.5, '备注甲', 'x'])
ws.append([None, '差旅费', None, '没有这类', None, None, None, None])
ws.append([None, None, None, None, None, None, None, None])
ws.append(['A01', '重复编号', None, None, None, None, None, None])
ws.append(['A02', "O'Brien", None, '日常', '个', 1200, None, None])
ws['F6'].number_format = '#,##0.00'
wb.save(sys.argv[1])
)PY";

TEST_F(CatalogImport, ItemsWithAndWithoutCodesAndASecondRunRefusesTheCodedRows)
{
    // The category has to exist before the import, which stores its id 7 for the name; the unknown
    // category of row 3 ends up as 0.
    exec(QStringLiteral("insert into aa_goodstype(goodstypeid,name,levelcode) values(7,'日常','01')"));
    const sheet::SheetCells sheet = readBook(writeWithPython(QStringLiteral("items.xlsx"), ItemsBook));

    // The blank row 4 gives no line at all but still counts, so the next line speaks of row 5.
    EXPECT_EQ(import(ImportItems, sheet),
              (QStringList{QStringLiteral("导入成功！行(2)"), QStringLiteral("导入成功！行(3)"),
                           QStringLiteral("✗ 导入失败！行(5)项目编号重复！"), QStringLiteral("导入成功！行(6)")}));
    // After A01 the highest number at the end of a code is 1, so the row without a code gets
    // XM0002. In the second run XM0002 and A02 both end in 2, which leads to XM0003.
    EXPECT_EQ(column(QStringLiteral("select tablecode,name,namecode,goodsmodal,goodstypeid,unit_name,price,remark,"
                                    "updateop,startdate is not null,useflag from aa_goods order by goodsid")),
              (QStringList{QStringLiteral("A01|办公费|BGF|规格甲|7|次|12.5|备注甲|管理员|1|0"),
                           QStringLiteral("XM0002|差旅费|CLF||0||0||管理员|1|0"),
                           QStringLiteral("A02|O'Brien|O'Brien||7|个|1200||管理员|1|0")}));
    // The failure lines also went to the error log.
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("[C_10000] [0_-1_-1] 导入失败！行(5)项目编号重复！")))
        << ErrorLogText().toStdString();

    // Again: every coded row is refused, the row without a code gets the next code (the numbering
    // counts the digits at the end of every stored code, "A01" too).
    EXPECT_EQ(import(ImportItems, sheet),
              (QStringList{QStringLiteral("✗ 导入失败！行(2)项目编号重复！"), QStringLiteral("导入成功！行(3)"),
                           QStringLiteral("✗ 导入失败！行(5)项目编号重复！"),
                           QStringLiteral("✗ 导入失败！行(6)项目编号重复！")}));
    // Two rows with the same name may stand side by side; only a repeated code is refused.
    EXPECT_EQ(column(QStringLiteral("select tablecode from aa_goods where name='差旅费' order by goodsid")),
              (QStringList{QStringLiteral("XM0002"), QStringLiteral("XM0003")}));
}

// xlwt counts rows from 0, so ws.write(1, ...) fills sheet row 2. The second payee has no code and
// blanks around its name, and the QQ number is a numeric cell that must arrive as 12345 without
// decimals.
const char *PayeesBook = R"PY(
import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('收款单位')
for c, name in enumerate(['*单位编号', '单位名称', '开户银行', '开户账号', 'QQ']):
    ws.write(0, c, name)
ws.write(1, 0, 'dw-1'); ws.write(1, 1, 'abc北京有限公司'); ws.write(1, 2, '工商银行'); ws.write(1, 3, '6222 0001'); ws.write(1, 4, 12345)
ws.write(2, 1, '  zeta公司 ')
wb.save(sys.argv[1])
)PY";

TEST_F(CatalogImport, PayeeNamesAreUpperCasedAndCodesMadeByTheirRule)
{
    const sheet::SheetCells sheet = readBook(writeWithPython(QStringLiteral("payees.xls"), PayeesBook));
    EXPECT_EQ(import(ImportPayees, sheet), (QStringList{QStringLiteral("导入成功！行(2)"), QStringLiteral("导入成功！行(3)")}));
    // A given code keeps its lower case while the name is upper-cased. The number at the end of
    // dw-1 counts for the next code, hence DW0002.
    EXPECT_EQ(column(QStringLiteral("select tablecode,name,namecode,bank_name,bank_no,qq from aa_company order by companyid")),
              (QStringList{QStringLiteral("dw-1|ABC北京有限公司|ABCBJYXGS|工商银行|6222 0001|12345"),
                           QStringLiteral("DW0002|ZETA公司|ZETAGS|||")}));
}

// A stored code that is empty in plain form (empty, blanks, a zero-width mark kept from an older
// file) refuses no row without a code: such a row, and every row of a sheet without a code column,
// gets the rule's next code, and that is the code checked.
TEST_F(CatalogImport, RowsWithoutACodeTakeTheRulesCodeBesideAStoredEmptyCode)
{
    const struct {
        int kind;
        QString table;
        QString keyColumn;
        QString codeKey;
        QString nameColumn;
        QString mark;
    } kinds[] = {
        {ImportItems, QStringLiteral("aa_goods"), QStringLiteral("goodsid"), QStringLiteral("*项目编号"),
         QStringLiteral("项目名称"), QStringLiteral("XM")},
        {ImportPayees, QStringLiteral("aa_company"), QStringLiteral("companyid"), QStringLiteral("*单位编号"),
         QStringLiteral("单位名称"), QStringLiteral("DW")},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.table.toStdString());
        // The zero-width mark is bound as a parameter. None of the three stored codes contains a
        // digit, so the numbering starts at 0001.
        exec(QStringLiteral("insert into %1(%2,tablecode,name)values(901,'','旧1'),(902,'  ','旧2'),(903,?1,'旧3')")
                 .arg(k.table, k.keyColumn),
             {QStringLiteral("\u200b")});
        // A null text leaves the cell out entirely, whereas the second data row has a cell that
        // holds only a blank and a zero-width mark. Both count as having no code.
        const QString none;
        const QList<QStringList> rows = {{k.codeKey.mid(1), k.nameColumn},
                                         {none, QStringLiteral("新1")},
                                         {QStringLiteral(" \u200b"), QStringLiteral("新2")}};
        const sheet::SheetCells withCodes = readBook(writeBook(k.table + QStringLiteral("-codes.xlsx"), rows));
        EXPECT_EQ(import(k.kind, withCodes),
                  (QStringList{QStringLiteral("导入成功！行(2)"), QStringLiteral("导入成功！行(3)")}));

        const sheet::SheetCells namesOnly =
            readBook(writeBook(k.table + QStringLiteral("-names.xlsx"), {{k.nameColumn}, {QStringLiteral("新3")}}));
        const ImportMapping mapping = AutoMatchedMapping(k.kind, SheetColumnNames(namesOnly));
        // A negative column means the key is not mapped. The code key is a required one, so the
        // sheet goes through importMapped, which skips the check that import makes.
        ASSERT_LT(mapping.columnOf(k.codeKey), 0);
        EXPECT_EQ(importMapped(mapping, namesOnly), QStringList{QStringLiteral("导入成功！行(2)")});

        // The names beginning with 新 pick out the imported rows only. The second import goes on
        // with 0003 after the two codes of the first.
        EXPECT_EQ(column(QStringLiteral("select name,tablecode from %1 where name like '新%' order by %2")
                             .arg(k.table, k.keyColumn)),
                  (QStringList{QStringLiteral("新1|") + k.mark + QStringLiteral("0001"),
                               QStringLiteral("新2|") + k.mark + QStringLiteral("0002"),
                               QStringLiteral("新3|") + k.mark + QStringLiteral("0003")}));
    }
}

} // namespace
