#pragma once

#include "platform/grid/GridTypes.h"

#include <QHeaderView>

// The indicator column of a DataGrid: a vertical header whose cells show the row numbers (through
// the grid's indicator painter) and, while check boxes show, a tick box per data row; and the
// corner above it, which shows the indicator's header cell and ticks or clears every row.
namespace grid {

class DataGrid;

// Width of the tick-box strip at the left of the indicator while check boxes show.
int IndicatorCheckStripWidth();

// Paints one indicator cell through the grid's painter, or plainly when it has none or declines.
void PaintIndicatorCell(DataGrid *grid, QPainter *painter, const IndicatorCell &cell, const QColor &background);

class GridIndicatorHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridIndicatorHeader(DataGrid *grid, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    DataGrid *m_grid;
};

class GridIndicatorCorner : public QWidget
{
    Q_OBJECT
public:
    explicit GridIndicatorCorner(DataGrid *grid, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    DataGrid *m_grid;
};

} // namespace grid
