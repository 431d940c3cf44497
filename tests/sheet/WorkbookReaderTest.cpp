#include "platform/sheet/WorkbookReader.h"
#include "platform/sheet/Workbook.h"

#include "tests/support/ExternalTool.h"
#include "tests/support/PeakMemory.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>

// The workbook reader on files of the program's own writers, of other programs (openpyxl, xlwt,
// a hand-made package with inline strings) and on hostile files.
#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer holds freed memory back from reuse (256 MB of it by default) to catch a use after
// free; reading a large sheet frees more than that, which would count as what the read holds. A
// small quarantine still catches a use soon after the free.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=8";
}
#endif

namespace {

// Packages of one sheet "S" written into the folder given as the script's argument:
// package(name, sheet XML), or package(name, write_sheet=f) for a sheet written as it goes; further
// parts as they go by write_parts={name: f}.
const char *SheetPackages = R"PY(
import sys, zipfile, os
folder = sys.argv[1]
head = ('<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>')
ns = '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
def package(name, sheet=None, write_sheet=None, write_parts={}):
    with zipfile.ZipFile(os.path.join(folder, name), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('xl/workbook.xml', head)
        z.writestr('xl/_rels/workbook.xml.rels', rels)
        if sheet is not None:
            z.writestr('xl/worksheets/sheet1.xml', sheet)
        if write_sheet:
            write_parts = dict(write_parts, **{'xl/worksheets/sheet1.xml': write_sheet})
        for part, write in write_parts.items():
            with z.open(part, 'w', force_zip64=True) as f:
                write(f)
)PY";

// The texts a row of the sheet shows.
QStringList Texts(const sheet::SheetCells &sheet, int row)
{
    QStringList texts;
    for (const sheet::SheetCell &cell : sheet.rows.value(row))
        texts << cell.text;
    return texts;
}

class WorkbookReader : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs a fixture script that writes the file given as its argument.
    QString makeWithPython(const QString &name, const char *script)
    {
        const QString file = path(name);
        const ToolRun run = RunPythonScript(QString::fromUtf8(script), {file});
        EXPECT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
        return file;
    }

    // Runs a script that writes its files into the test's folder, with package() of SheetPackages.
    ToolRun writePackages(const char *script) const
    {
        return RunPythonScript(QString::fromUtf8(SheetPackages) + QString::fromUtf8(script), {m_dir.path()});
    }

    sheet::SheetCells read(const QString &file, const QString &sheetName)
    {
        sheet::SheetCells text;
        const QString failure = sheet::ReadSheet(file, sheetName, &text);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        return text;
    }

    // Sheet "S" of a small file that unpacks to far more, read within 128 MB more than the process
    // held before: refused with a reason that starts with refusal, or else read, its first row
    // starting with shown.
    void expectReadInBoundedMemory(const char *file, const char *refusal, const QStringList &shown)
    {
        SCOPED_TRACE(file);
        ASSERT_LT(QFileInfo(path(QLatin1String(file))).size(), 2 * 1024 * 1024);
        const PeakMemory peak;
        sheet::SheetCells cells;
        const QString failure = sheet::ReadSheet(path(QLatin1String(file)), QStringLiteral("S"), &cells);
        EXPECT_LT(peak.grownKilobytes(), 128 * 1024);
        if (refusal) {
            EXPECT_TRUE(failure.startsWith(QString::fromUtf8(refusal))) << failure.toStdString();
            EXPECT_TRUE(cells.rows.isEmpty());
        } else {
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            EXPECT_EQ(Texts(cells, 0).mid(0, shown.size()), shown);
        }
    }

    // A file of what script writes, refused with a reason that starts with refusal or else read, its
    // first row starting with shown, as expectReadInBoundedMemory checks.
    struct BoundedRead {
        const char *file;
        const char *refusal;
        QStringList shown;
    };

    void expectEachReadInBoundedMemory(const char *script, std::initializer_list<BoundedRead> reads)
    {
        const ToolRun run = writePackages(script);
        ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
        for (const BoundedRead &read : reads)
            expectReadInBoundedMemory(read.file, read.refusal, read.shown);
    }

    QTemporaryDir m_dir;
};

sheet::Cell Value(const QVariant &value, const QString &format = {})
{
    sheet::Cell cell;
    cell.value = value;
    cell.numberFormat = format;
    return cell;
}

