/*
 * Runs slip imports end to end: a workbook is written to disk, read back into sheet cells and
 * passed to ImportSlipLines or ImportSlipColumns, so file reading, slip parsing and saving are
 * checked together. Every test then compares two results, the list of messages in sheet order and
 * the rows that column() reads from the tables. The order of the slips in a sheet matters, because
 * a later slip is judged against the numbers, items and payees that earlier ones stored. Settings
 * are published before the import that depends on them.
 */
#include "ImportFixture.h"

#include "core/common/DateHelpers.h"
#include "core/data/AmountText.h"

// Slips in both layouts, through the save engine.
namespace {

class SlipImport : public ImportTest
{
};

// The rows of the line-layout tests are positional: 13 cells in exactly this order, with the item
// code at index 6, the name at 7, quantity at 9, price at 10 and amount at 11. A column moved here
// has to move in every row built against this header, including the slip lambdas further down.
QStringList LineLayoutHeader()
{
    return {QStringLiteral("明细行数"), QStringLiteral("*付款单模式(0-有明细模式 1-无明细模式)"), QStringLiteral("单据编号"),
            QStringLiteral("开单日期"), QStringLiteral("收款单位"), QStringLiteral("开户银行"), QStringLiteral("项目编号"),
            QStringLiteral("项目名称"), QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"),
            QStringLiteral("金额"), QStringLiteral("说明")};
}

TEST_F(SlipImport, LineLayoutImportsTheGoodSlipsAndListsTheOthers)
{
    // Code, name, unit and price all differ from what slip 1 types or leaves out, so the check of
    // the detail lines shows which side wins: the sheet says 纸 at 25, and the stored line reads
    // 打印纸, A4, 箱, but at the sheet's price 25, not the catalog's 20.
    exec(QStringLiteral("insert into aa_goods(goodsid,tablecode,name,goodsmodal,unit_name,price) "
                        "values(50,'G01','打印纸','A4','箱',20)"));
    const QString none;
    // A slip's first cell says how many rows belong to it, and header fields are read from its
    // first row only. Slip 1 claims three rows, so the 9, the bad date and the payee 不读 in its
    // second row have no effect. Its lines are 2 × 25 = 50 and, with quantity and price blank, 1 ×
    // 80 = 80; the row with amount 5 names no item and yields no line. That gives quantity 3 and
    // total 130.
    const QList<QStringList> rows = {
        LineLayoutHeader(),
        // 1: three rows; the stored item by its code, a new item by its name, a row without item.
        {QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("FK-1"), QStringLiteral("2023-07-27"),
         QStringLiteral("新单位"), QStringLiteral("建设银行"), QStringLiteral("G01"), QStringLiteral("纸"), none,
         QStringLiteral("2"), QStringLiteral("25"), none, QStringLiteral("说明一")},
        {QStringLiteral("9"), none, none, QStringLiteral("不是日期"), QStringLiteral("不读"), none, none,
         QStringLiteral("新项目"), QStringLiteral("次"), none, none, QStringLiteral("80"), none},
        {none, none, none, none, none, none, none, none, none, none, none, QStringLiteral("5"), none},
        // 2: the bill number of slip 1 again, with an item the catalog lacks: it must not stay behind.
        {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("FK-1"), none, QStringLiteral("新单位"), none, none,
         QStringLiteral("不该留下"), none, none, QStringLiteral("1"), none, none},
        // 3: a date that is none.
        {QStringLiteral("1"), QStringLiteral("0"), none, QStringLiteral("2023-02-30"), QStringLiteral("别的单位"), none,
         none, QStringLiteral("不该留下"), none, none, QStringLiteral("1"), none, none},
        // 4: mode 7 counts as 1; quantity 2 with an amount and no price gives amount 0.
        {QStringLiteral("1"), QStringLiteral("7"), none, none, QStringLiteral("新单位"), none, none,
         QStringLiteral("打印纸"), none, QStringLiteral("2"), none, QStringLiteral("80"), none},
        // 5: a line count of 0 is refused and takes this row alone.
        {QStringLiteral("0"), QStringLiteral("0"), none, none, QStringLiteral("新单位"), none, none,
         QStringLiteral("打印纸"), none, none, QStringLiteral("3"), none, none},
        // 6: no payee; 7: no line.
        {QStringLiteral("1"), none, none, none, none, none, none, QStringLiteral("打印纸"), none, none, none, none, none},
        {QStringLiteral("1"), none, none, none, QStringLiteral("新单位"), none, none, none, none, none, none, none, none},
        // 8: two rows promised, one left in the sheet.
        {QStringLiteral("2"), QStringLiteral("0"), none, none, QStringLiteral("新单位"), none, none,
         QStringLiteral("打印纸"), none, none, QStringLiteral("3"), none, none},
    };
    const sheet::SheetCells sheet = readBook(writeBook(QStringLiteral("slips.xlsx"), rows));
    // A failed slip does not stop the run, and it still uses up its place in the numbering, so
    // message (4) belongs to the fourth slip of the sheet although two before it failed.
    EXPECT_EQ(import(ImportSlipLines, sheet),
              (QStringList{QStringLiteral("导入成功！第(1)笔付款单！"), QStringLiteral("✗ 导入失败！第(2)笔付款单！单据编号重复！"),
                           QStringLiteral("✗ 导入失败！第(3)笔付款单！开单日期错误！"), QStringLiteral("导入成功！第(4)笔付款单！"),
                           QStringLiteral("✗ 导入失败！第(5)笔付款单！明细行数错误！"),
                           QStringLiteral("✗ 导入失败！第(6)笔付款单！收款单位为空！"),
                           QStringLiteral("✗ 导入失败！第(7)笔付款单！付款明细为空！"),
                           QStringLiteral("✗ 导入失败！第(8)笔付款单！明细行数超出了工作表的行数！")}));

    // Slip 4 has neither date nor number. It is dated today and gets a generated number built from
    // the same day without hyphens, here with the prefix FW because its mode became 1; a slip of
    // mode 0 gets FK, as NumbersAndTotalsMeetTheWindowsRules expects.
    const QString today = TodayText();
    // Keys without a sheet column are not written (开单人, 付款人).
    EXPECT_EQ(column(QStringLiteral("select billcode,billdate,billtype,billsource,kh_name,bank_name,op_name,skr_name,"
                                    "totalqty,totalamt,cnamt from ss_sale order by saleid")),
              (QStringList{QStringLiteral("FK-1|2023-07-27|0|0|新单位|建设银行|||3|130|") + AmountToCapitals(130),
                           QStringLiteral("FW-%1-0001|%2|1|0|新单位||||2|0|%3")
                               .arg(QString(today).remove(QLatin1Char('-')), today, AmountToCapitals(0))}));
    EXPECT_EQ(column(QStringLiteral("select s1,y1 from ss_sale where billcode='FK-1'")),
              QStringList{AmountDigitAtWide(3, 130) + QLatin1Char('|') + AmountDigitAtWide(2, 130)});
    // The stored item replaced the sheet's texts; the new item took the next code of its rule.
    EXPECT_EQ(column(QStringLiteral("select tablecode,name,goodsmodal,unit_name,qty,price,amt,d_remark from ss_saledetail "
                                    "order by saledetailid")),
              (QStringList{QStringLiteral("G01|打印纸|A4|箱|2|25|50|说明一"), QStringLiteral("XM0002|新项目||次|1|80|80|"),
                           QStringLiteral("G01|打印纸|A4|箱|2|0|0|")}));
    // Slips 2 and 3 both name the unknown item 不该留下. Its absence here shows that an item is not
    // kept when the slip that introduced it fails.
    EXPECT_EQ(column(QStringLiteral("select tablecode,name from aa_goods order by tablecode")),
              (QStringList{QStringLiteral("G01|打印纸"), QStringLiteral("XM0002|新项目")}));
    // Slips 1 and 4 share the payee, which is stored once and keeps the bank of slip 1 although
    // slip 4 leaves that cell blank. The payee of the failed slip 3, 别的单位, is not stored.
    EXPECT_EQ(column(QStringLiteral("select tablecode,name,bank_name from aa_company")),
              QStringList{QStringLiteral("DW0001|新单位|建设银行")});
    // The log is searched for the text without the leading ✗ that the returned message carries.
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("导入失败！第(2)笔付款单！单据编号重复！"))) << ErrorLogText().toStdString();
}

