/*
 * The import tests here compare two views of one run: the result lines that the import returns,
 * and the rows then read back from the data file. Sheets come from books written to disk and read
 * into SheetCells, so the expectations cover the whole path from cell to table. The same
 * expectations hold for books of several writers, except that rows with formulas count only where
 * the book's formulas flag is set. The tables involved are emptied at the start of each round,
 * because the rounds store the same codes and names.
 */
#include "ImportFixture.h"

#include "core/common/DateHelpers.h"
#include "tests/sheet/TypedCellBooks.h"

// The typed-cell table through the import of items, payees and slips, from every writer's book:
// what is stored is what the cells hold, and a cell the import cannot use is listed, never 0.
namespace {

class TypedCellImport : public ImportTest
{
protected:
    // A failed write is recorded without stopping the test: the loops still run over the books
    // that were returned, and the test is reported as failed with the writer's message.
    QList<TypedCellBook> books()
    {
        QString failure;
        const QList<TypedCellBook> written = WriteTypedCellBooks(m_books.path(), &failure);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        return written;
    }

    // Picks one sheet of the book by its name. As in books(), a read failure is reported and the
    // cells are returned as they stand, so later comparisons may fail as well.
    sheet::SheetCells readSheet(const QString &file, const QString &name)
    {
        sheet::SheetCells cells;
        const QString failure = sheet::ReadSheet(file, name, &cells);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        return cells;
    }
};

// One row of the sheet "项目": the result line of each kind and what the row stores.
struct ItemRow {
    // Counted from 1, as the result lines print it. SheetCells counts from 0, so row 2 here is
    // cells.text(1, ...).
    int row;
    // True when the row is expected just from books whose formulas flag is set; for the others it
    // is left out of all four expected lists.
    bool formula;
    const char *item;   // result of the item import after "行(n)"; "" for success
    // nullptr when the item import refuses the row, so no goods row is expected for it.
    const char *stored; // aa_goods: tablecode|name|price|goodsmodal
    const char *payee;  // result of the payee import after "行(n)"; "" for success
};

// The display format of a cell must not change its value: row 6 is stored as 3.456 and not rounded
// to two places. TRUE is accepted as text in column D (row 9) but refused as a price in column C
// (row 11). Rows 10, 11 and 15 fail for items and still succeed for payees, whose import takes
// nothing from column C; row 16 fails for both because column D feeds both the model and the
// remark.
const ItemRow ItemRows[] = {
    {2, false, "", "T01|人民币|88.8|", ""},
    {3, false, "", "T02|会计专用|1234.5|", ""},
    {4, false, "", "T03|百分比|0.05|", ""},
    {5, false, "", "T04|整数格式|12.345678|", ""},
    {6, false, "", "T05|两位小数|3.456|", ""},
    {7, false, "", "6222021234567890|长数字|2|", ""},
    {8, false, "", "T07|日期|0|2024-02-29", ""},
    {9, false, "", "T08|真假|0|TRUE", ""},
    {10, false, "列(C)单价不是数值（abc）！", nullptr, ""},
    {11, false, "列(C)单价不是数值（TRUE）！", nullptr, ""},
    {12, true, "", "T11|公式数值|12.5|", ""},
    {13, true, "", "T12|公式文本|0|公式名称", ""},
    {14, true, "", "T13|公式真假|0|TRUE", ""},
    {15, true, "列(C)单价是错误值（#DIV/0!）！", nullptr, ""},
    {16, true, "列(D)规格是错误值（#N/A）！", nullptr, "列(D)备注是错误值（#N/A）！"},
};

// The failure text is dereferenced, so it must not be null; "" selects the success line.
// ResultLine(10, "列(C)…") gives "✗ 导入失败！行(10)列(C)…".
QString ResultLine(int row, const char *failure)
{
    return *failure ? QStringLiteral("✗ 导入失败！行(%1)").arg(row) + QString::fromUtf8(failure)
                    : QStringLiteral("导入成功！行(%1)").arg(row);
}

TEST_F(TypedCellImport, ItemsAndPayeesStoreWhatTheCellsHold)
{
    for (const TypedCellBook &book : books()) {
        SCOPED_TRACE(book.path.toStdString());
        // Without these deletes the selects below would also return the rows of the book before.
        exec(QStringLiteral("delete from aa_goods"));
        exec(QStringLiteral("delete from aa_company"));
        const sheet::SheetCells cells = readSheet(book.path, QStringLiteral("项目"));
        QStringList itemLines, payeeLines, stored, payees;
        for (const ItemRow &r : ItemRows) {
            if (r.formula && !book.formulas)
                continue;
            itemLines << ResultLine(r.row, r.item);
            payeeLines << ResultLine(r.row, r.payee);
            if (r.stored)
                stored << QString::fromUtf8(r.stored);
            // A payee row repeats the code, since column 0 is mapped to both the code and the
            // account. Row 2 therefore expects "T01|T01|" followed by the text of column D. That
            // text is taken from the cells themselves, so the test checks that the import stores
            // what the sheet reader delivers.
            if (!*r.payee) {
                const QString code = cells.text(r.row - 1, 0);
                payees << code + QLatin1Char('|') + code + QLatin1Char('|') + cells.text(r.row - 1, 3);
            }
        }
        // The lists were filled in sheet order, so the result lines must come in that order, and
        // ordering by the key must give the stored rows in it too.
        EXPECT_EQ(import(ImportItems, cells), itemLines);
        EXPECT_EQ(column(QStringLiteral("select tablecode,name,price,goodsmodal from aa_goods order by goodsid")), stored);
        // The code column also fills the account, the model column (规格) the remark.
        EXPECT_EQ(import(ImportPayees, cells,
                         {{QStringLiteral("*单位编号"), 0}, {QStringLiteral("*单位名称"), 1},
                          {QStringLiteral("开户账号"), 0}, {QStringLiteral("备注"), 3}}),
                  payeeLines);
        EXPECT_EQ(column(QStringLiteral("select tablecode,bank_no,remark from aa_company order by companyid")), payees);
    }
}

TEST_F(TypedCellImport, SlipsTakeCountsModesAmountsAndDatesByValue)
{
    // The second and fourth slips are expected to carry today's date, while the first keeps the
    // date 2024-02-29.
    const QString today = TodayText();
    for (const TypedCellBook &book : books()) {
        SCOPED_TRACE(book.path.toStdString());
        exec(QStringLiteral("delete from ss_saledetail"));
        exec(QStringLiteral("delete from ss_sale"));
        const sheet::SheetCells cells = readSheet(book.path, QStringLiteral("付款单"));
        // The third slip is refused for the price in its row 5, so it appears in this list but in
        // neither of the two lists of stored rows.
        QStringList lines{QStringLiteral("导入成功！第(1)笔付款单！"), QStringLiteral("导入成功！第(2)笔付款单！"),
                          QStringLiteral("✗ 导入失败！第(3)笔付款单！行(5)列(I)单价不是数值（abc）！")};
        QStringList slips{QStringLiteral("甲公司|0|2024-02-29|6222021234567890|3|4969"),
                          QStringLiteral("乙公司|1|%1||1.5|120").arg(today)};
        QStringList slipLines{QStringLiteral("办公费|2|1234.5|2469"), QStringLiteral("差旅费|1|2500|2500"),
                              QStringLiteral("咨询费|1.5|80|120")};
        // The formula rows add one slip that succeeds, with 6 × 12.5 = 75, and one that is refused
        // because its quantity is an error value. The refused one again adds a result line and no
        // stored row.
        if (book.formulas) {
            lines << QStringLiteral("导入成功！第(4)笔付款单！")
                  << QStringLiteral("✗ 导入失败！第(5)笔付款单！行(7)列(H)数量是错误值（#DIV/0!）！");
            slips << QStringLiteral("丁公司|0|%1||6|75").arg(today);
            slipLines << QStringLiteral("公式名称|6|12.5|75");
        }
        EXPECT_EQ(import(ImportSlipLines, cells, {{QStringLiteral("*付款单模式(0-有明细模式 1-无明细模式)"), 1}}), lines);
        EXPECT_EQ(column(QStringLiteral("select kh_name,billtype,billdate,bank_no,totalqty,totalamt from ss_sale "
                                        "order by saleid")),
                  slips);
        EXPECT_EQ(column(QStringLiteral("select name,qty,price,amt from ss_saledetail order by saledetailid")), slipLines);
    }
}

// A bank account typed as a number, sixteen digits, under "0", "0.00" and General (the row's
// code), written as .xls by xlwt or as .xlsx by openpyxl after the file name's extension.
const char *LongAccountsBook = R"PY(
import sys
path = sys.argv[1]
header = ['单位编号', '单位名称', '开户账号']
rows = [('0', '0'), ('0.00', '0.00'), ('General', None)]
account = 6222021234567891
if path.endswith('.xls'):
    import xlwt
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('Sheet1')
    for c, name in enumerate(header):
        ws.write(0, c, name)
    for r, (code, fmt) in enumerate(rows, 1):
        ws.write(r, 0, code)
        ws.write(r, 1, '单位' + code)
        if fmt:
            ws.write(r, 2, account, xlwt.easyxf(num_format_str=fmt))
        else:
            ws.write(r, 2, account)
    wb.save(path)
else:
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(header)
    for r, (code, fmt) in enumerate(rows, 2):
        ws.append([code, '单位' + code, account])
        if fmt:
            ws.cell(row=r, column=3).number_format = fmt
    wb.save(path)
)PY";