TEST_F(WorkbookReader, ReadsWhatTheProgramsOwnWritersWrite)
{
    sheet::Sheet written;
    written.name = QStringLiteral("收款单位");
    written.rows = {
        {Value(QStringLiteral("单位名称")), Value(QStringLiteral("金额")), Value(QStringLiteral("日期")), Value(QStringLiteral("备注"))},
        {Value(QStringLiteral("北京某某公司")), Value(1234.5, QStringLiteral("#,##0.00")), Value(QDate(2023, 7, 27)), Value({})},
        {Value({}), Value(12), Value(QDate(2000, 2, 29)), Value(QStringLiteral("  空格  "))},
    };
    written.merges = {{3, 0, 3, 2}};
    written.rows << QList<sheet::Cell>{Value(QStringLiteral("合并")), Value({}), Value({})};
    sheet::Sheet second;
    second.name = QStringLiteral("第二页");
    second.rows = {{Value(QStringLiteral("x"))}};
    for (const QString &extension : {QStringLiteral(".xlsx"), QStringLiteral(".xls")}) {
        SCOPED_TRACE(extension.toStdString());
        const QString file = path(QStringLiteral("自写") + extension);
        const QString failure = extension == QLatin1String(".xlsx") ? sheet::WriteXlsx(file, {written, second})
                                                                     : sheet::WriteXls(file, {written, second});
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        QStringList names;
        ASSERT_TRUE(sheet::ReadSheetNames(file, &names).isEmpty());
        EXPECT_EQ(names, (QStringList{QStringLiteral("收款单位"), QStringLiteral("第二页")}));
        const sheet::SheetCells text = read(file, QStringLiteral("收款单位"));
        ASSERT_EQ(text.rows.size(), 4);
        EXPECT_EQ(text.columnCount, 4);
        EXPECT_EQ(Texts(text, 0), (QStringList{QStringLiteral("单位名称"), QStringLiteral("金额"), QStringLiteral("日期"),
                                                QStringLiteral("备注")}));
        EXPECT_EQ(text.text(1, 0), QStringLiteral("北京某某公司"));
        EXPECT_EQ(text.text(1, 1), QStringLiteral("1,234.50"));
        EXPECT_EQ(text.text(1, 2), QStringLiteral("2023-07-27"));
        EXPECT_EQ(text.text(1, 3), QString());
        EXPECT_EQ(text.text(2, 0), QString());
        EXPECT_EQ(text.text(2, 1), QStringLiteral("12"));
        EXPECT_EQ(text.text(2, 2), QStringLiteral("2000-02-29"));
        EXPECT_EQ(text.text(2, 3), QStringLiteral("  空格  "));
        EXPECT_EQ(text.text(3, 0), QStringLiteral("合并"));
        EXPECT_EQ(text.text(3, 1), QString());
        EXPECT_EQ(text.text(9, 9), QString());
    }
}

// Texts long enough that the shared strings run on over several records, a text split between
// two of them, in Latin and in Chinese, come back whole from both kinds.
TEST_F(WorkbookReader, LongTextsSplitAcrossRecordsComeBackWhole)
{
    sheet::Sheet written;
    written.name = QStringLiteral("长文本");
    QStringList texts;
    for (int i = 0; i < 12; ++i) {
        const QString text = i % 2 ? QString(2500 + i, QChar(u'字')) : QString(3000 + i, QLatin1Char(char('a' + i)));
        texts << text;
        written.rows << QList<sheet::Cell>{Value(text), Value(i * 1.5)};
    }
    for (const QString &extension : {QStringLiteral(".xlsx"), QStringLiteral(".xls")}) {
        SCOPED_TRACE(extension.toStdString());
        const QString file = path(QStringLiteral("long") + extension);
        ASSERT_TRUE((extension == QLatin1String(".xls") ? sheet::WriteXls(file, {written}) : sheet::WriteXlsx(file, {written}))
                        .isEmpty());
        const sheet::SheetCells cells = read(file, QStringLiteral("长文本"));
        ASSERT_EQ(cells.rows.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(cells.text(i, 0), texts.at(i)) << i;
            EXPECT_EQ(cells.cell(i, 1).number, i * 1.5);
        }
    }
}

const char *OpenpyxlBook = R"PY(
import sys, datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
for name, epoch in (('1900', None), ('1904', CALENDAR_MAC_1904)):
    wb = openpyxl.Workbook()
    if epoch:
        wb.epoch = epoch
    ws = wb.active
    ws.title = 'Sheet1'
    ws.append(['代码', '日期', '时间', '金额', '百分比', '真假', '文本数字'])
    ws.append(['A01', datetime.date(2024, 2, 29), datetime.datetime(2024, 3, 1, 8, 30, 5), 12.5, 0.125, True, '007'])
    ws['B2'].number_format = 'yyyy"年"m"月"d"日"'
    ws['C2'].number_format = 'yyyy-mm-dd hh:mm:ss'
    ws['D2'].number_format = '[Red]#,##0.00;-#,##0.00'
    ws['E2'].number_format = '0.0%'
    ws['A5'] = '隔行'
    ws['G5'] = 12345678901
    ws['F6'] = 0.1 + 0.2
    ws.merge_cells('A7:C8')
    ws['A7'] = '合并区'
    ws2 = wb.create_sheet('空表')
    wb.save(sys.argv[1].replace('.xlsx', name + '.xlsx'))
)PY";

