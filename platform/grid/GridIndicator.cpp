/*
 * Draws the row-number column and the corner above it, and turns clicks on their tick boxes into
 * tick changes. Both widgets split their area in the same way while check boxes show: a strip of
 * fixed width at the left, filled and ticked here, and the rest handed to PaintIndicatorCell(),
 * which asks the grid's painter first. No tick is stored in the widgets; they read the ticks from
 * the grid or its view model at each paint and write them through the grid.
 */
#include "platform/grid/GridIndicator.h"

#include "platform/db/MemTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridViewModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTableView>

namespace grid {
namespace {

void paintTickBox(QWidget *widget, QPainter *painter, const QRect &strip, Qt::CheckState state)
{
    QStyleOptionButton box;
    box.initFrom(widget);
    const int size = widget->style()->pixelMetric(QStyle::PM_IndicatorWidth, &box, widget);
    box.rect = QRect(strip.center().x() - size / 2, strip.center().y() - size / 2, size, size);
    // Replaces the state initFrom() copied from the widget, so that hover or focus of the whole
    // header does not show in the single box.
    box.state = QStyle::State_Enabled
                | (state == Qt::Checked ? QStyle::State_On
                                        : state == Qt::PartiallyChecked ? QStyle::State_NoChange : QStyle::State_Off);
    widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

QColor indicatorBackground(const DataGrid *grid, const QWidget *widget)
{
    const QColor header = grid->styles().header.background;
    return header.isValid() ? header : widget->palette().color(QPalette::Button);
}

} // namespace

int IndicatorCheckStripWidth()
{
    return 20;
}

void PaintIndicatorCell(DataGrid *grid, QPainter *painter, const IndicatorCell &cell, const QColor &background)
{
    // The hook gets a brush and pen preset to the default colours. Its own painter changes are
    // undone by restore() even when it declines, so the plain drawing below starts from the
    // caller's state.
    painter->save();
    painter->setBrush(background);
    painter->setPen(grid->palette().color(QPalette::WindowText));
    const bool done = grid->indicatorPainter() && grid->indicatorPainter()(grid, painter, cell);
    painter->restore();
    if (done)
        return;
    painter->save();
    painter->fillRect(cell.rect, background);
    // Header and footer cells keep an empty text. Rows are numbered by view position from 1, group
    // rows included: the first data row under the first group row shows 2.
    QString text;
    if (cell.kind == IndicatorCell::Row && cell.viewRow >= 0)
        text = QString::number(cell.viewRow + 1);
    painter->setPen(grid->palette().color(QPalette::WindowText));
    painter->drawText(cell.rect.adjusted(1, 0, -1, 0), Qt::AlignCenter, text);
    painter->restore();
}

GridIndicatorHeader::GridIndicatorHeader(DataGrid *grid, QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
    , m_grid(grid)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
}

QSize GridIndicatorHeader::sizeHint() const
{
    const int rows = m_grid->viewRowCount();
    // Makes room for the longest number, that of the last row, plus 8 pixels; an empty view still
    // gets the width of one digit. The grid's own indicator width acts as the lower limit.
    const int digits = fontMetrics().horizontalAdvance(QString::number(qMax(rows, 1))) + 8;
    int width = qMax(m_grid->indicatorWidth(), digits);
    if (m_grid->checkBoxesVisible())
        width += IndicatorCheckStripWidth();
    return QSize(width, defaultSectionSize());
}

void GridIndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QRect numberRect = rect;
    const QColor background = indicatorBackground(m_grid, this);
    if (m_grid->checkBoxesVisible()) {
        const QRect strip(rect.left(), rect.top(), IndicatorCheckStripWidth(), rect.height());
        // QRect::right() is the last pixel inside: a strip from 0 with width 20 ends at 19, so the
        // number part starts at 20 without gap or overlap.
        numberRect.setLeft(strip.right() + 1);
        painter->fillRect(strip, background);
        const OutputRow row = m_grid->viewRow(logicalIndex);
        // Group rows and group footers have no table row to tick; their strip stays blank but
        // filled.
        if (row.kind == OutputRow::Data && row.sourceRow >= 0)
            paintTickBox(const_cast<GridIndicatorHeader *>(this), painter, strip,
                         m_grid->isRowTicked(row.sourceRow) ? Qt::Checked : Qt::Unchecked);
    }
    IndicatorCell cell;
    cell.kind = IndicatorCell::Row;
    cell.rect = numberRect;
    cell.viewRow = logicalIndex;
    cell.viewHasRecords = m_grid->viewRowCount() > 0;
    const OutputRow row = m_grid->viewRow(logicalIndex);
    // While check boxes show, a ticked row is reported to the painter as selected too, not just
    // the current row.
    cell.selected = logicalIndex == m_grid->currentViewRow()
                    || (m_grid->checkBoxesVisible() && row.sourceRow >= 0 && m_grid->isRowTicked(row.sourceRow));
    PaintIndicatorCell(m_grid, painter, cell, background);
    painter->save();
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->restore();
}

void GridIndicatorHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A left click in the strip is swallowed even on a row without a table row, so ticking does
    // not reach the header's own press handling, which would select the row.
    if (m_grid->checkBoxesVisible() && event->button() == Qt::LeftButton && pos.x() < IndicatorCheckStripWidth()) {
        const int viewRow = logicalIndexAt(pos.y());
        const int sourceRow = m_grid->sourceRowOfViewRow(viewRow);
        if (sourceRow >= 0)
            m_grid->setRowTicked(sourceRow, !m_grid->isRowTicked(sourceRow));
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

GridIndicatorCorner::GridIndicatorCorner(DataGrid *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
{
}

void GridIndicatorCorner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect numberRect = rect();
    const QColor background = indicatorBackground(m_grid, this);
    if (m_grid->checkBoxesVisible()) {
        const QRect strip(0, 0, IndicatorCheckStripWidth(), height());
        numberRect.setLeft(strip.right() + 1);
        painter.fillRect(strip, background);
        const int ticked = m_grid->viewModel()->tickedCount();
        const int rows = m_grid->table() ? m_grid->table()->rowCount() : 0;
        // Zero is tested first, so an empty table shows an unticked box rather than 0 of 0 as
        // full. With 3 of 10 rows ticked the box is partial.
        const Qt::CheckState state = ticked == 0 ? Qt::Unchecked : (ticked == rows ? Qt::Checked : Qt::PartiallyChecked);
        paintTickBox(this, &painter, strip, state);
    }
    IndicatorCell cell;
    cell.kind = IndicatorCell::Header;
    cell.rect = numberRect;
    cell.viewHasRecords = m_grid->viewRowCount() > 0;
    PaintIndicatorCell(m_grid, &painter, cell, background);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    painter.drawLine(rect().topRight(), rect().bottomRight());
}

void GridIndicatorCorner::mousePressEvent(QMouseEvent *event)
{
    if (!m_grid->checkBoxesVisible() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int rows = m_grid->table() ? m_grid->table()->rowCount() : 0;
    // A partial state leads to all ticked; the click clears only when the ticked count equals the
    // row count, which is also the case for an empty table.
    m_grid->setAllTicked(m_grid->viewModel()->tickedCount() != rows);
    event->accept();
}

} // namespace grid