// Item columns, written by xlwt in the 1904 date system.
const char *ColumnLayoutBook = R"PY(
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding='utf-8')
wb.dates_1904 = True
ws = wb.add_sheet('Sheet1')
date = xlwt.easyxf(num_format_str='yyyy/mm/dd')
for c, name in enumerate(['*明细行数', '付款单模式(0-有明细模式 1-无明细模式)', '开单日期', '收款单位', '税号', '办公费', '差旅费', '说明']):
    ws.write(0, c, name)
rows = [
    [1, 0, datetime.date(2024, 2, 29), 'abc', 'T1', 100, 0, '一月'],
    [1, 1, datetime.date(2023, 12, 31), '乙公司', None, 30.5, 20, None],
    [2, 0, datetime.date(2023, 1, 1), '丙公司', None, 10, None, '两行'],
    [None, None, None, '丁不读', None, None, 5, None],
]
for r, row in enumerate(rows):
    for c, value in enumerate(row):
        if value is None:
            continue
        if isinstance(value, datetime.date):
            ws.write(r + 1, c, value, date)
        else:
            ws.write(r + 1, c, value)
wb.save(sys.argv[1])
)PY";

// In this layout a filled, nonzero item cell becomes a line of quantity 1 with the cell's value as
// price, and the column heading becomes the item name. Slip 1 holds 100 and 0, so it gets one
// line; slip 2 gets two, 30.5 + 20 = 50.5; slip 3 collects 10 from its first row and 5 from its
// second, 15 in all.
TEST_F(SlipImport, ItemColumnLayoutNamesItemsAfterTheirColumns)
{
    // The upper-case flag is what turns the sheet's payee abc into the ABC expected below.
    SystemSettings settings = CurrentSettings();
    settings.UpperCasePayeeNameFlag = true;
    settings.AmountDecimals = 2;
    PublishSettings(settings);
    // Day numbers in the 1904 system are 1462 lower than in the 1900 system. A reader that ignored
    // the workbook's flag would turn 2024-02-29 into 2020-02-28, so the dates checked below also
    // prove that the flag is honoured.
    const sheet::SheetCells sheet = readBook(writeWithPython(QStringLiteral("columns.xls"), ColumnLayoutBook));
    // The numbers are zero-based sheet columns: 5 is 办公费 and 6 is 差旅费. The keys *项目1 and 项目2 do
    // not occur in the sheet, and the items are still named after the headings.
    EXPECT_EQ(import(ImportSlipColumns, sheet, {{QStringLiteral("*项目1"), 5}, {QStringLiteral("项目2"), 6}}),
              (QStringList{QStringLiteral("导入成功！第(1)笔付款单！"), QStringLiteral("导入成功！第(2)笔付款单！"),
                           QStringLiteral("导入成功！第(3)笔付款单！")}));
    EXPECT_EQ(column(QStringLiteral("select billdate,billtype,kh_name,tax_no,totalamt from ss_sale order by saleid")),
              (QStringList{QStringLiteral("2024-02-29|0|ABC|T1|100"), QStringLiteral("2023-12-31|1|乙公司||50.5"),
                           QStringLiteral("2023-01-01|0|丙公司||15")}));
    // The remark belongs to the row and not to the slip: the second row of 丙公司 has none, so its
    // line is stored without 两行.
    EXPECT_EQ(column(QStringLiteral("select b.kh_name,a.name,a.qty,a.price,a.d_remark from ss_saledetail a "
                                    "join ss_sale b on b.saleid=a.saleid order by a.saledetailid")),
              (QStringList{QStringLiteral("ABC|办公费|1|100|一月"), QStringLiteral("乙公司|办公费|1|30.5|"),
                           QStringLiteral("乙公司|差旅费|1|20|"), QStringLiteral("丙公司|办公费|1|10|两行"),
                           QStringLiteral("丙公司|差旅费|1|5|")}));
    // Both items are used by more than one slip but are created once, by the first slip that needs
    // them, and found again by name afterwards.
    EXPECT_EQ(column(QStringLiteral("select name from aa_goods order by goodsid")),
              (QStringList{QStringLiteral("办公费"), QStringLiteral("差旅费")}));
}

