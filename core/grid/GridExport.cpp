/*
 * Copies what a grid shows into a sheet in memory and writes that sheet to a path the operator
 * picks. ExportGridToFile drives the steps: it stops when there is nothing to write, proposes a
 * name, derives the format from the chosen name, then has SheetOfView build the sheet and
 * WriteSheet pass it to the writer of that format. Cells can carry a typed value beside the shown
 * text, so one sheet serves spreadsheets and plain formats alike. A failure travels as text, empty
 * meaning success, and exceptions are turned into the same text.
 */
#include "core/grid/GridExport.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/DisplayFormat.h"
#include "platform/sheet/Workbook.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DateTexts.h"
#include "platform/sys/VariantValues.h"
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTabWidget>

#include <exception>

namespace {

enum class ExportFormat { Xlsx, Xls, Text, Html, Xml };

const QString NoDataMessage = QStringLiteral("当前无数据！");
const QString ExportFilter = QStringLiteral("Excel2007 文件(*.xlsx *.XLSX);;Excel2003 文件(*.xls *.XLS);;"
                                            "文本文件(*.txt *.TXT);;HTML文件(*.html);;XML文件(*.xml)");
// A column's width in pixels over this gives its width in characters of a spreadsheet's default font.
constexpr double PixelsPerCharacter = 7.0;

// Resets the cursor however the export ends.
class WaitCursor
{
public:
    // Qt keeps override cursors on a stack, so each push needs exactly one pop. That is why
    // copying is deleted: a copy would pop a second time.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The format the name asks for, and the name completed with the default extension when it asks
// for none of them.
ExportFormat FormatOfName(QString &path)
{
    // Only the part after the last dot counts, in lower case: "A.XLS" asks for xls, while "Stock
    // 1.5" has the suffix "5" and becomes "Stock 1.5.xlsx".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xls"))
        return ExportFormat::Xls;
    if (suffix == QLatin1String("txt"))
        return ExportFormat::Text;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ExportFormat::Html;
    if (suffix == QLatin1String("xml"))
        return ExportFormat::Xml;
    if (suffix != QLatin1String("xlsx"))
        path += QStringLiteral(".xlsx");
    return ExportFormat::Xlsx;
}

// A data cell as the spreadsheet formats keep it: the stored value with the column's display format,
// and the text the view shows for the plain formats.
sheet::Cell DataCell(const grid::DataGrid *view, int sourceRow, int column, const QString &text)
{
    const grid::GridColumn &settings = view->column(column);
    const QVariant value = view->cellValue(sourceRow, column);
    sheet::Cell cell;
    cell.text = text;
    // A null keeps the cell's value unset, so an absent number is not written as 0.
    if (value.isNull())
        return cell;
    switch (settings.editor) {
    case grid::EditorKind::ImageComboBox:
    case grid::EditorKind::Image:
        // These columns store a code behind a picture or list item, so the shown text is exported
        // instead of the code. Without a text the cell stays empty.
        cell.value = text.isEmpty() ? QVariant() : QVariant(text);
        return cell;
    case grid::EditorKind::CheckBox: {
        const bool on = IsFlagSet(value);
        cell.value = on;
        // Replaces the view's text, so the plain formats state the tick in words too.
        cell.text = on ? QStringLiteral("True") : QStringLiteral("False");
        return cell;
    }
    case grid::EditorKind::Date: {
        // A date held as text may have a time after it; the first 10 characters are the day, so
        // "2024-05-01 13:20" gives 2024-05-01.
        const QDate date = value.typeId() == QMetaType::QString
                               ? QDate::fromString(value.toString().left(10), DateFormat)
                               : value.toDate();
        if (date.isValid()) {
            cell.value = date;
            cell.numberFormat = QStringLiteral("yyyy-mm-dd");
        } else {
            // Text that is no valid date is written as shown rather than dropped.
            cell.value = text;
        }
        return cell;
    }
    default:
        break;
    }
    cell.value = value;
    // Only numbers take the column's format; text in the same column keeps the default one.
    if (IsNumericValue(value))
        cell.numberFormat = settings.displayFormat;
    return cell;
}

sheet::Cell SummaryCell(const grid::SummaryItem &item, const grid::GridColumn &column, const QVariant &value,
                        const QString &text)
{
    sheet::Cell cell;
    cell.text = text;
    cell.bold = true;
    // The summary's own format wins; the column's format only fills in when the summary has none.
    const QString format = item.format.isEmpty() ? column.displayFormat : item.format;
    // A number under a caption format (such as "合计") is written as its finished text, because the
    // caption would be no usable number format for a cell.
    if (IsNumericValue(value) && !grid::IsCaptionFormat(format)) {
        cell.value = value;
        cell.numberFormat = format;
    } else if (!text.isEmpty()) {
        cell.value = text;
    }
    return cell;
}

sheet::Sheet SheetOfView(const grid::DataGrid *view, const QString &name)
{
    // This one list fixes the column order for widths, header, rows and footer; using another
    // order in one of them would shift its cells against the rest.
    const QList<int> columns = view->visibleColumns();
    sheet::Sheet sheet;
    sheet.name = name;
    QList<sheet::Cell> header;
    for (int column : columns) {
        sheet::Cell cell;
        cell.value = view->column(column).caption;
        cell.bold = true;
        cell.align = sheet::HAlign::Center;
        header << cell;
        // For example, a column 140 pixels wide becomes 20 characters wide.
        sheet.columnWidths << view->columnWidth(column) / PixelsPerCharacter;
    }
    sheet.rows << header;

    for (const grid::OutputRow &row : view->outputRows()) {
        QList<sheet::Cell> cells;
        if (row.kind == grid::OutputRow::Group) {
            sheet::Cell cell;
            // value(0) yields 0 on an empty list, where indexing would be out of range.
            cell.value = view->outputText(row, columns.value(0));
            cell.bold = true;
            cells << cell;
            // Pads the group row to the full column count, so the merge below covers cells that
            // exist.
            while (cells.size() < columns.size())
                cells << sheet::Cell();
            if (columns.size() > 1) {
                // Taken before the row is appended, so the size is this row's index. With the
                // header at 0, a group in the first output row of a four-column grid merges {1, 0,
                // 1, 3}.
                const int at = int(sheet.rows.size());
                sheet.merges << sheet::Merge{at, 0, at, int(columns.size()) - 1};
            }
        } else {
            for (int column : columns) {
                const QString text = view->outputText(row, column);
                if (row.kind == grid::OutputRow::Data) {
                    cells << DataCell(view, row.sourceRow, column, text);
                } else {
                    // Rows that are neither group nor data have only a finished text to offer, so
                    // they are written as bold text and not as numbers.
                    sheet::Cell cell;
                    cell.text = text;
                    cell.bold = true;
                    if (!text.isEmpty())
                        cell.value = text;
                    cells << cell;
                }
            }
        }
        sheet.rows << cells;
    }

    bool hasFooter = false;
    for (int column : columns)
        hasFooter = hasFooter || view->column(column).footerSummary.isActive();
    // One column with an active summary is enough for a footer row; the other columns get empty
    // cells to keep the alignment.
    if (hasFooter && view->isFooterVisible()) {
        QList<sheet::Cell> footer;
        for (int column : columns) {
            const grid::GridColumn &settings = view->column(column);
            footer << (settings.footerSummary.isActive()
                           ? SummaryCell(settings.footerSummary, settings, view->footerValue(column),
                                         view->footerText(column))
                           : sheet::Cell());
        }
        sheet.rows << footer;
    }
    return sheet;
}

QString WriteSheet(ExportFormat format, const QString &path, const sheet::Sheet &sheet)
{
    switch (format) {
    case ExportFormat::Xlsx:
        return sheet::WriteXlsx(path, {sheet});
    case ExportFormat::Xls:
        return sheet::WriteXls(path, {sheet});
    case ExportFormat::Text:
        return sheet::WriteText(path, sheet, QLatin1Char(','));
    case ExportFormat::Html:
        return sheet::WriteHtml(path, sheet);
    case ExportFormat::Xml:
        return sheet::WriteXml(path, sheet);
    }
    // Each format returns inside the switch, so this is reached only by a value outside the
    // enumeration.
    return QString();
}

} // namespace

QString ProposedExportName(QWidget *window, grid::DataGrid *view)
{
    QString base = window->windowTitle();
    QWidget *page = view->parentWidget();
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the grandparent
    // of a page. A grid nested deeper in the page fails this test and adds no tab caption.
    if (page && qobject_cast<QStackedWidget *>(page->parentWidget())) {
        if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget())) {
            const int index = tabs->indexOf(page);
            if (index >= 0)
                base += u'_' + tabs->tabText(index);
        }
    }
    return base + u'_' + Now().toString(QStringLiteral("yyyyMMddhhmmss"));
}