TEST_F(WorkbookReader, ReadsOpenpyxlWorkbooksInBothDateSystems)
{
    makeWithPython(QStringLiteral("o.xlsx"), OpenpyxlBook);
    for (const char *system : {"1900", "1904"}) {
        SCOPED_TRACE(system);
        const QString file = path(QStringLiteral("o%1.xlsx").arg(QLatin1String(system)));
        QStringList names;
        ASSERT_TRUE(sheet::ReadSheetNames(file, &names).isEmpty());
        EXPECT_EQ(names, (QStringList{QStringLiteral("Sheet1"), QStringLiteral("空表")}));
        const sheet::SheetCells text = read(file, QStringLiteral("Sheet1"));
        EXPECT_EQ(Texts(text, 1), (QStringList{QStringLiteral("A01"), QStringLiteral("2024-02-29"),
                                                   QStringLiteral("2024-03-01 08:30:05"), QStringLiteral("12.50"),
                                                   QStringLiteral("12.5%"), QStringLiteral("TRUE"), QStringLiteral("007")}));
        EXPECT_EQ(text.text(2, 0), QString());
        EXPECT_EQ(text.text(4, 0), QStringLiteral("隔行"));
        EXPECT_EQ(text.text(4, 6), QStringLiteral("12345678901"));
        EXPECT_EQ(text.text(5, 5), QStringLiteral("0.3"));
        EXPECT_EQ(text.text(6, 0), QStringLiteral("合并区"));
        EXPECT_EQ(text.text(7, 0), QString());
        EXPECT_TRUE(read(file, QStringLiteral("空表")).rows.isEmpty());
    }
}

// A package as some programs write it: inline strings, no styles, cells without references and
// a formula with its cached text.
const char *InlinePackage = R"PY(
import sys, zipfile
files = {
 '[Content_Types].xml': '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
 'xl/workbook.xml': '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="数据`表" sheetId="1" r:id="rId7"/></sheets></workbook>',
 'xl/_rels/workbook.xml.rels': '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/data.xml"/></Relationships>',
 'xl/worksheets/data.xml': '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
   '<row><c t="inlineStr"><is><r><t>富</t></r><r><t xml:space="preserve"> 文本</t></r><rPh><t>fu</t></rPh></is></c><c><v>3</v></c></row>'
   '<row r="3"><c r="B3" t="str"><f>A1&amp;"x"</f><v>富 文本x</v></c><c r="D3" t="e"><v>#N/A</v></c></row>'
   '</sheetData></worksheet>',
}
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in files.items():
        z.writestr(name, text)
)PY";

TEST_F(WorkbookReader, ReadsInlineStringsAndFormulaTexts)
{
    const QString file = makeWithPython(QStringLiteral("inline.xlsx"), InlinePackage);
    QStringList names;
    ASSERT_TRUE(sheet::ReadSheetNames(file, &names).isEmpty());
    EXPECT_EQ(names, QStringList{QStringLiteral("数据`表")});
    const sheet::SheetCells text = read(file, QStringLiteral("数据`表"));
    EXPECT_EQ(Texts(text, 0), (QStringList{QStringLiteral("富 文本"), QStringLiteral("3")}));
    EXPECT_TRUE(Texts(text, 1).isEmpty());
    EXPECT_EQ(Texts(text, 2), (QStringList{QString(), QStringLiteral("富 文本x"), QString(), QStringLiteral("#N/A")}));
}

const char *XlwtBook = R"PY(
import sys, datetime, xlwt
for name, flag in (('1900', False), ('1904', True)):
    wb = xlwt.Workbook(encoding='utf-8')
    wb.dates_1904 = flag
    ws = wb.add_sheet('付款单')
    date_style = xlwt.easyxf(num_format_str='yyyy-mm-dd')
    ws.write(0, 0, '单据编号'); ws.write(0, 1, '开单日期'); ws.write(0, 2, '金额')
    ws.write(1, 0, 'FK001'); ws.write(1, 1, datetime.date(2023, 7, 27), date_style); ws.write(1, 2, 80.25)
    ws.write(3, 2, 7)
    wb.save(sys.argv[1].replace('.xls', name + '.xls'))
)PY";

TEST_F(WorkbookReader, ReadsXlwtWorkbooksInBothDateSystems)
{
    makeWithPython(QStringLiteral("w.xls"), XlwtBook);
    for (const char *system : {"1900", "1904"}) {
        SCOPED_TRACE(system);
        const sheet::SheetCells text = read(path(QStringLiteral("w%1.xls").arg(QLatin1String(system))), QStringLiteral("付款单"));
        ASSERT_EQ(text.rows.size(), 4);
        EXPECT_EQ(Texts(text, 1), (QStringList{QStringLiteral("FK001"), QStringLiteral("2023-07-27"), QStringLiteral("80.25")}));
        EXPECT_TRUE(Texts(text, 2).isEmpty());
        EXPECT_EQ(text.text(3, 2), QStringLiteral("7"));
    }
}

