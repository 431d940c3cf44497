/*
 * Exports a small bill list to the supported file formats and reads the files back with Python
 * readers, so the writers are not checked by their own code. A test usually goes through exportAs,
 * which answers the save dialog and the overwrite question from a script and returns the texts
 * that appeared. One test uses the real dialogs instead. The others cover the choice of file name,
 * ticked and grouped rows, and the cases in which nothing is written.
 */
#include "PythonReader.h"
#include "SpreadsheetReaders.h"

#include "core/grid/GridExport.h"
#include "platform/db/MemTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/sys/Clock.h"
#include "platform/ui/DialogScript.h"
#include "tests/support/ModalWatcher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QJsonArray>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

const QString Success = QStringLiteral("导出成功！已保存到本机电脑上：");

// The rows of a text, HTML or XML export as an independent reader sees them: a list of rows of cell
// texts.
const char *plainReader = R"PY(
import csv, json, sys, xml.etree.ElementTree as ET
kind, path = sys.argv[1], sys.argv[2]
rows = []
if kind == 'txt':
    with open(path, newline='', encoding='utf-8-sig') as f:
        rows = [row for row in csv.reader(f)]
else:
    def text(e):
        parts = [e.text or '']
        for child in e:
            parts.append('\n' if child.tag.split('}')[-1] == 'br' else text(child))
            parts.append(child.tail or '')
        return ''.join(parts)
    root = ET.parse(path).getroot()
    row_tag, cell_tags = ('tr', ('td', 'th')) if kind == 'html' else ('row', ('cell',))
    for row in root.iter():
        if row.tag.split('}')[-1] != row_tag:
            continue
        rows.append([text(c) for c in row if c.tag.split('}')[-1] in cell_tags])
print(json.dumps({'rows': rows}))
)PY";

// Runs plainReader and returns the cells as texts. If the script fails, the missing "rows" turns
// into an empty list, so callers must look at error before they trust the size. The txt branch
// drops a byte order mark and leaves line breaks to the csv module, which keeps one inside a
// quoted cell.
QList<QStringList> ReadPlain(const QString &kind, const QString &path, QString *error)
{
    const QJsonArray rows = RunPython(QString::fromUtf8(plainReader), {kind, path}, error)
                                .object()
                                .value(QStringLiteral("rows"))
                                .toArray();
    QList<QStringList> out;
    for (const QJsonValue &row : rows) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        out << cells;
    }
    return out;
}

grid::GridColumn Column(const char *field, const QString &caption, grid::EditorKind editor = grid::EditorKind::Text)
{
    grid::GridColumn column;
    column.field = QLatin1String(field);
    column.caption = caption;
    column.width = 98;
    column.editor = editor;
    return column;
}

// A bill list: a window with a grid of three slips, amounts summed in the footer.
class GridExport : public ::testing::Test
{
protected:
    GridExport()
    {
        window.setWindowTitle(QStringLiteral("单据查询"));
        auto *layout = new QVBoxLayout(&window);
        // The window owns the grid, so the fixture keeps a plain pointer and doesn't delete it.
        view = new grid::DataGrid(&window);
        layout->addWidget(view);
        table.addField(QStringLiteral("billcode"), db::FieldType::Text);
        table.addField(QStringLiteral("billdate"), db::FieldType::Date);
        table.addField(QStringLiteral("qty"), db::FieldType::Integer);
        table.addField(QStringLiteral("amt"), db::FieldType::Float);
        table.addField(QStringLiteral("remark"), db::FieldType::Text);
        table.addField(QStringLiteral("billstate"), db::FieldType::Integer);
        // The remarks hold what text formats have to escape: a comma, quotes and a line break. The
        // amounts add up to 1254.75.
        table.loadRows({
            {QStringLiteral("FK001"), QStringLiteral("2024-03-05"), 3LL, 1234.5, QStringLiteral("普通"), 0LL},
            {QStringLiteral("FK002"), QStringLiteral("2024-03-06"), 1LL, 20.0, QStringLiteral("含,逗号和\"引号\""), 2LL},
            {QStringLiteral("FK003"), QStringLiteral("2024-03-07"), 7LL, 0.25, QStringLiteral("两\n行"), 0LL},
        });
        view->setTable(&table);
        grid::GridColumn amount = Column("amt", QStringLiteral("金额"), grid::EditorKind::Currency);
        // With this format 1234.5 is shown as 1,234.50, which lets the tests tell a stored number
        // from its displayed text.
        amount.displayFormat = QStringLiteral("#,##0.00");
        amount.footerSummary = {grid::SummaryKind::Sum, grid::SummaryPosition::Footer, QString()};
        grid::GridColumn state = Column("billstate", QStringLiteral("状态"), grid::EditorKind::ImageComboBox);
        // Only state 2 has an item, so a bill in state 0 shows an empty cell.
        state.imageItems << grid::ImageComboItem{2, QStringLiteral("已作废"), QIcon()};
        view->setColumns({Column("billcode", QStringLiteral("单号")), Column("billdate", QStringLiteral("日期"), grid::EditorKind::Date),
                          Column("qty", QStringLiteral("数量"), grid::EditorKind::Default), amount,
                          Column("remark", QStringLiteral("备注")), state});
    }
    // table is declared after window and goes first, while the grid lives until the window is
    // destroyed, so the grid has to be detached here.
    ~GridExport() override { view->setTable(nullptr); }