void ExportGridToFile(QWidget *window, grid::DataGrid *view)
{
    // A view with check boxes writes only its ticked rows: none ticked is nothing to write.
    const bool nothingToWrite = view->checkBoxesVisible() ? view->tickedRows().isEmpty() : view->viewRowCount() == 0;
    if (nothingToWrite) {
        ShowInfoBox(NoDataMessage);
        return;
    }
    const QString proposed = ProposedExportName(window, view) + QStringLiteral(".xlsx");
    QString path = ChooseSaveFile(window, QStringLiteral("另存为"), proposed, ExportFilter).trimmed();
    if (path.isEmpty())
        return;
    // Must come before the existence check, because it may change the path: "stock" becomes
    // "stock.xlsx", and that is the file that would be overwritten.
    const ExportFormat format = FormatOfName(path);
    if (QFileInfo::exists(path) && !AskYesNo(QStringLiteral("文件名已存在，是否覆盖？")))
        return;

    QString failure;
    try {
        // Lives inside the try block, so the normal cursor is back before a notice box opens, on
        // success and on failure.
        WaitCursor cursor;
        // The sheet is complete before the writer is called, so an exception while reading the
        // view comes before any writing.
        failure = WriteSheet(format, path, SheetOfView(view, window->windowTitle()));
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        ShowInfoBox(QStringLiteral("导出失败！详细信息：") + failure);
        return;
    }
    ShowInfoBox(QStringLiteral("导出成功！已保存到本机电脑上：") + QDir::toNativeSeparators(path));
}
