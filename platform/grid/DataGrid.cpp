/*
 * Combines a table view, a footer and a GridViewModel into one widget over a db::MemTable. Rows
 * have two numberings: source rows count in the table, view rows count what is displayed, group
 * rows included, and the model translates between them. When the model lays its rows out anew, the
 * grid reapplies spans, widths and the current cell. The current row is kept in step both ways,
 * from the view through the selection handler and from the table through TableFollower; each
 * direction does nothing when the rows already agree, which ends the exchange.
 */
#include "platform/grid/DataGrid.h"

#include "platform/db/MemTable.h"
#include "platform/db/MemTableModel.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/GridCellDelegate.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/GridViewModel.h"

#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace grid {

// Follows the table's current row so that a window moving it (after append or find) moves the
// focus too.
class TableFollower : public db::MemTableObserver
{
public:
    explicit TableFollower(DataGrid *grid) : m_grid(grid) {}
    void currentRowChanged(int) override
    {
        // The call is queued, so the grid moves its focus only after the table has finished its
        // own change. With the grid as context object, Qt drops a call still pending when the grid
        // is destroyed.
        if (DataGrid *grid = m_grid)
            QMetaObject::invokeMethod(grid, [grid] { grid->followTableCurrentRow(); }, Qt::QueuedConnection);
    }
    db::ObserverHandle link;

private:
    QPointer<DataGrid> m_grid;
};

// State behind the grid. The source model is owned here, while the model, view, footer and
// delegate are created in the constructor with the grid as parent.
struct DataGrid::Private {
    std::unique_ptr<db::MemTableModel> sourceModel;
    GridViewModel *model = nullptr;
    DataGridView *view = nullptr;
    GridFooter *footer = nullptr;
    GridCellDelegate *delegate = nullptr;
    TableFollower *follower = nullptr;
    GridStyles styles;
    QString emptyText;
    IndicatorPainter indicatorPainter;
    CellPaintHook cellPaintHook;
    int indicatorWidth = 35;
    bool footerVisible = true;
    bool checkBoxesVisible = false;
    bool sortingEnabled = true;
    bool movingTableRow = false;
    // The current cell, noted just before a model reset and used once the rows are laid out again.
    // It is kept as a source row because view rows shift when sorting or grouping changes; -1
    // means there is nothing to restore.
    int savedSourceRow = -1;
    int savedColumn = -1;
};

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->model = new GridViewModel(this);
    d->view = new DataGridView(this, this);
    // setModel() gives the view a new selection model, so the currentRowChanged connection further
    // down has to be made after this call.
    d->view->setModel(d->model);
    d->delegate = new GridCellDelegate(this, d->model, this);
    d->view->setItemDelegate(d->delegate);
    d->footer = new GridFooter(this, this);
    d->follower = new TableFollower(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->view);
    layout->addWidget(d->footer);
    setFocusProxy(d->view);

    d->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->view->verticalHeader()->setDefaultSectionSize(d->view->fontMetrics().height() + 6);

    // This is the last moment at which the old view rows can still be translated to source rows.
    connect(d->model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        d->savedSourceRow = currentSourceRow();
        d->savedColumn = currentColumn();
    });
    connect(d->model, &GridViewModel::rowsRelaidOut, this, &DataGrid::restoreAfterRelayout);
    connect(d->model, &GridViewModel::summariesChanged, d->footer, qOverload<>(&QWidget::update));
    connect(d->model, &GridViewModel::ticksChanged, this, [this] {
        d->view->refreshIndicator();
        emit tickedRowsChanged();
    });
    // The footer sits below the view, outside its scroll area, so it has to be repainted whenever
    // the view scrolls sideways.
    connect(d->view->horizontalScrollBar(), &QScrollBar::valueChanged, d->footer, qOverload<>(&QWidget::update));
    connect(d->view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // The model is told the width because applyColumnsToView() sets the sections from the
        // model's columns after each relayout; without this a dragged width would be lost.
        d->model->rememberWidth(column, width);
        d->footer->update();
    });
    connect(d->view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!d->sortingEnabled)
            return;
        // Clicking the column already sorted ascending turns it to descending. Another click, or a
        // click on a different column, gives ascending.
        const Qt::SortOrder order = sortColumn() == column && sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                               : Qt::AscendingOrder;
        sortByColumn(column, order);
    });
    connect(d->view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        const int sourceRow = sourceRowOfViewRow(current.row());
        db::MemTable *t = table();
        // The table's row stays put while it is being edited, and also when the view has no
        // current source row. The comparison with the table's own row keeps a move that came from
        // the table from being sent back.
        if (t && sourceRow >= 0 && sourceRow < t->rowCount() && t->currentRow() != sourceRow && !t->isEditing()) {
            d->movingTableRow = true;
            t->setCurrentRow(sourceRow);
            d->movingTableRow = false;
        }
    });
    applyStyles();
    d->view->horizontalHeader()->setSortIndicatorShown(false);
}

