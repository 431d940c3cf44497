#pragma once

#include "platform/grid/GridTypes.h"

#include <QWidget>
#include <memory>

class QTableView;

namespace db {
class MemTable;
class MemTableModel;
}

// The one grid component of the program: a table view over a MemTable with columns built at run
// time, editors per column kind, display formats, footer and group summaries, grouping by one
// column, an indicator column with row numbers and check-box multi-select, styles, an empty text
// and paint hooks. Rows are addressed two ways: "source rows" are rows of the table, "view rows"
// are positions in the view (group rows included).
namespace grid {

class GridViewModel;
class DataGridView;
class GridFooter;

class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // ---- data
    // The table stays the caller's; it must outlive the grid or be replaced first.
    void setTable(db::MemTable *table);
    db::MemTable *table() const;

    // ---- columns
    void setColumns(const QList<GridColumn> &columns);
    void clearColumns();
    int addColumn(const GridColumn &column);
    // Changes one column (width and visibility are applied to the view too).
    void updateColumn(int column, const GridColumn &settings);
    int columnCount() const;
    const GridColumn &column(int column) const;
    int columnOfField(const QString &field) const;
    // The shown columns in the order the view shows them.
    QList<int> visibleColumns() const;
    // The width the view shows (the user may have resized it).
    int columnWidth(int column) const;

    // ---- look
    void setStyles(const GridStyles &styles);
    const GridStyles &styles() const;
    void setEmptyText(const QString &text);
    QString emptyText() const;
    void setIndicatorPainter(IndicatorPainter painter);
    const IndicatorPainter &indicatorPainter() const;
    void setCellPaintHook(CellPaintHook hook);
    const CellPaintHook &cellPaintHook() const;
    void setIndicatorWidth(int width);  // 35 unless set
    int indicatorWidth() const;
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;

    // ---- behaviour
    // Editing: every change posts at once; Enter and Tab go to the next cell, past the last cell
    // of a row to the first of the next row.
    void setEditable(bool editable);
    bool isEditable() const;
    void setSortingEnabled(bool enabled);
    bool isSortingEnabled() const;
    void sortByColumn(int column, Qt::SortOrder order);
    void clearSort();
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;

    // Groups the rows by one column (-1: no grouping). Groups start expanded.
    void setGroupColumn(int column);
    int groupColumn() const;
    int groupCount() const;
    void setGroupExpanded(int group, bool expanded);
    bool isGroupExpanded(int group) const;
    QString groupRowText(int group) const;
    QList<int> groupSourceRows(int group) const;

    // ---- check-box multi-select
    void setCheckBoxesVisible(bool visible);
    bool checkBoxesVisible() const;
    void setRowTicked(int sourceRow, bool ticked);
    bool isRowTicked(int sourceRow) const;
    void setAllTicked(bool ticked);
    // Ticked table rows in the order the view shows them.
    QList<int> tickedRows() const;
    // The values of field in the ticked rows, in view order (for example their ids).
    QVariantList tickedValues(const QString &field) const;
    // The rows an operation on "the selection" works on: the ticked rows while check boxes show,
    // else the focused row (none when the focus is on a group row or the view is empty).
    QList<int> selectedRows() const;

    // ---- rows and focus
    int viewRowCount() const;
    OutputRow viewRow(int viewRow) const;
    int sourceRowOfViewRow(int viewRow) const;
    int viewRowOfSourceRow(int sourceRow) const;
    int currentViewRow() const;
    int currentSourceRow() const;
    int currentColumn() const;
    void setCurrentCell(int viewRow, int column);
    void setCurrentSourceRow(int sourceRow);
    // Focus to the grid, first row selected and scrolled to the top.
    void focusFirstRow();

    // ---- summaries
    QString footerText(int column) const;
    QVariant footerValue(int column) const;

    // ---- what the view shows, for writing it elsewhere
    // Every row in view order, groups expanded; only the ticked data rows (with their group rows)
    // while check boxes show.
    QList<OutputRow> outputRows() const;
    // The text of a Data or GroupFooter row's cell as the view shows it; a Group row's text.
    QString outputText(const OutputRow &row, int column) const;
    QVariant cellValue(int sourceRow, int column) const;
    QString cellText(int sourceRow, int column) const;

    QTableView *view() const;
    GridViewModel *viewModel() const;

signals:
    void currentRowChanged(int sourceRow);
    void tickedRowsChanged();
    // Enter in a grid that is not editable (a list chooses its row).
    void enterPressed(int sourceRow);
    void cellDoubleClicked(int sourceRow, int column);
    // Enter or Tab on the last cell of the last row.
    void passedLastCell();

private:
    friend class TableFollower;
    void applyColumnsToView();
    void restoreAfterRelayout();
    void followTableCurrentRow();
    void applyStyles();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace grid