// A slip dated by a time of day (14:30 under "hh:mm") and one by a date, in either date system,
// written as .xls by xlwt or as .xlsx by openpyxl after the file name's extension.
const char *TimeOfDayBook = R"PY(
import sys, datetime
path, system = sys.argv[1], sys.argv[2]
header = ['明细行数', '*付款单模式(0-有明细模式 1-无明细模式)', '开单日期', '收款单位', '项目编号', '项目名称', '单价']
rows = [[1, 0, (datetime.time(14, 30), 'hh:mm'), '甲公司', None, '办公费', 10],
        [1, 0, (datetime.date(2024, 2, 29), 'yyyy-mm-dd'), '乙公司', None, '办公费', 20]]
if path.endswith('.xls'):
    import xlwt
    wb = xlwt.Workbook(encoding='utf-8')
    wb.dates_1904 = system == '1904'
    ws = wb.add_sheet('Sheet1')
    for c, name in enumerate(header):
        ws.write(0, c, name)
    for r, row in enumerate(rows, 1):
        for c, value in enumerate(row):
            if isinstance(value, tuple):
                ws.write(r, c, value[0], xlwt.easyxf(num_format_str=value[1]))
            elif value is not None:
                ws.write(r, c, value)
    wb.save(path)
else:
    import openpyxl
    from openpyxl.utils.datetime import CALENDAR_MAC_1904
    wb = openpyxl.Workbook()
    if system == '1904':
        wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws.append(header)
    for r, row in enumerate(rows, 2):
        for c, value in enumerate(row, 1):
            if isinstance(value, tuple):
                ws.cell(row=r, column=c, value=value[0]).number_format = value[1]
            else:
                ws.cell(row=r, column=c, value=value)
    wb.save(path)
)PY";

