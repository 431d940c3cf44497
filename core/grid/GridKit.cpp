/*
 * Gives grids a common look and builds their columns from layout rows. InitGridView sets up a
 * grid's appearance; BuildGridColumns then walks the layout and turns its stored numbers and codes
 * into editors, summaries and formats through the small translation functions. The layout table's
 * current row is shared state: ColumnDisplayFormat and the customizing callback read it, so it
 * must stay on the row being built. Number formats come from the settings at build time, so
 * changed settings reach a column only when it is built again. The quick filter at the end only
 * produces an SQL condition and touches no grid.
 */
#include "core/grid/GridKit.h"

#include "core/session/Globals.h"
#include "platform/db/MemTable.h"
#include "platform/grid/DisplayFormat.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Colors.h"
#include "platform/sys/DateTexts.h"
#include "platform/sys/VariantValues.h"
#include "platform/ui/ActivityIndicator.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QSet>
#include <QStyle>

namespace {

// Cost prices are coloured with a colour that start-up never sets.
constexpr unsigned HighlightColorCostPrice = 0;

// The desktop theme's icon is preferred; the style's standard icon is the fallback where the theme
// has none of that name.
QIcon StatusIcon(QStyle::StandardPixmap fallback, const QString &themeName)
{
    return QIcon::fromTheme(themeName, QApplication::style()->standardIcon(fallback));
}

QString SqlDateLiteral(const QDate &date)
{
    // The quotes make it a text literal. Without them SQL would compute 2024-05-01 as a
    // subtraction and compare the field with 2018.
    return u'\'' + date.toString(DateFormat) + u'\'';
}

// Dates are stored as ISO text ("yyyy-MM-dd", some with a time after it), so a half-open range of
// day texts selects whole days and lets an index on the bare column be used.
QString DateRange(const QString &field, const QDate &from, const QDate &until)
{
    // Text order equals date order for ISO dates, and a day with a time still sorts before the
    // next day: "2024-05-31 18:00" is below "2024-06-01", so the last day of a range is included
    // whole.
    return QStringLiteral("(%1>=%2 and %1<%3)").arg(field, SqlDateLiteral(from), SqlDateLiteral(until));
}

} // namespace

grid::GridStyles DataModuleGridStyles()
{
    // Palette and font size are read at the time of the call, so the returned styles do not follow
    // a later palette change; they have to be built and set again.
    const QPalette palette = QApplication::palette();
    const QColor window = palette.color(QPalette::Base);
    const QColor windowText = palette.color(QPalette::Text);
    QFont regular(QStringLiteral("Tahoma"));
    regular.setPointSizeF(QApplication::font().pointSizeF());
    QFont bold = regular;
    bold.setBold(true);
    auto style = [](const QColor &background, const QColor &text, const QFont &font) {
        return grid::GridStyle{background, text, font, true};
    };
    grid::GridStyles styles;
    styles.background = style(window, QColor(), regular);
    styles.content = style(window, windowText, regular);
    // QColor() is an invalid colour and stands for a background that this style does not specify.
    styles.contentEven = style(QColor(), windowText, regular);
    styles.contentOdd = style(palette.color(QPalette::ToolTipBase), windowText, regular);
    styles.header = style(QColor(), windowText, regular);
    styles.selection = style(ColorFromBgr(YellowBgr), ColorFromBgr(MaroonBgr), bold);
    styles.footer = style(window, ColorFromBgr(RedBgr), bold);
    styles.group = style(window, ColorFromBgr(BlueBgr), bold);
    styles.groupSummary = style(ColorFromBgr(LightYellowBgr), ColorFromBgr(FuchsiaBgr), bold);
    // Copies the background style as it is now, so this has to stay after its assignment.
    styles.preview = styles.background;
    return styles;
}

void InitGridView(grid::DataGrid *view)
{
    view->setStyles(DataModuleGridStyles());
    view->setEmptyText(NoDataText);
    view->setIndicatorPainter([](grid::DataGrid *grid, QPainter *painter, const grid::IndicatorCell &cell) {
        // DrawRowNumber reports through a reference while the grid expects a returned flag; this
        // lambda bridges the two.
        bool done = false;
        DrawRowNumber(grid, painter, cell, done);
        return done;
    });
}

