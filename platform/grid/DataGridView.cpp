/*
 * Turns the keys, clicks and paint events of the table view into calls and signals of the DataGrid
 * around it. Enter, Tab and a closing editor all reach moveCursor, which asks neighbourCell for
 * the next shown cell of a data row and reports passedLastCell when a forward move finds none.
 * Group rows are recognised through the grid's viewRow and open or close on Enter, on a press at
 * their arrow or on a double click. updateGeometries keeps the indicator corner where the two
 * headers meet, and currentChanged passes focus moves on as table rows.
 */
#include "platform/grid/DataGridView.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridIndicator.h"
#include "platform/grid/GridViewModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace grid {

// m_corner is created in the initialiser list because updateGeometries uses it without a null
// check, and the setters in the body may cause a layout. The view itself selects one row at most;
// choosing several rows is done with the grid's ticks.
DataGridView::DataGridView(DataGrid *grid, QWidget *parent)
    : QTableView(parent)
    , m_grid(grid)
    , m_corner(new GridIndicatorCorner(grid, this))
{
    setVerticalHeader(new GridIndicatorHeader(grid, this));
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    setWordWrap(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setMinimumSectionSize(8);
}

bool DataGridView::isGroupRow(int row) const
{
    return m_grid->viewRow(row).kind == OutputRow::Group;
}

void DataGridView::toggleGroup(int row)
{
    const int group = m_grid->viewRow(row).group;
    if (group >= 0)
        m_grid->setGroupExpanded(group, !m_grid->isGroupExpanded(group));
}

// Works with positions in the visual column order, so moved and hidden columns need no special
// case later. With 3 shown columns, forward from position 2 of row 4 gives 3, which wraps to
// position 0 of row 5. If row 5 is a group row, its positions are stepped through without a hit
// and row 6 follows. Without a valid current the position starts at -1: forward finds the first
// data cell, backward leaves the table at once.
QModelIndex DataGridView::neighbourCell(const QModelIndex &current, bool forward) const
{
    const QAbstractItemModel *m = model();
    if (!m || m->rowCount() == 0)
        return QModelIndex();
    QList<int> columns;
    const QHeaderView *header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!isColumnHidden(logical))
            columns << logical;
    }
    if (columns.isEmpty())
        return QModelIndex();
    int row = current.isValid() ? current.row() : 0;
    int position = current.isValid() ? int(columns.indexOf(current.column())) : -1;
    const int step = forward ? 1 : -1;
    while (true) {
        position += step;
        if (position >= columns.size() || position < 0) {
            row += step;
            position = forward ? 0 : int(columns.size()) - 1;
        }
        if (row < 0 || row >= m->rowCount())
            return QModelIndex();
        if (m_grid->viewRow(row).kind == OutputRow::Data)
            return m->index(row, columns.at(position));
    }
}

QModelIndex DataGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction == MoveNext || cursorAction == MovePrevious) {
        const QModelIndex next = neighbourCell(currentIndex(), cursorAction == MoveNext);
        if (next.isValid())
            return next;
        // Only a cursor on a cell can pass the last one: the view also moves "next" from no cell
        // when it takes the focus, which on an empty grid is no request for a new line.
        if (cursorAction == MoveNext && currentIndex().isValid())
            emit m_grid->passedLastCell();
        return QModelIndex();
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void DataGridView::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return;
    // While an editor is open, Enter is handled by the delegate's eventFilter, which commits the
    // text first.
    if (enter && state() != EditingState) {
        const int row = currentIndex().row();
        if (currentIndex().isValid() && isGroupRow(row)) {
            toggleGroup(row);
        } else if (m_grid->isEditable()) {
            // Asking moveCursor rather than neighbourCell makes Enter on the last cell emit
            // passedLastCell as well.
            const QModelIndex next = moveCursor(MoveNext, event->modifiers());
            if (next.isValid())
                selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            emit m_grid->enterPressed(m_grid->currentSourceRow());
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGridView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The 20 pixels cover the arrow, which the delegate draws from 3 to at most 15 pixels from the
    // left edge. A press there skips the base class, so the current row stays where it was.
    if (index.isValid() && isGroupRow(index.row()) && event->button() == Qt::LeftButton
        && event->position().x() < visualRect(index).left() + 20) {
        toggleGroup(index.row());
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DataGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && isGroupRow(index.row())) {
        toggleGroup(index.row());
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
    if (index.isValid())
        emit m_grid->cellDoubleClicked(m_grid->sourceRowOfViewRow(index.row()), index.column());
}

void DataGridView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!model() || model()->rowCount() > 0 || m_grid->emptyText().isEmpty())
        return;
    QPainter painter(viewport());
    const GridStyle &content = m_grid->styles().content;
    painter.setPen(content.text.isValid() ? content.text : palette().color(QPalette::Text));
    painter.setFont(font());
    const QRect area = viewport()->rect().adjusted(4, 8, -4, -4);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_grid->emptyText());
}

void DataGridView::updateGeometries()
{
    QTableView::updateGeometries();
    const QHeaderView *vertical = verticalHeader();
    const QHeaderView *horizontal = horizontalHeader();
    m_corner->setGeometry(vertical->geometry().x(), horizontal->geometry().y(), vertical->width(), horizontal->height());
    // isHidden tells only whether a header was hidden on purpose, so the corner gets the right
    // state even before the view is first shown.
    m_corner->setVisible(!vertical->isHidden() && !horizontal->isHidden());
    m_corner->raise();
    m_corner->update();
}

void DataGridView::refreshIndicator()
{
    // The layout comes first because the width of the indicator header may have changed; the
    // repaint then uses the new geometry.
    updateGeometries();
    verticalHeader()->viewport()->update();
}

void DataGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    verticalHeader()->viewport()->update();
    // This is emitted for a move within one row too, and with the table row for view row -1 when
    // nothing is current.
    emit m_grid->currentRowChanged(m_grid->sourceRowOfViewRow(current.row()));
}

} // namespace grid