// A time alone is stored as a fraction of a day, 14:30 being 870/1440, about 0.604, with no day
// part. It must be treated like a blank date and not like the invalid 2023-02-30 of the first
// test, which makes its slip fail. The second slip guards against the opposite mistake, dropping a
// real date.
TEST_F(SlipImport, ATimeOfDayIsNoDateAndDatesTheSlipToday)
{
    const QString today = TodayText();
    // The name does two jobs: its first four characters are passed to the script as the date
    // system, and its extension selects the library that writes the file.
    for (const char *name : {"1900.xls", "1904.xls", "1900.xlsx", "1904.xlsx"}) {
        SCOPED_TRACE(name);
        // The rounds share one database. Without emptying both tables, the query at the end of the
        // loop would also return the slips of earlier files.
        exec(QStringLiteral("delete from ss_saledetail"));
        exec(QStringLiteral("delete from ss_sale"));
        const QString file = m_books.filePath(QLatin1String(name));
        const ToolRun run = RunPythonScript(QString::fromUtf8(TimeOfDayBook), {file, QString::fromLatin1(name, 4)});
        // Stops the test here, since without a written book the checks that follow would only add
        // misleading failures.
        ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
        const sheet::SheetCells sheet = readBook(file);
        // Row 1, column 2 counts from zero and is the date cell of the first slip. The text has
        // seconds although the cell's format is hh:mm, so it follows the value and not the display
        // format.
        EXPECT_EQ(sheet.cell(1, 2).text, QStringLiteral("14:30:00"));
        EXPECT_EQ(import(ImportSlipLines, sheet),
                  (QStringList{QStringLiteral("导入成功！第(1)笔付款单！"), QStringLiteral("导入成功！第(2)笔付款单！")}));
        EXPECT_EQ(column(QStringLiteral("select kh_name,billdate from ss_sale order by saleid")),
                  (QStringList{QStringLiteral("甲公司|") + today, QStringLiteral("乙公司|2024-02-29")}));
    }
}