// The children are deleted in the body because d still exists here. Left to QWidget's destructor
// they would go after d, and a call back into the grid would find its state gone.
DataGrid::~DataGrid()
{
    // The view and the footer ask the grid about itself while they go; they go while it still is one.
    disconnect(d->model, nullptr, this, nullptr);
    delete d->view;
    delete d->footer;
    delete d->follower;
}

// Passing null detaches the grid from its table.
void DataGrid::setTable(db::MemTable *table)
{
    d->follower->link = table ? table->addObserver(d->follower) : db::ObserverHandle();
    auto model = table ? std::make_unique<db::MemTableModel>(table) : nullptr;
    // The view model switches to the new source before the assignment below destroys the old one,
    // so it is never left pointing at a deleted model.
    d->model->setSource(model.get());
    d->sourceModel = std::move(model);
    setEditable(isEditable());
}

db::MemTable *DataGrid::table() const
{
    return d->model->table();
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    d->model->setColumns(columns);
    applyColumnsToView();
}

void DataGrid::clearColumns()
{
    setColumns({});
}

// The whole list is copied, extended and set again, so adding many columns is cheaper through one
// setColumns() call. The result is the new column's index: with three columns present it is 3.
int DataGrid::addColumn(const GridColumn &column)
{
    QList<GridColumn> columns = d->model->columns();
    columns << column;
    setColumns(columns);
    return int(columns.size()) - 1;
}

void DataGrid::updateColumn(int column, const GridColumn &settings)
{
    QList<GridColumn> columns = d->model->columns();
    if (column < 0 || column >= columns.size())
        return;
    columns[column] = settings;
    setColumns(columns);
}

// Makes the header match the model's columns. Needed after a column change and after every
// relayout, since a model reset makes the header set up its sections anew.
void DataGrid::applyColumnsToView()
{
    QHeaderView *header = d->view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    const QList<GridColumn> &columns = d->model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        header->resizeSection(i, columns.at(i).width);
        d->view->setColumnHidden(i, !columns.at(i).visible);
    }
    d->footer->update();
}

int DataGrid::columnCount() const
{
    return int(d->model->columns().size());
}

// An index out of range gives a shared default column instead of failing. Do not keep the
// reference across a change of columns, as it may point into the model's list.
const GridColumn &DataGrid::column(int column) const
{
    static const GridColumn none;
    const QList<GridColumn> &columns = d->model->columns();
    return column >= 0 && column < columns.size() ? columns.at(column) : none;
}

int DataGrid::columnOfField(const QString &field) const
{
    return d->model->columnOfField(field);
}