TEST(ExcelDisplayText, ShowsNumbersAsTheirFormatsDo)
{
    struct Case {
        double value;
        const char *format;
        bool date1904;
        const char *shown;
    } cases[] = {
        {45138, "", false, "45138"},
        {1234.5678, "#,##0.00", false, "1,234.57"},
        {-3, "0.00;(0.00)", false, "-3.00"},
        {0.5, "0%", false, "50%"},
        {45134, "yyyy-mm-dd", false, "2023-07-27"},
        {43672, "yyyy-mm-dd", true, "2023-07-27"},
        {45134.75, "m/d/yy h:mm", false, "2023-07-27 18:00:00"},
        {0.5, "[h]:mm:ss", false, "12:00:00"},
        {1, "d-mmm-yy", false, "1900-01-01"},
        {61, "yyyy-mm-dd", false, "1900-03-01"},
        {45138, "\"第\"0\"号\"", false, "第45138号"},
        {6222021234567891, "#,##0.00", false, "6,222,021,234,567,891.00"},
        {6222021234567891, "\"No.\"0", false, "No.6222021234567891"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sheet::ExcelDisplayText(c.value, QString::fromUtf8(c.format), c.date1904), QString::fromUtf8(c.shown))
            << c.format;
    EXPECT_EQ(sheet::ExcelDisplayText(45134, sheet::BuiltInFormatCode(31), false), QStringLiteral("2023-07-27"));
    EXPECT_EQ(sheet::ExcelDisplayText(0.25, sheet::BuiltInFormatCode(20), false), QStringLiteral("06:00:00"));
}


// Hostile files: each gives a reason quickly, without a crash or unbounded memory.
const char *HostilePackages = R"PY(
def bomb(f):
    f.write(ns.encode())
    block = b' ' * (1 << 20)
    for _ in range(64):
        f.write(block)
package('bomb.xlsx', write_sheet=bomb)
package('farrow.xlsx', ns + '<sheetData><row r="1048576"><c><v>1</v></c></row></sheetData></worksheet>')
package('wide.xlsx', ns + '<sheetData><row r="1"><c r="XFE1"><v>1</v></c></row></sheetData></worksheet>')
package('deep.xlsx', ns + '<sheetData>' + '<x>' * 200000 + '</x>' * 200000 + '</sheetData></worksheet>')
package('broken.xlsx', ns + '<sheetData><row><c><v>1</v></row></sheetData>')
package('doctype.xlsx', '<!DOCTYPE worksheet [<!ENTITY a "aaaa">]>' + ns + '<sheetData/></worksheet>')
package('longname.xlsx', ns + '<sheetData><' + 'x' * 2000 + '/></sheetData></worksheet>')
package('longtag.xlsx', ns + '<sheetData><row r="1" spans="' + 'A' * (2 << 20) + '"/></sheetData></worksheet>')
package('opencomment.xlsx', ns + '<sheetData/></worksheet><!-- ' + ' ' * (3 << 20))
package('nosheet.xlsx')
package('formats.xlsx', ns + '<sheetData/></worksheet>', write_parts={'xl/styles.xml': lambda f: f.write((
    '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts>'
    + ''.join('<numFmt numFmtId="%d" formatCode="0"/>' % (164 + i) for i in range(70000))
    + '</numFmts></styleSheet>').encode())})
with open(os.path.join(folder, 'garbage.xls'), 'wb') as f:
    f.write(bytes.fromhex('D0CF11E0A1B11AE1') + os.urandom(5000))
with open(os.path.join(folder, 'text.xlsx'), 'w') as f:
    f.write('单位名称,金额\n')
)PY";

TEST_F(WorkbookReader, RefusesHostileWorkbooksQuickly)
{
    const ToolRun run = writePackages(HostilePackages);
    ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
    // A truncated workbook of the program's own writer.
    sheet::Sheet written;
    written.name = QStringLiteral("S");
    for (int r = 0; r < 2000; ++r)
        written.rows << QList<sheet::Cell>{Value(QStringLiteral("行%1").arg(r)), Value(r)};
    ASSERT_TRUE(sheet::WriteXls(path(QStringLiteral("full.xls")), {written}).isEmpty());
    QFile full(path(QStringLiteral("full.xls")));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    QFile cut(path(QStringLiteral("cut.xls")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(full.read(full.size() / 2));
    cut.close();

    struct Case {
        const char *file;
        const char *reason;
    } cases[] = {
        {"bomb.xlsx", "解压后过大"},  {"farrow.xlsx", "工作表过大"},
        {"wide.xlsx", "工作表过大"},  {"deep.xlsx", "已损坏"},       {"broken.xlsx", "已损坏"},
        {"doctype.xlsx", "已损坏"},   {"longname.xlsx", "已损坏"},   {"longtag.xlsx", "已损坏"},
        {"opencomment.xlsx", "已损坏"}, {"formats.xlsx", "已损坏"},
        {"nosheet.xlsx", "缺少部件"}, {"garbage.xls", "不是有效"},   {"cut.xls", "不是有效"},
        {"text.xlsx", "不是Excel"},   {"missing.xlsx", "不存在"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        sheet::SheetCells text;
        QString failure;
        QStringList names;
        failure = sheet::ReadSheetNames(path(QLatin1String(c.file)), &names);
        if (failure.isEmpty())
            failure = sheet::ReadSheet(path(QLatin1String(c.file)), names.value(0), &text);
        EXPECT_TRUE(failure.contains(QString::fromUtf8(c.reason))) << failure.toStdString();
        EXPECT_TRUE(text.rows.isEmpty());
    }
}

// A sheet of 65,000 one-cell rows whose first cell stands in the last column, in each kind of
// file, and one whose every row has its cell there. xlwt writes no column past 255: two bytes of
// its file move the first cell.
const char *FarCellBooks = R"PY(
import xlwt
rows = 65000
wb = xlwt.Workbook()
ws = wb.add_sheet('S')
ws.write(0, 0, 'far')
for r in range(1, rows):
    ws.write(r, 0, r)
wb.save(os.path.join(folder, 'far.xls'))
with open(os.path.join(folder, 'far.xls'), 'rb') as f:
    data = bytearray(f.read())
at = data.find(bytes.fromhex('FD000A0000000000'))  # LABELSST, length 10, row 0, column 0
assert at > 0
data[at + 6:at + 8] = (16383).to_bytes(2, 'little')
with open(os.path.join(folder, 'far.xls'), 'wb') as f:
    f.write(data)
def rows_of(cells):
    return ns + '<sheetData>' + ''.join('<row r="%d">%s</row>' % (r + 1, c) for r, c in enumerate(cells)) + '</sheetData></worksheet>'
package('far.xlsx', rows_of(['<c r="XFD1" t="inlineStr"><is><t>far</t></is></c>']
                            + ['<c r="A%d"><v>%d</v></c>' % (r + 1, r) for r in range(1, rows)]))
package('allfar.xlsx', rows_of(['<c r="XFD%d"><v>1</v></c>' % (r + 1) for r in range(400)]))
)PY";

// Held room for cells, whether they hold a value or not.
qint64 HeldCells(const sheet::SheetCells &cells)
{
    qint64 held = 0;
    for (const QList<sheet::SheetCell> &row : cells.rows)
        held += row.capacity();
    return held;
}

TEST_F(WorkbookReader, AFarCellCostsItsOwnRowAloneAndTooMuchRoomIsRefused)
{
    const ToolRun run = writePackages(FarCellBooks);
    ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
    for (const char *name : {"far.xls", "far.xlsx"}) {
        SCOPED_TRACE(name);
        const sheet::SheetCells cells = read(path(QLatin1String(name)), QStringLiteral("S"));
        ASSERT_EQ(cells.rows.size(), 65000);
        EXPECT_EQ(cells.columnCount, 16384);
        EXPECT_EQ(cells.text(0, 16383), QStringLiteral("far"));
        EXPECT_EQ(cells.text(64999, 0), QStringLiteral("64999"));
        EXPECT_EQ(cells.cell(64999, 16383).kind, sheet::SheetCell::Kind::Empty);
        // Room for the far row and one cell for each other row, at most twice over; rows as wide as
        // the sheet would be a billion cells.
        EXPECT_LE(HeldCells(cells), 2 * (16384 + 65000));
    }
    // 400 rows of 16,384 cells each, six and a half million, most of them empty.
    sheet::SheetCells refused;
    const QString failure = sheet::ReadSheet(path(QStringLiteral("allfar.xlsx")), QStringLiteral("S"), &refused);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("工作表过大"))) << failure.toStdString();
    EXPECT_TRUE(refused.rows.isEmpty());
}

