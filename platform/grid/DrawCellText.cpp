/*
 * Lays out a single line itself and measures it in the same pass, so a text that fits goes
 * straight from layout to screen; texts with line breaks or too wide ones take the drawElided
 * path.
 */
#include "platform/grid/DrawCellText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace grid {

void DrawCellText(QPainter *painter, const QRect &rect, Qt::Alignment alignment, const QString &text)
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    const auto drawElided = [&] {
        painter->drawText(rect, int(alignment), QFontMetrics(painter->font(), painter->device())
                                                    .elidedText(text, Qt::ElideRight, rect.width()));
    };
    // Several lines are the painter's own business: it lays them out and centres them together.
    if (text.contains(QChar::LineFeed) || text.contains(QChar::CarriageReturn)) {
        drawElided();
        return;
    }
    QTextLayout layout(text, painter->font(), painter->device());
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The line gets the full width of the rectangle because horizontal alignment works within it;
    // naturalTextWidth still reports the text's own width.
    line.setLineWidth(rect.width());
    layout.endLayout();
    if (line.naturalTextWidth() > rect.width()) {
        drawElided();
        return;
    }
    // Top alignment needs no shift; centring a 14 pixel line in 20 pixels moves it down by 3.
    qreal top = rect.top();
    if (alignment & Qt::AlignVCenter)
        top += (rect.height() - line.height()) / 2;
    else if (alignment & Qt::AlignBottom)
        top += rect.height() - line.height();
    layout.draw(painter, QPointF(rect.left(), top));
}

} // namespace grid