// A double holds whole numbers exactly up to 9007199254740992, so a sixteen-digit account such as
// 6222021234567891 loses nothing in the cell. What is checked is that turning it into text loses
// nothing either. Under "0.00" the text gets the format's two decimals and is stored as
// 6222021234567891.00.
TEST_F(TypedCellImport, SixteenDigitAccountsKeepEveryDigitUnderAnyFormat)
{
    // The extension chooses the branch of the script, and both file types must give the same lines
    // and accounts.
    for (const QString &name : {QStringLiteral("accounts.xls"), QStringLiteral("accounts.xlsx")}) {
        SCOPED_TRACE(name.toStdString());
        exec(QStringLiteral("delete from aa_company"));
        const sheet::SheetCells cells = readBook(writeWithPython(name, LongAccountsBook));
        EXPECT_EQ(import(ImportPayees, cells),
                  (QStringList{QStringLiteral("导入成功！行(2)"), QStringLiteral("导入成功！行(3)"),
                               QStringLiteral("导入成功！行(4)")}));
        EXPECT_EQ(column(QStringLiteral("select tablecode,bank_no from aa_company order by companyid")),
                  (QStringList{QStringLiteral("0|6222021234567891"), QStringLiteral("0.00|6222021234567891.00"),
                               QStringLiteral("General|6222021234567891")}));
    }
}

} // namespace