// Rows and cells in an order of their own: by their numbers, by following the one before, a cell
// named by a reference to another row, a cell named twice. And 40,000 rows of openpyxl written
// bottom-up, each from its last cell, beside the same rows from xlwt.
const char *ShuffledBooks = R"PY(
import re, openpyxl, xlwt
def text(t):
    return '<c t="inlineStr"><is><t>%s</t></is></c>' % t
package('shuffled.xlsx', ns + '<sheetData>'
        '<row r="1">' + text('one') + '</row>'
        '<row r="5">' + text('five') + '</row>'
        '<row r="2"><c r="A2" t="inlineStr"><is><t>two</t></is></c><c r="A2"><v>2</v></c></row>'
        '<row r="3">' + text('three') + '<c r="D3"><v>4</v></c><c><v>5</v></c></row>'
        '<row r="6">' + text('six') + '</row>'
        '<row>' + text('seven') + '</row>'
        '<row r="4"><c r="B9"><v>9</v></c></row>'
        '</sheetData></worksheet>')
rows = 40000
values = [['行%d' % r, r * 1.5, None if r % 3 else '三'] for r in range(rows)]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'S'
for row in values:
    ws.append(row)
path = os.path.join(folder, 'bottomup.xlsx')
wb.save(path)
with zipfile.ZipFile(path) as z:
    parts = {n: z.read(n) for n in z.namelist()}
sheet = parts['xl/worksheets/sheet1.xml'].decode()
first, last = sheet.index('<row '), sheet.rindex('</row>') + len('</row>')
upside = [re.match(r'(<row[^>]*>)(.*)</row>', row, re.S) for row in re.findall(r'<row .*?</row>', sheet[first:last], re.S)][::-1]
assert len(upside) == rows
parts['xl/worksheets/sheet1.xml'] = (sheet[:first] + ''.join(
    m.group(1) + ''.join(re.findall(r'<c [^>]*/>|<c .*?</c>', m.group(2), re.S)[::-1]) + '</row>' for m in upside) + sheet[last:]).encode()
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    for n, data in parts.items():
        z.writestr(n, data)
book = xlwt.Workbook(encoding='utf-8')
ws = book.add_sheet('S')
for r, row in enumerate(values):
    for c, value in enumerate(row):
        if value is not None:
            ws.write(r, c, value)
book.save(os.path.join(folder, 'topdown.xls'))
)PY";

