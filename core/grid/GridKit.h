#pragma once

#include "platform/grid/DataGrid.h"

#include <QString>
#include <functional>

class ActivityIndicator;
class QPainter;
class QWidget;

namespace db {
class MemTable;
}

// The shared set-up of every grid of the program: the look (styles, empty text, row numbers),
// coloured numbers, the display formats taken from the system settings, columns built from the
// configuration rows of a grid layout, and small helpers of the list windows.

// The grid styles of the data module.
grid::GridStyles DataModuleGridStyles();

// Styles, empty text and the row-number painter on a grid. Every grid window calls it once per grid.
void InitGridView(grid::DataGrid *view);

// Paints the indicator cells: "序号" in the header, the 1-based view position in each row (the
// focused or ticked row maroon and bold), nothing in the footer.
void DrawRowNumber(grid::DataGrid *view, QPainter *canvas, const grid::IndicatorCell &cell, bool &done);

// Colours quantities, prices and amounts and greys their zeros; install with setCellPaintHook.
void HighlightNumericCell(grid::CellAppearance &cell);

// Display format of a kind of number (0 quantity, 1 price, 2 amount) under the current settings.
QString NumberDisplayFormat(int kind);
// Display format for the display-format code of the current configuration row.
QString ColumnDisplayFormat(const db::MemTable &gridCfg);
// The same for a code itself.
QString DisplayFormatOfCode(const QString &code);

grid::EditorKind PropertiesClassNameOf(int kind);
grid::SummaryKind SummaryKindOfSetting(int stored);
grid::SummaryPosition SummaryPositionOfSetting(int stored);

struct GridBuildOptions {
    // Grouping windows: the group field and whether their grouping switch is on.
    QString groupField;
    bool grouping = false;
    // Configuration row whose column counts the rows in the footer ("合计"), -1 for none.
    int countRow = 0;
    // Called for each column with the configuration row current, for what the window adds per
    // kind (popup handlers, list items, calculator formats).
    std::function<void(grid::GridColumn &column, const db::MemTable &gridCfg)> customizeColumn;
};

// Rebuilds the grid's columns from the configuration rows (one row per shown column, in order).
// dataTable, the table feeding the grid, is closed first (the load that follows fills it again);
// gridCfg is closed at the end.
void BuildGridColumns(grid::DataGrid *view, db::MemTable &gridCfg, db::MemTable *dataTable,
                      const GridBuildOptions &options = {});

void ClearGridSort(grid::DataGrid *view);
// Focus to the grid, its first row scrolled to the top and selected.
void FocusFirstRow(grid::DataGrid *view);
// Shows and turns the indicator, or stops and hides it.
void ShowActivity(ActivityIndicator *indicator, bool on);
// Ticks or clears the check boxes placed directly on panel (not those inside nested panels).
void SetPanelCheckBoxes(QWidget *panel, bool checked);

// The condition of a quick filter choice ("今日", "上周", "本季", "待审核"...) on the date field or
// expression field, in SQLite, relative to today's date of the clock; "1=1" for any other choice.
// Weeks start on Sunday. A date choice is a half-open range on the bare field
// ("(f>='2024-05-01' and f<'2024-06-01')"), so an index on the field serves it.
QString BuildQuickFilterCondition(const QString &choice, const QString &field);