void DrawRowNumber(grid::DataGrid *view, QPainter *canvas, const grid::IndicatorCell &cell, bool &done)
{
    QString text;
    switch (cell.kind) {
    case grid::IndicatorCell::Header:
        text = QStringLiteral("序号");
        break;
    case grid::IndicatorCell::Row:
        // viewRow counts from 0, so the first row shows 1. It is the position in the view, so the
        // numbers run on from top to bottom whatever the sort order.
        text = QString::number(cell.viewRow + 1);
        break;
    case grid::IndicatorCell::Footer:
        // The footer has no text, but its background is still filled below and the cell counts as
        // painted.
        break;
    }
    // Font, pen and brush are changed below; without save and restore they would leak into
    // whatever is painted next.
    canvas->save();
    // Fills with the brush the canvas arrives with, so this must precede the switch to NoBrush.
    canvas->fillRect(cell.rect, canvas->brush());
    const QRect inner = cell.rect.adjusted(1, 1, -1, -1);
    QFont font = canvas->font();
    QColor color = view->palette().color(QPalette::WindowText);
    // The selection only counts on a row of a view that has records, so an empty view highlights
    // no number.
    const bool highlighted = cell.kind == grid::IndicatorCell::Row && cell.viewHasRecords && cell.selected;
    font.setBold(highlighted);
    if (highlighted)
        color = ColorFromBgr(MaroonBgr);
    canvas->setFont(font);
    canvas->setPen(color);
    canvas->setBrush(Qt::NoBrush);
    canvas->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text);
    canvas->restore();
    done = true;
}

void HighlightNumericCell(grid::CellAppearance &cell)
{
    // Fields whose zeros are greyed. Only four of them (qty, price, costprice, amt) also get a
    // colour when they are not zero. The set is static because this runs per painted cell.
    static const QSet<QString> numericFields = {
        QStringLiteral("qty"),       QStringLiteral("price"),     QStringLiteral("costprice"),
        QStringLiteral("amt"),       QStringLiteral("startqty"),  QStringLiteral("endqty"),
        QStringLiteral("gtrate"),    QStringLiteral("dfrate"),    QStringLiteral("by_t_amt"),
        QStringLiteral("by_xm_amt"), QStringLiteral("by_bj_amt"), QStringLiteral("by_zn_amt"),
        QStringLiteral("by_dk_amt"), QStringLiteral("by_yh_amt"), QStringLiteral("by_ys_amt"),
        QStringLiteral("by_ss_amt"), QStringLiteral("yjamt"),     QStringLiteral("ysamt"),
        QStringLiteral("qkamt"),     QStringLiteral("marea"),     QStringLiteral("by_marea"),
        QStringLiteral("by_yjamt"),  QStringLiteral("by_totalamt"),
    };
    const QString &field = cell.field;
    // Zero is judged on the formatted text, so a number and a text holding "0" are treated alike.
    const QString text = grid::FormatDisplayValue(cell.value, QString());
    const bool zero = text == QLatin1String("0");
    if (!zero) {
        unsigned color = 0;
        // A separate flag is needed because 0 is a real colour here, used for costprice, and so
        // cannot mean "no colour".
        bool colored = true;
        if (field == QLatin1String("qty"))
            color = HighlightColor1;
        else if (field == QLatin1String("price"))
            color = HighlightColor2;
        else if (field == QLatin1String("costprice"))
            color = HighlightColorCostPrice;
        else if (field == QLatin1String("amt"))
            color = HighlightColor3;
        else
            colored = false;
        if (colored) {
            cell.textColor = ColorFromBgr(color);
            cell.font.setBold(true);
        }
    }
    // Matches part of the name, so any field containing "_smsqty" has its zeros greyed without
    // being listed in the set.
    if (zero && (numericFields.contains(field) || field.contains(QLatin1String("_smsqty"))))
        cell.textColor = ColorFromBgr(GreyBgr);
}