TEST_F(WorkbookReader, EveryCellLandsWhereItsFileNamesItInAnyOrder)
{
    const ToolRun run = writePackages(ShuffledBooks);
    ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
    const sheet::SheetCells shuffled = read(path(QStringLiteral("shuffled.xlsx")), QStringLiteral("S"));
    const QStringList rows[] = {
        {QStringLiteral("one")}, {QStringLiteral("2")}, {QStringLiteral("three"), {}, {}, QStringLiteral("4"), QStringLiteral("5")},
        {}, {QStringLiteral("five")}, {QStringLiteral("six")}, {QStringLiteral("seven")}, {}, {{}, QStringLiteral("9")},
    };
    ASSERT_EQ(shuffled.rows.size(), qsizetype(std::size(rows)));
    for (int r = 0; r < int(std::size(rows)); ++r)
        EXPECT_EQ(Texts(shuffled, r), rows[r]) << "row " << r + 1;

    const sheet::SheetCells bottomUp = read(path(QStringLiteral("bottomup.xlsx")), QStringLiteral("S"));
    const sheet::SheetCells topDown = read(path(QStringLiteral("topdown.xls")), QStringLiteral("S"));
    ASSERT_EQ(bottomUp.rows.size(), 40000);
    EXPECT_EQ(Texts(bottomUp, 0), (QStringList{QStringLiteral("行0"), QStringLiteral("0"), QStringLiteral("三")}));
    EXPECT_EQ(Texts(bottomUp, 39998), (QStringList{QStringLiteral("行39998"), QStringLiteral("59997")}));
    ASSERT_EQ(topDown.rows.size(), bottomUp.rows.size());
    EXPECT_EQ(topDown.columnCount, bottomUp.columnCount);
    for (int r = 0; r < int(topDown.rows.size()); ++r) {
        ASSERT_EQ(Texts(bottomUp, r), Texts(topDown, r)) << "row " << r + 1;
        for (int c = 0; c < int(topDown.rows.at(r).size()); ++c)
            ASSERT_EQ(bottomUp.cell(r, c).kind, topDown.cell(r, c).kind) << "row " << r + 1 << " column " << c + 1;
    }
    // Rows read upwards hold no more room than rows read downwards.
    EXPECT_EQ(HeldCells(bottomUp), HeldCells(topDown));
}

// A dimension that claims the whole sheet, and at its far end formatted empty rows and cells, a
// formula's empty text (as =IF(B1="","",1) filled down to the last row leaves it) and a cell
// showing an empty shared string.
const char *ClaimingBooks = R"PY(
three = '<c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row><row r="2"><c r="C2"><v>3</v></c>'
def far(name, row, parts={}):
    package(name, ns + '<sheetData><row r="1">' + three + '</row>' + row + '</sheetData></worksheet>', write_parts=parts)
package('dimension.xlsx', ns + '<dimension ref="A1:XFD1048576"/><sheetData><row r="1">' + three + '</row></sheetData></worksheet>')
far('emptyrow.xlsx', '<row r="1048575" s="1" customFormat="1" ht="30" customHeight="1"><c r="XFD1048575" s="1"/></row>'
                     '<row r="1048576" s="1" customFormat="1"/>')
far('emptyformula.xlsx', '<row r="1048576"><c r="A1048576" t="str"><f>IF(B1048576="","",1)</f><v></v></c></row>')
far('emptyshared.xlsx', '<row r="1048576"><c r="XFD1048576" t="s"><v>0</v></c></row>',
    {'xl/sharedStrings.xml': lambda f: f.write(b'<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t/></si></sst>')})
)PY";