// The import agrees with the slip windows: a number is taken in plain form (no blanks around it,
// full-width characters as their ASCII forms, no zero-width ones) and is refused when it differs
// from a stored one only by such characters or letter case; a total the windows would refuse is
// listed as the failure of its slip; values longer than the windows' boxes are stored whole, as the
// windows show and keep them.
TEST_F(SlipImport, NumbersAndTotalsMeetTheWindowsRules)
{
    // Gives the import a number to collide with that it did not store itself. The id 900 lets the
    // final query leave this row out.
    exec(QStringLiteral("insert into ss_sale(saleid,billcode,billtype)values(900,'FK-1',0)"));
    const QString none;
    const QString longNumber = QStringLiteral("FK-") + QString(55, u'5');
    const QString longBank = QString(70, u'行');
    // Builds a slip of one line with a blank quantity, which counts as 1, so the price is also the
    // slip's total.
    const auto slip = [&none](const QString &number, const QString &bank, const QString &price) {
        return QStringList{QStringLiteral("1"), QStringLiteral("0"), number, none, QStringLiteral("新单位"), bank, none,
                           QStringLiteral("运费"), none, none, price, none, none};
    };
    // Slips 1, 2 and 8 come down to the stored FK-1. Slip 3 saves FK-2, which slips 4 and 9 then
    // repeat, and slip 10 saves fk-3, which slip 11 repeats. The order is therefore part of the
    // test: a repeat must come after the slip that stores its number. In the last row the escape
    // ends after four digits, so the text is FK-, U+2060 and then 3.
    const QList<QStringList> rows = {
        LineLayoutHeader(),
        slip(QStringLiteral("fk-1 "), none, QStringLiteral("1")),
        slip(QStringLiteral("\tFK-1"), none, QStringLiteral("1")),
        slip(QStringLiteral("　FK-2　"), none, QStringLiteral("1")),
        slip(QStringLiteral(" fk-2"), none, QStringLiteral("1")),
        slip(none, none, QStringLiteral("100000000000009")),
        slip(none, none, QStringLiteral("-999999999999.99")),
        slip(longNumber, longBank, QStringLiteral("999999999999.99")),
        slip(QStringLiteral("ＦＫ－１"), none, QStringLiteral("1")),
        slip(QStringLiteral("\u200bFK-2\ufeff"), none, QStringLiteral("1")),
        slip(QStringLiteral("ｆｋ－３　"), none, QStringLiteral("1")),
        slip(QStringLiteral("FK-\u20603"), none, QStringLiteral("1")),
    };
    SystemSettings settings = CurrentSettings();
    // Slip 6 has a negative total and is expected to be saved.
    settings.AllowNegativeAmount = true;
    settings.AmountDecimals = 2;
    PublishSettings(settings);
    // The limit itself is allowed: slip 7 totals exactly 999999999999.99 and is saved, as is slip
    // 6 with the same size below zero, while 100000000000009 in slip 5 is refused.
    const QString tooLarge = QStringLiteral("总金额不能超过999,999,999,999.99！");
    EXPECT_EQ(import(ImportSlipLines, readBook(writeBook(QStringLiteral("numbers.xlsx"), rows))),
              (QStringList{QStringLiteral("✗ 导入失败！第(1)笔付款单！单据编号重复！"),
                           QStringLiteral("✗ 导入失败！第(2)笔付款单！单据编号重复！"),
                           QStringLiteral("导入成功！第(3)笔付款单！"),
                           QStringLiteral("✗ 导入失败！第(4)笔付款单！单据编号重复！"),
                           QStringLiteral("✗ 导入失败！第(5)笔付款单！") + tooLarge,
                           QStringLiteral("导入成功！第(6)笔付款单！"), QStringLiteral("导入成功！第(7)笔付款单！"),
                           QStringLiteral("✗ 导入失败！第(8)笔付款单！单据编号重复！"),
                           QStringLiteral("✗ 导入失败！第(9)笔付款单！单据编号重复！"),
                           QStringLiteral("导入成功！第(10)笔付款单！"),
                           QStringLiteral("✗ 导入失败！第(11)笔付款单！单据编号重复！")}));
    // The full-width ｆｋ－３ is stored as fk-3: width is folded, but letter case is kept and ignored
    // only in the comparison. Slip 6 gets the day's number 0001 although slip 5, also without a
    // number, came before it, so a refused slip leaves no gap.
    EXPECT_EQ(column(QStringLiteral("select billcode,bank_name,totalamt from ss_sale where saleid<>900 order by saleid")),
              (QStringList{QStringLiteral("FK-2||1"),
                           QStringLiteral("FK-%1-0001||-999999999999.99").arg(QString(TodayText()).remove(u'-')),
                           longNumber + u'|' + longBank + QStringLiteral("|999999999999.99"), QStringLiteral("fk-3||1")}));
}