QString NumberDisplayFormat(int kind)
{
    // Taken once, so the thousands flag and the decimals come from the same state of the settings.
    const SystemSettings settings = CurrentSettings();
    int thousands = 0;
    int decimals = 0;
    switch (kind) {
    case 0:
        thousands = settings.QtyThousandsFlag;
        decimals = settings.QtyDecimals;
        break;
    case 1:
        thousands = settings.PriceThousandsFlag;
        decimals = settings.PriceDecimals;
        break;
    case 2:
        thousands = settings.AmountThousandsFlag;
        decimals = settings.AmountDecimals;
        break;
    default:
        // An unknown kind gives no format at all, not a default one.
        return QString();
    }
    const bool grouped = thousands == 1;
    // A count outside 0 to 4 means no fixed number of places: up to four are shown, and trailing
    // zeros are left out.
    if (decimals < 0 || decimals > 4)
        return grouped ? QStringLiteral("#,##.####") : QStringLiteral("#.####");
    // Within range the places are fixed: grouped with 2 decimals gives "#,##0.00", ungrouped with
    // 0 decimals gives "0".
    QString format = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        format += u'.' + QString(decimals, u'0');
    return format;
}

QString DisplayFormatOfCode(const QString &code)
{
    // This and the next two codes act as keys, not as formats: "#.##" selects the quantity format,
    // so with three quantity decimals and no grouping the result is "0.000", not two places.
    if (code == QLatin1String("#.##"))
        return NumberDisplayFormat(0);
    if (code == QLatin1String("#.##########"))
        return NumberDisplayFormat(1);
    if (code == QLatin1String("#.####"))
        return NumberDisplayFormat(2);
    // Fixed, independent of the settings: whole numbers with grouping.
    if (code == QLatin1String("#.#"))
        return QStringLiteral("#,##0");
    // Codes that are recognised but deliberately give an empty format. Dropping one from this list
    // would send it through as a literal format by the last line.
    static const QStringList unformatted = {
        QStringLiteral("#.###"), QStringLiteral("%"), QStringLiteral("#.#####"),
        QStringLiteral("‰"),     QStringLiteral("#.######"), QStringLiteral("x"),
    };
    if (unformatted.contains(code))
        return QString();
    return code;
}

QString ColumnDisplayFormat(const db::MemTable &gridCfg)
{
    // Reads the table's current row, so the caller must have positioned it. A null code becomes
    // the empty text and ends as an empty format.
    const QVariant code = gridCfg.fieldValue(QStringLiteral("d_coldisplayformat"));
    return DisplayFormatOfCode(code.isNull() ? QString() : code.toString());
}

// The numbers are stored in layout rows, so an existing one must keep its meaning.
// BuildGridColumns also tests 3 and 4 directly for extra set-up; a renumbering here would have to
// be matched there.
grid::EditorKind PropertiesClassNameOf(int kind)
{
    switch (kind) {
    case 0:
        return grid::EditorKind::Text;
    case 1:
        return grid::EditorKind::Image;
    case 2:
        return grid::EditorKind::CheckBox;
    case 3:
        return grid::EditorKind::ImageComboBox;
    case 4:
        return grid::EditorKind::Currency;
    case 5:
        return grid::EditorKind::Popup;
    case 6:
        return grid::EditorKind::Date;
    case 7:
        return grid::EditorKind::Calc;
    case 8:
        return grid::EditorKind::ComboBox;
    case 9:
        return grid::EditorKind::ProgressBar;
    default:
        return grid::EditorKind::Default;
    }
}

grid::SummaryKind SummaryKindOfSetting(int stored)
{
    // BuildGridColumns reads the setting with toInt, which turns a null into 0, so a switched-on
    // summary without a kind comes out as Average.
    switch (stored) {
    case 0:
        return grid::SummaryKind::Average;
    case 1:
        return grid::SummaryKind::Count;
    case 2:
        return grid::SummaryKind::Maximum;
    case 3:
        return grid::SummaryKind::Minimum;
    case 5:
        return grid::SummaryKind::Sum;
    default:
        // The shipped layouts hold only 0 to 5; anything else summarises nothing.
        return grid::SummaryKind::None;
    }
}