    // Exports through the save dialog answered with name; returns the texts the boxes showed.
    QStringList exportAs(const QString &name, bool overwrite = true)
    {
        DialogScript script;
        script.answerFile(name);
        if (overwrite)
            script.answerYes();
        else
            script.answerNo();
        ExportGridToFile(&window, view);
        return script.texts();
    }

    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // A file that an export might replace, holding "old".
    static void writeOld(const QString &file)
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    QTemporaryDir dir;
    QWidget window;
    db::MemTable table;
    grid::DataGrid *view;
};

// Row and column count from 0 on the first sheet: row 0 is the header, rows 1 to 3 are the slips
// and row 4 is the footer.
QJsonObject Cell(const QJsonObject &book, int r, int c)
{
    return CellAt(book.value(QStringLiteral("sheets")).toArray().at(0).toObject(), r, c);
}

} // namespace

TEST_F(GridExport, SpreadsheetsKeepValuesTypesAndFormats)
{
    // The second name ends in capitals, so the format must be recognised regardless of case and
    // the name kept as typed.
    const struct {
        QString name;
        QJsonObject (*read)(const QString &, QString *);
    } formats[] = {
        {QStringLiteral("bills.xlsx"), [](const QString &p, QString *e) { return ReadXlsx(p, e); }},
        {QStringLiteral("bills.XLS"), [](const QString &p, QString *e) { return ReadXls(p, e); }},
    };
    for (const auto &format : formats) {
        SCOPED_TRACE(format.name.toStdString());
        const QString file = path(format.name);
        // The list is compared as a whole, which also proves that no overwrite question came up
        // for a new file.
        EXPECT_EQ(exportAs(file), QStringList({QStringLiteral("另存为"), Success + file}));
        QString error;
        const QJsonObject book = format.read(file, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();

        EXPECT_EQ(Cell(book, 0, 3).value(QStringLiteral("v")).toString(), QStringLiteral("金额"));
        EXPECT_TRUE(Cell(book, 0, 3).value(QStringLiteral("bold")).toBool());
        const QJsonObject amount = Cell(book, 1, 3);
        // The amount stays a number with its format beside it, so a spreadsheet can go on
        // calculating with it.
        EXPECT_EQ(amount.value(QStringLiteral("t")).toString(), QStringLiteral("number"));
        EXPECT_DOUBLE_EQ(amount.value(QStringLiteral("v")).toDouble(), 1234.5);
        EXPECT_EQ(amount.value(QStringLiteral("f")).toString(), QStringLiteral("#,##0.00"));
        EXPECT_EQ(Cell(book, 3, 2).value(QStringLiteral("t")).toString(), QStringLiteral("number"));
        EXPECT_DOUBLE_EQ(Cell(book, 3, 2).value(QStringLiteral("v")).toDouble(), 7);
        const QJsonObject date = Cell(book, 1, 1);
        EXPECT_EQ(date.value(QStringLiteral("t")).toString(), QStringLiteral("date"));
        // Just the start is compared, because a reader may add a time to the date.
        EXPECT_TRUE(date.value(QStringLiteral("v")).toString().startsWith(QLatin1String("2024-03-05")));
        EXPECT_EQ(Cell(book, 2, 4).value(QStringLiteral("v")).toString(), QStringLiteral("含,逗号和\"引号\""));
        EXPECT_EQ(Cell(book, 2, 5).value(QStringLiteral("v")).toString(), QStringLiteral("已作废"));
        // State 0 has no text in the grid, and the exported cell is empty too instead of holding a
        // 0.
        EXPECT_TRUE(Cell(book, 1, 5).isEmpty());
        // The footer's sum.
        EXPECT_DOUBLE_EQ(Cell(book, 4, 3).value(QStringLiteral("v")).toDouble(), 1254.75);
    }
}

TEST_F(GridExport, TextHtmlAndXmlHoldWhatTheGridShows)
{
    const QStringList header = {"单号", "日期", "数量", "金额", "备注", "状态"};
    // Unlike in a workbook, these are display texts: the amount 20.0 appears as 20.00 and state 2
    // as its caption.
    const QStringList second = {"FK002", "2024-03-06", "1", "20.00", "含,逗号和\"引号\"", "已作废"};
    for (const QString &kind : {QStringLiteral("txt"), QStringLiteral("html"), QStringLiteral("xml")}) {
        SCOPED_TRACE(kind.toStdString());
        const QString file = path(QStringLiteral("bills.") + kind);
        EXPECT_EQ(exportAs(file).last(), Success + file);
        QString error;
        const QList<QStringList> rows = ReadPlain(kind, file, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // The header, three slips and the footer. A line break or comma that was not escaped would
        // change this count or shift the cells.
        ASSERT_EQ(rows.size(), 5);
        EXPECT_EQ(rows.at(0), header);
        EXPECT_EQ(rows.at(1).at(3), QStringLiteral("1,234.50"));
        EXPECT_EQ(rows.at(2), second);
        EXPECT_EQ(rows.at(3).at(4), QStringLiteral("两\n行"));
        EXPECT_EQ(rows.at(4).at(3), QStringLiteral("1,254.75"));
    }
    // Only the fields that need it are quoted.
    QFile text(path(QStringLiteral("bills.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(text.readAll());
    // The remark is quoted because of its comma and has its inner quotes doubled, while its
    // neighbours stay bare. The row ends with a carriage return and a line feed.
    EXPECT_TRUE(written.contains(QStringLiteral("FK002,2024-03-06,1,20.00,\"含,逗号和\"\"引号\"\"\",已作废\r\n")));
}

TEST_F(GridExport, ANameWithoutAKnownExtensionBecomesAWorkbook)
{
    // The blanks around the name are removed before the extension is added, so the file lands in
    // the folder as plain.xlsx.
    const QStringList texts = exportAs(QStringLiteral("  ") + path(QStringLiteral("plain")) + QStringLiteral("  "));
    const QString written = path(QStringLiteral("plain.xlsx"));
    EXPECT_EQ(texts.last(), Success + written);
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("plain"))));
}

TEST_F(GridExport, AFooterShownAsACaptionIsWrittenAsItsText)
{
    // The digit inside the quotes is literal text: the grid shows the caption, never the count.
    grid::GridColumn code = view->column(0);
    // Three rows are counted, yet the quoted format contains no place for the number, so the
    // footer reads 第0栏.
    code.footerSummary = {grid::SummaryKind::Count, grid::SummaryPosition::Footer, QStringLiteral("'第0栏'")};
    view->updateColumn(0, code);
    ASSERT_EQ(view->footerText(0), QStringLiteral("第0栏"));
    const QString file = path(QStringLiteral("caption.xlsx"));
    exportAs(file);
    QString error;
    const QJsonObject footer = Cell(ReadXlsx(file, &error), 4, 0);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The type is what matters: a writer that took the 0 for a digit placeholder would store a
    // number here.
    EXPECT_EQ(footer.value(QStringLiteral("t")).toString(), QStringLiteral("text"));
    EXPECT_EQ(footer.value(QStringLiteral("v")).toString(), QStringLiteral("第0栏"));
}

TEST_F(GridExport, AnExistingFileIsReplacedOnlyAfterYes)
{
    const QString written = path(QStringLiteral("plain.xlsx"));
    writeOld(written);
    // Creating the QFile does not open it, so it holds no handle during the first export.
    QFile old(written);

    // The question is about the name that would be written, extension added.
    EXPECT_EQ(exportAs(path(QStringLiteral("plain")), false),
              QStringList({QStringLiteral("另存为"), QStringLiteral("文件名已存在，是否覆盖？")}));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    // Closed again before the next export, since on Windows an open handle can keep a file from
    // being replaced.
    old.close();

    EXPECT_EQ(exportAs(path(QStringLiteral("plain")), true).last(), Success + written);
    QString error;
    EXPECT_EQ(Cell(ReadXlsx(written, &error), 1, 0).value(QStringLiteral("v")).toString(), QStringLiteral("FK001"));
}

TEST_F(GridExport, TheRealDialogsAskAboutAnExistingFileOnce)
{
    // No script: the real save dialog chooses the existing file, and the box that comes up is
    // recorded and answered No.
    const QString written = path(QStringLiteral("plain.xlsx"));
    writeOld(written);

    // With a script installed the dialogs would be answered by it, and the real ones would not be
    // put to the test.
    ASSERT_EQ(DialogScript::installed(), nullptr);
    QStringList chosen;
    // As a user does once the dialog takes the keyboard: goes to the folder and types the name into
    // the name box (a name set through selectFile is dropped while that box has the focus).
    const ModalWatcher<QFileDialog> dialog([&](QFileDialog *window) {
        window->setDirectory(QFileInfo(written).absolutePath());
        auto *name = window->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QFileInfo(written).fileName());
        chosen = window->selectedFiles();
        // Accepts only when the dialog really selected the existing file. The cast is needed
        // because accept is protected in QFileDialog but public in QDialog.
        if (chosen == QStringList{written})
            static_cast<QDialog *>(window)->accept();  // the dialog's own accept, as its button runs it
    });
    QStringList boxes;
    const ModalWatcher<QMessageBox> box([&](QMessageBox *window) {
        boxes << window->windowTitle() + u'|' + window->text();
        window->button(QMessageBox::No)->click();
    });
    ExportGridToFile(&window, view);

    EXPECT_EQ(chosen, QStringList{written});
    // Exactly one box: the program asks, and the file dialog doesn't put its own overwrite
    // question before it.
    EXPECT_EQ(boxes, QStringList(QStringLiteral("询问|文件名已存在，是否覆盖？")));
    QFile old(written);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST_F(GridExport, ACheckBoxViewWritesOnlyTheTickedRows)
{
    view->setCheckBoxesVisible(true);
    {
        // With check boxes on and no row ticked there is nothing to export, so the message appears
        // and the save dialog does not. The block ends this script before exportAs installs
        // another.
        DialogScript script;
        ExportGridToFile(&window, view);
        EXPECT_EQ(script.texts(), QStringList(QStringLiteral("当前无数据！")));
    }
    view->setRowTicked(0, true);
    view->setRowTicked(2, true);
    const QString file = path(QStringLiteral("ticked.txt"));
    exportAs(file);
    QString error;
    const QList<QStringList> rows = ReadPlain(QStringLiteral("txt"), file, &error);
    // The header, the two ticked slips and the footer; FK002 is left out.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(1).at(0), QStringLiteral("FK001"));
    EXPECT_EQ(rows.at(2).at(0), QStringLiteral("FK003"));
}

TEST_F(GridExport, GroupsAreWrittenExpanded)
{
    view->setGroupColumn(5);
    // Collapses one of the groups by state, which hides its slips in the view; the file must
    // contain them all the same.
    view->setGroupExpanded(0, false);
    const QString file = path(QStringLiteral("grouped.txt"));
    exportAs(file);
    QString error;
    QStringList firstCells;
    for (const QStringList &row : ReadPlain(QStringLiteral("txt"), file, &error))
        firstCells << row.value(0);
    for (const QString &code : {QStringLiteral("FK001"), QStringLiteral("FK002"), QStringLiteral("FK003")})
        EXPECT_TRUE(firstCells.contains(code)) << firstCells.join(u'|').toStdString();
}

TEST_F(GridExport, AnEmptyViewOpensNoDialog)
{
    table.emptyRows();
    DialogScript script;
    ExportGridToFile(&window, view);
    EXPECT_EQ(script.texts(), QStringList(QStringLiteral("当前无数据！")));
}

TEST_F(GridExport, CancellingTheDialogWritesNothing)
{
    // No file answer is given, which counts as cancelling the save dialog.
    DialogScript script;
    ExportGridToFile(&window, view);
    EXPECT_EQ(script.texts(), QStringList(QStringLiteral("另存为")));
    // The folder is empty at the start, so even a leftover temporary file would be noticed.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(GridExport, AFailedWriteIsReportedAsAFailure)
{
    // The folder does not exist and is not created, so the file can't be opened for writing.
    const QStringList texts = exportAs(path(QStringLiteral("missing/folder/bills.xlsx")));
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("导出失败！"))) << texts.last().toStdString();
    // The text must be longer than its fixed beginning, which means that a reason follows it.
    EXPECT_GT(texts.last().size(), QStringLiteral("导出失败！详细信息：").size());
}

TEST_F(GridExport, TheProposedNameCarriesCaptionTabAndStamp)
{
    FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    // The window title and the fixed time 14:07:09 of 2024-03-05 make up the name.
    EXPECT_EQ(ProposedExportName(&window, view), QStringLiteral("单据查询_20240305140709"));

    QTabWidget tabs(&window);
    auto *page = new QWidget;
    // The tab added first is the current one, so the name below has to come from the page that
    // contains the grid and not from the visible tab.
    tabs.addTab(new QWidget, QStringLiteral("汇总"));
    tabs.addTab(page, QStringLiteral("明细"));
    view->setParent(page);
    EXPECT_EQ(ProposedExportName(&window, view), QStringLiteral("单据查询_明细_20240305140709"));
    // tabs is destroyed at the end of the test along with its pages and would take the grid with
    // it, but the fixture's destructor still uses view.
    view->setParent(&window);
}