// Returns logical column numbers in the order they appear on screen. With the header showing 2, 0,
// 1 and column 0 hidden, the result is 2, 1.
QList<int> DataGrid::visibleColumns() const
{
    QList<int> out;
    const QHeaderView *header = d->view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

int DataGrid::columnWidth(int column) const
{
    return d->view->columnWidth(column);
}

void DataGrid::setStyles(const GridStyles &styles)
{
    d->styles = styles;
    applyStyles();
}

const GridStyles &DataGrid::styles() const
{
    return d->styles;
}

// Only fonts that are set and colours that are valid are applied; the rest of the view keeps what
// it has.
void DataGrid::applyStyles()
{
    QPalette palette = d->view->palette();
    if (d->styles.background.background.isValid())
        palette.setColor(QPalette::Base, d->styles.background.background);
    d->view->setPalette(palette);
    const GridStyle &content = d->styles.content;
    if (content.hasFont) {
        d->view->setFont(content.font);
        // Row height follows the content font with the same 6 pixels of room as in the
        // constructor.
        d->view->verticalHeader()->setDefaultSectionSize(QFontMetrics(content.font).height() + 6);
    }
    const GridStyle &header = d->styles.header;
    QHeaderView *horizontal = d->view->horizontalHeader();
    if (header.hasFont) {
        horizontal->setFont(header.font);
        d->view->verticalHeader()->setFont(header.font);
    }
    if (header.text.isValid()) {
        QPalette headerPalette = horizontal->palette();
        headerPalette.setColor(QPalette::ButtonText, header.text);
        horizontal->setPalette(headerPalette);
    }
    d->footer->updateGeometry();
    d->view->viewport()->update();
    d->footer->update();
}

void DataGrid::setEmptyText(const QString &text)
{
    d->emptyText = text;
    d->view->viewport()->update();
}

QString DataGrid::emptyText() const
{
    return d->emptyText;
}

void DataGrid::setIndicatorPainter(IndicatorPainter painter)
{
    d->indicatorPainter = std::move(painter);
    d->view->verticalHeader()->viewport()->update();
}

const IndicatorPainter &DataGrid::indicatorPainter() const
{
    return d->indicatorPainter;
}

void DataGrid::setCellPaintHook(CellPaintHook hook)
{
    d->cellPaintHook = std::move(hook);
    d->view->viewport()->update();
}

const CellPaintHook &DataGrid::cellPaintHook() const
{
    return d->cellPaintHook;
}

void DataGrid::setIndicatorWidth(int width)
{
    d->indicatorWidth = width;
    d->view->refreshIndicator();
}

int DataGrid::indicatorWidth() const
{
    return d->indicatorWidth;
}

void DataGrid::setFooterVisible(bool visible)
{
    d->footerVisible = visible;
    d->footer->setVisible(visible);
}

// Answers from the stored flag, because QWidget::isVisible() is also false while the grid itself
// is not on screen.
bool DataGrid::isFooterVisible() const
{
    return d->footerVisible;
}

// Model and view have to change together: the view opens an editor only when one of its triggers
// fires and the model's flags allow editing. isEditable() reads the model's side.
void DataGrid::setEditable(bool editable)
{
    d->model->setEditable(editable);
    d->view->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
}

bool DataGrid::isEditable() const
{
    return d->model->isEditable();
}

// Governs clicks on the header only. sortByColumn() still works from code, and a sort already in
// place stays.
void DataGrid::setSortingEnabled(bool enabled)
{
    d->sortingEnabled = enabled;
}

bool DataGrid::isSortingEnabled() const
{
    return d->sortingEnabled;
}

void DataGrid::sortByColumn(int column, Qt::SortOrder order)
{
    d->model->sortBy(column, order);
    QHeaderView *header = d->view->horizontalHeader();
    // The indicator goes by the sort column the model reports after the call, not by the argument,
    // so it shows what is really in effect.
    header->setSortIndicatorShown(sortColumn() >= 0);
    header->setSortIndicator(sortColumn(), order);
}

void DataGrid::clearSort()
{
    d->model->clearSort();
    d->view->horizontalHeader()->setSortIndicatorShown(false);
    d->view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

int DataGrid::sortColumn() const
{
    return d->model->sortColumn();
}

Qt::SortOrder DataGrid::sortOrder() const
{
    return d->model->sortOrder();
}

// A negative column means no grouping; restoreAfterRelayout() creates spans only for column 0 and
// up.
void DataGrid::setGroupColumn(int column)
{
    d->model->setGroupColumn(column);
}

int DataGrid::groupColumn() const
{
    return d->model->groupColumn();
}

int DataGrid::groupCount() const
{
    return d->model->groupCount();
}

void DataGrid::setGroupExpanded(int group, bool expanded)
{
    d->model->setGroupExpanded(group, expanded);
}

bool DataGrid::isGroupExpanded(int group) const
{
    return d->model->isGroupExpanded(group);
}

QString DataGrid::groupRowText(int group) const
{
    return d->model->groupRowText(group);
}

QList<int> DataGrid::groupSourceRows(int group) const
{
    return d->model->groupSourceRows(group);
}

// Besides drawing the boxes, this switches selectedRows() and outputRows() to the ticked rows.
// Hiding the boxes does not clear the ticks.
void DataGrid::setCheckBoxesVisible(bool visible)
{
    d->checkBoxesVisible = visible;
    d->view->refreshIndicator();
    d->view->verticalHeader()->viewport()->update();
}

bool DataGrid::checkBoxesVisible() const
{
    return d->checkBoxesVisible;
}

void DataGrid::setRowTicked(int sourceRow, bool ticked)
{
    d->model->setTicked(sourceRow, ticked);
}

bool DataGrid::isRowTicked(int sourceRow) const
{
    return d->model->isTicked(sourceRow);
}

void DataGrid::setAllTicked(bool ticked)
{
    d->model->setAllTicked(ticked);
}

// The rows come in the order of the model's expanded rows, not in the order of ticking: ticking 5
// and then 2 gives 2, 5 if row 2 stands first. Without ticks the walk over the rows is skipped.
QList<int> DataGrid::tickedRows() const
{
    QList<int> out;
    if (d->model->tickedCount() == 0)
        return out;
    for (const OutputRow &row : d->model->expandedRows())
        if (row.kind == OutputRow::Data && d->model->isTicked(row.sourceRow))
            out << row.sourceRow;
    return out;
}

// Gives one value per ticked row, in the order of tickedRows() and with duplicates kept. The list
// is empty when there is no table or the field is unknown.
QVariantList DataGrid::tickedValues(const QString &field) const
{
    QVariantList out;
    const db::MemTable *t = table();
    const int index = t ? t->fieldIndex(field) : -1;
    if (index < 0)
        return out;
    for (int row : tickedRows())
        out << t->value(row, index);
    return out;
}

// With check boxes shown only ticks count, so the result can be empty although a row is current.
// Without them it holds the current source row or nothing.
QList<int> DataGrid::selectedRows() const
{
    if (d->checkBoxesVisible)
        return tickedRows();
    const int row = currentSourceRow();
    return row >= 0 ? QList<int>{row} : QList<int>{};
}

int DataGrid::viewRowCount() const
{
    return d->model->viewRowCount();
}

OutputRow DataGrid::viewRow(int viewRow) const
{
    return d->model->viewRow(viewRow);
}

int DataGrid::sourceRowOfViewRow(int viewRow) const
{
    return d->model->sourceRowOfViewRow(viewRow);
}

int DataGrid::viewRowOfSourceRow(int sourceRow) const
{
    return d->model->viewRowOfSourceRow(sourceRow);
}

int DataGrid::currentViewRow() const
{
    const QModelIndex current = d->view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int DataGrid::currentSourceRow() const
{
    return sourceRowOfViewRow(currentViewRow());
}

int DataGrid::currentColumn() const
{
    const QModelIndex current = d->view->currentIndex();
    return current.isValid() ? current.column() : -1;
}

void DataGrid::setCurrentCell(int viewRow, int column)
{
    if (viewRow < 0 || viewRow >= viewRowCount())
        return;
    // A missing or hidden column falls back to the first one shown on screen. Callers rely on this
    // when they pass currentColumn(), which is -1 without a current cell.
    if (column < 0 || column >= columnCount() || d->view->isColumnHidden(column)) {
        const QList<int> shown = visibleColumns();
        column = shown.isEmpty() ? 0 : shown.first();
    }
    const QModelIndex index = d->model->index(viewRow, column);
    // Moving the current index fires the currentRowChanged handler, which takes the table's
    // current row along.
    d->view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->view->scrollTo(index);
}

void DataGrid::setCurrentSourceRow(int sourceRow)
{
    // A source row that is not displayed has no view row, and the current cell then stays where it
    // is.
    const int viewRow = viewRowOfSourceRow(sourceRow);
    if (viewRow >= 0)
        setCurrentCell(viewRow, currentColumn());
}

void DataGrid::focusFirstRow()
{
    d->view->setFocus();
    if (viewRowCount() == 0)
        return;
    setCurrentCell(0, currentColumn());
    d->view->scrollToTop();
}

QString DataGrid::footerText(int column) const
{
    return d->model->footerText(column);
}

QVariant DataGrid::footerValue(int column) const
{
    return d->model->footerValue(column);
}

// Lists the rows to output, narrowed to ticked ones while check boxes are shown. A group header is
// held back until its first ticked row turns up, so groups without ticks vanish. Take group 0 with
// rows 4 and 7, group 1 with row 2, and only 7 ticked: row 4 is skipped, row 7 brings out header 0
// and itself, and footer 0 follows. Header 1 stays pending, which suppresses its footer as well.
QList<OutputRow> DataGrid::outputRows() const
{
    const QList<OutputRow> all = d->model->expandedRows();
    if (!d->checkBoxesVisible)
        return all;
    QList<OutputRow> out;
    int pendingGroup = -1;
    for (const OutputRow &row : all) {
        if (row.kind == OutputRow::Group) {
            pendingGroup = row.group;
        } else if (row.kind == OutputRow::Data && d->model->isTicked(row.sourceRow)) {
            if (pendingGroup >= 0) {
                out << OutputRow{OutputRow::Group, -1, pendingGroup};
                pendingGroup = -1;
            }
            // A footer is kept only if its group's header was written and the last row written
            // belongs to that same group.
            out << row;
        } else if (row.kind == OutputRow::GroupFooter && pendingGroup < 0 && !out.isEmpty()
                   && out.last().group == row.group) {
            out << row;
        }
    }
    return out;
}

// A group row returns the same text whatever the column, matching the header that spans the full
// width on screen. A caller that writes cell by cell should therefore output it once.
QString DataGrid::outputText(const OutputRow &row, int column) const
{
    switch (row.kind) {
    case OutputRow::Group:
        return d->model->groupRowText(row.group);
    case OutputRow::GroupFooter:
        return d->model->groupFooterText(row.group, column);
    case OutputRow::Data:
        return d->model->cellText(row.sourceRow, column);
    }
    return QString();
}

QVariant DataGrid::cellValue(int sourceRow, int column) const
{
    return d->model->cellValue(sourceRow, column);
}

QString DataGrid::cellText(int sourceRow, int column) const
{
    return d->model->cellText(sourceRow, column);
}

QTableView *DataGrid::view() const
{
    return d->view;
}

GridViewModel *DataGrid::viewModel() const
{
    return d->model;
}

void DataGrid::restoreAfterRelayout()
{
    // Spans are tied to view row numbers, which the relayout has changed, so they are all dropped
    // and set again. A group row at view row 3 in a grid of five columns gets a span of five cells
    // starting at column 0.
    d->view->clearSpans();
    if (groupColumn() >= 0 && columnCount() > 0) {
        const int rows = viewRowCount();
        for (int r = 0; r < rows; ++r)
            if (viewRow(r).kind == OutputRow::Group)
                d->view->setSpan(r, 0, 1, columnCount());
    }
    applyColumnsToView();
    d->view->refreshIndicator();
    // Restored after the columns, because setCurrentCell() checks which of them are hidden.
    const int viewRow = viewRowOfSourceRow(d->savedSourceRow);
    if (viewRow >= 0)
        setCurrentCell(viewRow, d->savedColumn);
    // Cleared so that a later relayout with no reset before it does not jump back to an outdated
    // row.
    d->savedSourceRow = -1;
    d->footer->update();
}

// Runs from the event queue, so it reads the table's row as it is now: after several quick moves
// the grid goes straight to the last one. The table may also have been detached in the meantime.
void DataGrid::followTableCurrentRow()
{
    const db::MemTable *t = table();
    if (!t || d->movingTableRow)
        return;
    const int row = t->currentRow();
    if (row >= 0 && row != currentSourceRow())
        setCurrentSourceRow(row);
}

} // namespace grid