grid::SummaryPosition SummaryPositionOfSetting(int stored)
{
    // Only 1 selects the group row; a null, read as 0, and every other number go to the footer.
    return stored == 1 ? grid::SummaryPosition::GroupRow : grid::SummaryPosition::Footer;
}

void BuildGridColumns(grid::DataGrid *view, db::MemTable &gridCfg, db::MemTable *dataTable,
                      const GridBuildOptions &options)
{
    // The table is optional; callers without one pass null.
    if (dataTable)
        dataTable->clear();
    // Sorting and grouping refer to the old columns by position, so both are dropped before the
    // columns are replaced.
    view->clearSort();
    view->setGroupColumn(-1);
    QList<grid::GridColumn> columns;
    int groupColumn = -1;
    const bool grouping = options.grouping && !options.groupField.isEmpty();
    for (int row = 0; row < gridCfg.rowCount(); ++row) {
        // Every read below goes through the current row, including those in ColumnDisplayFormat
        // and the callback. Skipping this would give all columns the settings of one row.
        gridCfg.setCurrentRow(row);
        auto value = [&gridCfg](const char *name) { return gridCfg.fieldValue(QLatin1String(name)); };
        const int kind = value("d_colproperties").toInt();
        grid::GridColumn column;
        column.field = value("s_truecolname").toString();
        column.caption = value("m_colcaption").toString();
        column.width = value("m_colwidth").toInt();
        column.editor = PropertiesClassNameOf(kind);
        column.readOnly = IsFlagSet(value("d_readonly"));
        // Only two fields get an item here, each for a single value: billstate 2 and printqty 0.
        // Items for further values or fields have to come from customizeColumn.
        if (kind == 3) {
            if (column.field == QLatin1String("billstate"))
                column.imageItems << grid::ImageComboItem{2, QStringLiteral("已作废"),
                                                          StatusIcon(QStyle::SP_DialogCancelButton,
                                                                     QStringLiteral("dialog-cancel"))};
            else if (column.field == QLatin1String("printqty"))
                column.imageItems << grid::ImageComboItem{0, QStringLiteral("待打印"),
                                                          StatusIcon(QStyle::SP_FileIcon,
                                                                     QStringLiteral("document-print"))};
        }
        // Only currency columns take decimals and a display format from the layout; other kinds
        // keep the defaults of GridColumn unless the callback sets them.
        if (kind == 4) {
            column.decimals = value("d_decimalplaces").toInt();
            column.displayFormat = ColumnDisplayFormat(gridCfg);
        }
        // Records whether the layout itself asks for a summary, so that the row count below never
        // replaces a configured one.
        bool summarised = false;
        if (grouping && column.field == options.groupField) {
            // The column is not appended yet, so the list's size is the index it will get: for the
            // third row it is 2.
            groupColumn = int(columns.size());
        }
        // Group summaries are set only while grouping is on, whatever the layout says.
        if (grouping && IsFlagSet(value("d_groupfooter"))) {
            column.groupSummary = {SummaryKindOfSetting(value("d_groupfooterkind").toInt()),
                                   SummaryPositionOfSetting(value("d_groupfooterposition").toInt()),
                                   ColumnDisplayFormat(gridCfg)};
            summarised = true;
        }
        if (IsFlagSet(value("d_footer"))) {
            column.footerSummary = {SummaryKindOfSetting(value("d_totalfooterkind").toInt()),
                                    SummaryPositionOfSetting(value("d_totalfooterposition").toInt()),
                                    ColumnDisplayFormat(gridCfg)};
            summarised = true;
        }
        // If the chosen column already has a summary of its own, the count is left out altogether
        // and not moved to another column. With countRow -1 no row matches.
        if (!summarised && row == options.countRow) {
            // The third member is a format, and here it is a caption. Such formats are recognised
            // by IsCaptionFormat, which the export uses to write the text instead of a bare
            // number.
            column.footerSummary = {grid::SummaryKind::Count, grid::SummaryPosition::Footer, QStringLiteral("合计")};
            if (grouping)
                column.groupSummary = {grid::SummaryKind::Count, grid::SummaryPosition::Footer, QStringLiteral("小计")};
        }
        // Runs after the layout has been applied, so the window can override anything set above,
        // and before the append, which stores a copy that later changes to this variable would not
        // reach.
        if (options.customizeColumn)
            options.customizeColumn(column, gridCfg);
        columns << column;
    }
    view->setColumns(columns);
    // Has to follow setColumns, because the index refers to the new list. It is still -1 when
    // grouping is off or no row carries the group field.
    view->setGroupColumn(groupColumn);
    // Empties the caller's table, so anything still needed from the layout must be read before
    // this call or loaded again.
    gridCfg.clear();
}