TEST_F(WorkbookReader, ADimensionAnEmptyRowOrAnEmptyTextClaimsNoCells)
{
    const ToolRun run = writePackages(ClaimingBooks);
    ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
    for (const char *name : {"dimension.xlsx", "emptyrow.xlsx", "emptyformula.xlsx", "emptyshared.xlsx"}) {
        SCOPED_TRACE(name);
        const sheet::SheetCells cells = read(path(QLatin1String(name)), QStringLiteral("S"));
        ASSERT_EQ(cells.rows.size(), 2);
        EXPECT_EQ(cells.columnCount, 3);
        EXPECT_EQ(Texts(cells, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        EXPECT_EQ(Texts(cells, 1), (QStringList{{}, {}, QStringLiteral("3")}));
    }
}

// Shared strings that pack 170 times (sheet XML packs ten to fifty, the pack-ratio limit is 200):
// unpacked 252 MB and 55 MB of one-letter strings, 55 MB of strings a million letters long, and
// one string of 55 MB with references and line ends throughout; and one of 8 MB made of them, read
// in pieces. Each sheet shows the first string and the last, a rich text with a phonetic guide.
const char *SharedStringBooks = R"PY(
import random
random.seed(54)
letters = 'abcdefghijklmnopqrstuvwxyz'
short = ''.join('<si><t>%s</t></si>' % (random.choice(letters) if i % 48 == 0 else 'a') for i in range(60000)).encode()
long = ('<si><t>' + ''.join(random.choice('ab') if i % 100 == 0 else 'a' for i in range(1 << 20)) + '</t></si>').encode()
def lines(every):
    return ''.join(random.choice(['a', '&amp;', '&#x4E2D;', '\r\n']) if i % every == 0 else 'a' for i in range(1 << 20)).encode()
def bomb(name, block, megabytes, head=b'', tail=b''):
    blocks = megabytes * (1 << 20) // len(block)
    count = 2 + head.count(b'<si>') + blocks * block.count(b'<si>')
    def strings(f):
        f.write(b'<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>first</t></si>')
        f.write(head)
        for _ in range(blocks):
            f.write(block)
        f.write(tail)
        f.write('<si><r><t>最</t></r><rPh><t>zui</t></rPh><r><t>后</t></r></si></sst>'.encode())
    sheet = ns + ('<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>%d</v></c>'
                  '<c r="C1" t="s"><v>1</v></c></row></sheetData></worksheet>') % (count - 1)
    package(name, sheet, write_parts={'xl/sharedStrings.xml': strings})
bomb('short252.xlsx', short, 252)
bomb('short55.xlsx', short, 55)
bomb('long55.xlsx', long, 55)
bomb('one55.xlsx', lines(100), 55, b'<si><t>', b'</t></si>')
dense = lines(1)
bomb('one8.xlsx', dense, 8, b'<si><t>', b'</t></si>')
with open(os.path.join(folder, 'one8.txt'), 'wb') as f:
    f.write(dense.replace(b'&amp;', b'&').replace(b'&#x4E2D;', '中'.encode()).replace(b'\r\n', b'\n') * (8 * (1 << 20) // len(dense)))
)PY";

TEST_F(WorkbookReader, SharedStringsStayWithinTheLimitsInBoundedMemory)
{
    const ToolRun run = writePackages(SharedStringBooks);
    ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
    struct Case {
        const char *file;
        bool read;  // else refused past the limits
    } cases[] = {{"short252.xlsx", false}, {"short55.xlsx", true}, {"long55.xlsx", false}, {"one55.xlsx", false}, {"one8.xlsx", true}};
    // Read whole into memory, they took 1.8 GB, 390 MB and 270 MB in a Release build.
    for (const Case &c : cases)
        expectReadInBoundedMemory(c.file, c.read ? nullptr : "工作簿的共享字符串过多", {QStringLiteral("first"), QStringLiteral("最后")});
    // The string of 8 MB came in pieces, none of them splitting a reference or a line end.
    QFile whole(path(QStringLiteral("one8.txt")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    EXPECT_TRUE(read(path(QStringLiteral("one8.xlsx")), QStringLiteral("S")).text(0, 2) == QString::fromUtf8(whole.readAll()));
}

// Sections and texts that are read in pieces or passed over, each of 130 MB packing 125 times: a
// CDATA section as a shared string, a comment inside one, a processing instruction between two
// cells and an inline string; and 20 MB of shared strings with 20 MB of an inline string, past the
// characters shared strings and cell texts may hold together.
const char *LongMarkupBooks = R"PY(
import random
random.seed(58)
letters = ''.join(random.choice('ab') if i % 100 == 0 else 'a' for i in range(1 << 20)).encode()
def part(head, megabytes, tail):
    def write(f):
        f.write(head.encode())
        for _ in range(megabytes):
            f.write(letters)
        f.write(tail.encode())
    return write
def strings(head, megabytes, tail):
    return part('<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>' + head, megabytes,
                tail + '</t></si></sst>')
def cells(head, megabytes, tail):
    return part(ns + '<sheetData><row r="1">' + head, megabytes, tail + '</row></sheetData></worksheet>')
shared = '<c r="A1" t="s"><v>0</v></c>'
first = '<c r="B1" t="inlineStr"><is><t>'
last = '</t></is></c>'
package('cdata.xlsx', write_sheet=cells(shared, 0, ''), write_parts={'xl/sharedStrings.xml': strings('<![CDATA[', 130, ']]>')})
package('comment.xlsx', write_sheet=cells(shared + first + '从' + last, 0, ''),
        write_parts={'xl/sharedStrings.xml': strings('前<!--', 130, '-->后')})
package('instruction.xlsx', write_sheet=cells(shared + first + '从' + last + '<?skip ', 130, '?><c r="C1" t="inlineStr"><is><t>到' + last),
        write_parts={'xl/sharedStrings.xml': strings('前后', 0, '')})
package('inline.xlsx', write_sheet=cells(first, 130, last))
package('together.xlsx', write_sheet=cells(first, 20, last), write_parts={'xl/sharedStrings.xml': strings('', 20, '')})
)PY";

TEST_F(WorkbookReader, LongSectionsAndInlineStringsStayWithinTheLimitsInBoundedMemory)
{
    // Held whole while they were read, the first four took 440 MB to 740 MB with the sanitizers.
    expectEachReadInBoundedMemory(LongMarkupBooks, {
        {"cdata.xlsx", "工作簿的共享字符串过多", {}},
        {"comment.xlsx", nullptr, {QStringLiteral("前后"), QStringLiteral("从")}},
        {"instruction.xlsx", nullptr, {QStringLiteral("前后"), QStringLiteral("从"), QStringLiteral("到")}},
        {"inline.xlsx", "工作簿的文本过多", {}},
        {"together.xlsx", "工作簿的文本过多", {}},
    });
}

// Numbers whose texts their formats make long: a literal of 1,000 characters in every cell of a
// sheet, the grouped digits of 1E300 (400 characters), and a literal of 2,000 characters in an .xls;
// a sheet of numbers shown with a short word, as any workbook may hold; and three million cell
// styles showing one date format, the last of them used.
const char *LongFormatBooks = R"PY(
import xlwt
def styles(code, id=164):
    return ('<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1">'
            '<numFmt numFmtId="164" formatCode="%s"/></numFmts><cellXfs count="2"><xf numFmtId="0"/>'
            '<xf numFmtId="%d"/></cellXfs></styleSheet>') % (code.replace('"', '&quot;'), id)
def numbers(value, rows, columns):
    def write(f):
        f.write((ns + '<sheetData>').encode())
        row = ('<row>' + ('<c s="1"><v>%s</v></c>' % value) * columns + '</row>').encode()
        for _ in range(rows):
            f.write(row)
        f.write(b'</sheetData></worksheet>')
    return write
def book(name, code, value, rows, columns, id=164):
    package(name, write_sheet=numbers(value, rows, columns),
            write_parts={'xl/styles.xml': lambda f: f.write(styles(code, id).encode())})
book('literal.xlsx', '"' + 'x' * 1000 + '"0', '1', 20000, 10)
book('digits.xlsx', '#,##0', '1E300', 40000, 10, id=3)
book('word.xlsx', '#,##0.00"元"', '1234.5', 20000, 10)
def many_styles(f):
    import random
    random.seed(58)
    f.write(b'<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs><xf numFmtId="0"/>')
    for i in range(3000000):
        # Now and then a font, so that the part packs no tighter than a sheet may.
        f.write(b'<xf numFmtId="14" fontId="%d"/>' % random.randrange(10 ** 6) if i % 40 == 0 else b'<xf numFmtId="14"/>')
    f.write(b'</cellXfs></styleSheet>')
package('styles.xlsx', ns + '<sheetData><row><c s="3000000"><v>46371</v></c><c><v>46371</v></c></row></sheetData></worksheet>',
        write_parts={'xl/styles.xml': many_styles})
wb = xlwt.Workbook()
ws = wb.add_sheet('S')
style = xlwt.easyxf(num_format_str='"' + 'x' * 2000 + '"0')
for r in range(40000):
    ws.write(r, 0, 1, style)
wb.save(os.path.join(folder, 'literal.xls'))
)PY";

TEST_F(WorkbookReader, TheTextsNumbersFormatsMakeCountWithTheWorkbooksTexts)
{
    // Each formatted text made in full, the literals took 400 MB and 160 MB; with a styles part read
    // whole and a format read for each of its three million styles, the last took 410 MB.
    expectEachReadInBoundedMemory(LongFormatBooks, {
        {"literal.xlsx", "工作簿的文本过多", {}},
        {"literal.xls", "工作簿的文本过多", {}},
        {"word.xlsx", nullptr, {QStringLiteral("1,234.50元"), QStringLiteral("1,234.50元")}},
        {"styles.xlsx", nullptr, {QStringLiteral("2026-12-15"), QStringLiteral("46371")}},
    });
    // Digits count as well (made in full they took 410 MB). Their texts are many and short: in a
    // sanitizer build the room kept around each of them takes what the limit lets in past the bound
    // above, so this file is checked for its refusal alone.
    sheet::SheetCells cells;
    const QString failure = sheet::ReadSheet(path(QStringLiteral("digits.xlsx")), QStringLiteral("S"), &cells);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("工作簿的文本过多"))) << failure.toStdString();
}

// A shared string of one CDATA section and an inline string of text, a comment (beginning with
// the ">" that may seem to close it) and a CDATA section, megabytes each: what may close a section
// or a line end, references and Chinese throughout, so that the scanner's reads split them everywhere.
const char *SplitSectionBooks = R"PY(
import random
random.seed(59)
def tokens(choices, count):
    return ''.join(random.choices(choices, k=count))
section = tokens(['a', ']', ']]', '\r\n', '\r', '中', '&amp;', '<b>'], 1 << 21)
text = tokens(['a', '&amp;', '&#x4E2D;', '&lt;', '\r\n', '中'], 1 << 20)
comment = tokens(['a', '-a', '>', '中', '\r\n'], 1 << 19)
def strings(f):
    f.write(('<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t><![CDATA['
             + section + ']]></t></si></sst>').encode())
package('split.xlsx', ns + '<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>' + text
        + '<!-->' + comment + '--><![CDATA[' + section + ']]></t></is></c></row></sheetData></worksheet>',
        write_parts={'xl/sharedStrings.xml': strings})
def lines(t):
    return t.replace('\r\n', '\n').replace('\r', '\n')
with open(os.path.join(folder, 'section.txt'), 'wb') as f:
    f.write(lines(section).encode())
with open(os.path.join(folder, 'text.txt'), 'wb') as f:
    f.write((lines(text).replace('&amp;', '&').replace('&#x4E2D;', '中').replace('&lt;', '<') + lines(section)).encode())
)PY";

TEST_F(WorkbookReader, SectionsSplitAcrossReadsComeBackWholeAndExact)
{
    const ToolRun run = writePackages(SplitSectionBooks);
    ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
    const sheet::SheetCells cells = read(path(QStringLiteral("split.xlsx")), QStringLiteral("S"));
    for (const auto &[column, file] : {std::pair(0, "section.txt"), std::pair(1, "text.txt")}) {
        SCOPED_TRACE(file);
        QFile whole(path(QLatin1String(file)));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QString expected = QString::fromUtf8(whole.readAll());
        EXPECT_GT(expected.size(), 2 * 1024 * 1024);  // more than two reads
        EXPECT_TRUE(cells.text(0, column) == expected);
    }
}

} // namespace