// A number from the sheet is stored as it stands there, every quote kept; its full-width look-alike
// is that number and refused, a number with fewer quotes is another one.
TEST_F(SlipImport, NumbersWithQuotesAreStoredAsTheSheetHoldsThem)
{
    const QString none;
    const auto slip = [&none](const QString &number) {
        return QStringList{QStringLiteral("1"), QStringLiteral("0"), number, none, QStringLiteral("新单位"), none, none,
                           QStringLiteral("运费"), none, none, QStringLiteral("1"), none, none};
    };
    // Refused entries must follow the saved ones they resemble. The last two are saved because
    // they have one quote fewer than FK''01 and FK'''03; if a doubled quote were reduced to one
    // anywhere on the way to the table, FK''01 would become FK'01 and the later entry would be
    // refused as a repeat.
    const struct {
        QString number;
        bool saved;
    } cases[] = {
        {QStringLiteral("FK'02"), true},      {QStringLiteral("FK''01"), true},    {QStringLiteral("FK'''03"), true},
        {QStringLiteral("O''B-04"), true},    {QStringLiteral("FK＇＇01"), false}, {QStringLiteral("ＦＫ＇０２"), false},
        {QStringLiteral("O＇＇B－04"), false}, {QStringLiteral("FK'01"), true},     {QStringLiteral("FK''03"), true},
    };
    // Rows, expected messages and stored numbers are all built from the one table in the same
    // order, so a new case needs an entry there and nothing else.
    QList<QStringList> rows = {LineLayoutHeader()};
    QStringList expected;
    QStringList stored;
    int number = 0;
    for (const auto &c : cases) {
        rows << slip(c.number);
        // Counted up for refused cases too, because the messages number slips by their place in
        // the sheet.
        const QString place = QStringLiteral("第(%1)笔付款单！").arg(++number);
        expected << (c.saved ? QStringLiteral("导入成功！") + place
                             : QStringLiteral("✗ 导入失败！") + place + QStringLiteral("单据编号重复！"));
        if (c.saved)
            stored << c.number;
    }
    EXPECT_EQ(import(ImportSlipLines, readBook(writeBook(QStringLiteral("quotes.xlsx"), rows))), expected);
    EXPECT_EQ(column(QStringLiteral("select billcode from ss_sale order by saleid")), stored);
    // The log holds one entry per saved slip, with the quotes unchanged, and none for a refused
    // one.
    EXPECT_EQ(column(QStringLiteral("select billcode from xt_log order by logid")), stored);
}

// Two slips whose rows openpyxl wrote and then came to stand in the order 3, 1, 4, 2 in the file.
const char *ShuffledSlipsBook = R"PY(
import sys, re, zipfile, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Sheet1'
for row in [['明细行数', '*付款单模式(0-有明细模式 1-无明细模式)', '收款单位', '项目编号', '项目名称', '单价'],
            [2, 0, '甲公司', None, '办公费', 10],
            [None, None, None, None, '差旅费', 20],
            [1, 0, '乙公司', None, '资料费', 30]]:
    ws.append(row)
wb.save(sys.argv[1])
with zipfile.ZipFile(sys.argv[1]) as z:
    parts = {n: z.read(n) for n in z.namelist()}
sheet = parts['xl/worksheets/sheet1.xml'].decode()
rows = re.findall(r'<row .*?</row>', sheet, re.S)
assert len(rows) == 4
parts['xl/worksheets/sheet1.xml'] = sheet.replace(''.join(rows), rows[2] + rows[0] + rows[3] + rows[1]).encode()
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for n, data in parts.items():
        z.writestr(n, data)
)PY";

// Rows have to be placed by the row number they carry in the file, not by where they stand. Taken
// in file order, the line 差旅费 would come before the header and the first row of its slip, and the
// line count 2 of 甲公司 would reach over the wrong rows.
TEST_F(SlipImport, RowsOutOfOrderInTheFileImportEachLineUnderItsSlip)
{
    const sheet::SheetCells sheet = readBook(writeWithPython(QStringLiteral("shuffled.xlsx"), ShuffledSlipsBook));
    EXPECT_EQ(import(ImportSlipLines, sheet),
              (QStringList{QStringLiteral("导入成功！第(1)笔付款单！"), QStringLiteral("导入成功！第(2)笔付款单！")}));
    // The join ties each line to its payee, so a line saved under the wrong slip shows up even
    // when both slips report success.
    EXPECT_EQ(column(QStringLiteral("select b.kh_name,a.name,a.price from ss_saledetail a join ss_sale b on b.saleid=a.saleid "
                                    "order by a.saledetailid")),
              (QStringList{QStringLiteral("甲公司|办公费|10"), QStringLiteral("甲公司|差旅费|20"), QStringLiteral("乙公司|资料费|30")}));
}

} // namespace