void ClearGridSort(grid::DataGrid *view)
{
    view->clearSort();
}

void FocusFirstRow(grid::DataGrid *view)
{
    view->focusFirstRow();
}

void ShowActivity(ActivityIndicator *indicator, bool on)
{
    indicator->setVisible(on);
    indicator->setAnimate(on);
    // Puts the indicator above sibling widgets that would otherwise cover it.
    if (on)
        indicator->raise();
}

void SetPanelCheckBoxes(QWidget *panel, bool checked)
{
    // A box already in the wanted state emits no toggled signal, so connected handlers run only
    // for boxes that change.
    for (QCheckBox *box : panel->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly))
        box->setChecked(checked);
}

QString BuildQuickFilterCondition(const QString &choice, const QString &field)
{
    // Read once, so all ranges below start from the same day even if midnight passes during the
    // call.
    const QDate today = Today();
    // Weeks begin on Sunday, as the interval "ww" counts them.
    const QDate weekStart = today.addDays(-(today.dayOfWeek() % 7));
    const QDate monthStart(today.year(), today.month(), 1);
    // Integer division finds the quarter: May gives (5 - 1) / 3 * 3 + 1 = 4, so the quarter starts
    // on 1 April; December gives 10.
    const QDate quarterStart(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
    const QDate yearStart(today.year(), 1, 1);
    if (choice == QStringLiteral("今日"))
        return DateRange(field, today, today.addDays(1));
    if (choice == QStringLiteral("昨日"))
        return DateRange(field, today.addDays(-1), today);
    // On Wednesday 2024-05-15 the day number is 3, so the week starts on Sunday 2024-05-12 and the
    // range ends before 2024-05-19. On a Sunday, 7 % 7 is 0 and the week starts that same day.
    if (choice == QStringLiteral("本周"))
        return DateRange(field, weekStart, weekStart.addDays(7));
    if (choice == QStringLiteral("上周"))
        return DateRange(field, weekStart.addDays(-7), weekStart);
    if (choice == QStringLiteral("本月"))
        return DateRange(field, monthStart, monthStart.addMonths(1));
    // Going back from the first of a month crosses the year correctly: in January this covers 1
    // December up to 1 January.
    if (choice == QStringLiteral("上月"))
        return DateRange(field, monthStart.addMonths(-1), monthStart);
    if (choice == QStringLiteral("本季"))
        return DateRange(field, quarterStart, quarterStart.addMonths(3));
    // In the first quarter this reaches back to 1 October of the previous year.
    if (choice == QStringLiteral("上季"))
        return DateRange(field, quarterStart.addMonths(-3), quarterStart);
    if (choice == QStringLiteral("今年"))
        return DateRange(field, yearStart, yearStart.addYears(1));
    if (choice == QStringLiteral("去年"))
        return DateRange(field, yearStart.addYears(-1), yearStart);
    // The state choices ignore the field argument and name billstate directly, so the query using
    // them must have a column of that name.
    if (choice == QStringLiteral("待审核"))
        return QStringLiteral("billstate=0");
    if (choice == QStringLiteral("已审核"))
        return QStringLiteral("billstate=1");
    if (choice == QStringLiteral("已作废"))
        return QStringLiteral("billstate=2");
    // True for every row, so the result is a valid condition even when the choice filters nothing.
    return QStringLiteral("1=1");
}
