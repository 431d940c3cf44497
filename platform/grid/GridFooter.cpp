/*
 * Paints one summary cell under each shown column, taking the geometry from the grid's table view
 * at each paint, so no column positions are stored here. The horizontal header gives the place and
 * width of a cell, the frame and the vertical header give the left offset, and the grid supplies
 * texts and styles. Since this state is read only while painting, scrolling, resizing or a new
 * summary shows once something repaints the strip.
 */
#include "platform/grid/GridFooter.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/DisplayFormat.h"
#include "platform/grid/DrawCellText.h"
#include "platform/grid/GridIndicator.h"
#include "platform/grid/GridViewModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

namespace grid {

GridFooter::GridFooter(DataGrid *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont GridFooter::footerFont() const
{
    const GridStyle &style = m_grid->styles().footer;
    return style.hasFont ? style.font : m_grid->view()->font();
}

QSize GridFooter::sizeHint() const
{
    // The fixed vertical policy makes this height binding; minimumSizeHint() passes the same size
    // on, so 100 is also the narrowest width a layout gives.
    return QSize(100, QFontMetrics(footerFont()).height() + 8);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const GridStyle &style = m_grid->styles().footer;
    const QColor background = style.background.isValid() ? style.background : palette().color(QPalette::Window);
    const QColor text = style.text.isValid() ? style.text : palette().color(QPalette::WindowText);
    painter.fillRect(rect(), palette().color(QPalette::Button));

    const QTableView *view = m_grid->view();
    const QHeaderView *vertical = view->verticalHeader();
    const QHeaderView *horizontal = view->horizontalHeader();
    const int left = view->frameWidth();
    const int indicatorWidth = vertical->isHidden() ? 0 : vertical->width();
    if (indicatorWidth > 0) {
        IndicatorCell cell;
        cell.kind = IndicatorCell::Footer;
        cell.rect = QRect(left, 0, indicatorWidth, height());
        cell.viewHasRecords = m_grid->viewRowCount() > 0;
        const QColor header = m_grid->styles().header.background;
        PaintIndicatorCell(m_grid, &painter, cell, header.isValid() ? header : palette().color(QPalette::Button));
    }
    const int columnsLeft = left + indicatorWidth;
    const QRect columnsArea(columnsLeft, 0, view->viewport()->width(), height());
    // Keeps a half-scrolled column from painting over the indicator cell, which is drawn before
    // the clip is set.
    painter.setClipRect(columnsArea);
    painter.setFont(footerFont());
    for (int visual = 0; visual < horizontal->count(); ++visual) {
        const int column = horizontal->logicalIndex(visual);
        if (horizontal->isSectionHidden(column))
            continue;
        // The header's position already has the scroll offset taken off: with a frame of 1, an
        // indicator of 30 and a column at -20, the cell starts at 11 and its first 20 pixels are
        // clipped.
        const QRect cellRect(columnsLeft + horizontal->sectionViewportPosition(column), 1,
                             horizontal->sectionSize(column), height() - 2);
        if (!cellRect.intersects(columnsArea))
            continue;
        painter.fillRect(cellRect.adjusted(1, 1, -1, -1), background);
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel outline reaches one pixel past the rectangle at the right and bottom, hence
        // -2 here against -1 for the fill.
        painter.drawRect(cellRect.adjusted(1, 1, -2, -2));
        const QString value = m_grid->footerText(column);
        if (value.isEmpty())
            continue;
        painter.setPen(text);
        const QRect textRect = cellRect.adjusted(4, 0, -4, 0);
        const GridColumn &settings = m_grid->column(column);
        // The same fallback as in the view model's summary text, so alignment and text follow one
        // format.
        const QString format = settings.footerSummary.format.isEmpty() ? settings.displayFormat
                                                                        : settings.footerSummary.format;
        const Qt::Alignment alignment = IsCaptionFormat(format) ? Qt::AlignLeft : Qt::AlignRight;
        DrawCellText(&painter, textRect, alignment | Qt::AlignVCenter, value);
    }
}

} // namespace grid
