/*
 * Paints the cells of a table whose row 0 and column 0 are headers. The delegate turns Qt's style
 * option into state flags and a background brush, and one drawing function picks the font, text
 * colour and alignment from the column, the row and the state. Where that function returns false
 * it has drawn nothing, and the delegate falls back to Qt's standard painting.
 */
#include "core/grid/StringGridCell.h"

#include <QPainter>
#include <QPalette>

namespace {

void fillAndDraw(QPainter *painter, const QRect &rect, const QString &text, const QBrush &brush, const QFont &font,
                 const QColor &textColor, Qt::Alignment alignment)
{
    painter->fillRect(rect, brush);
    painter->setFont(font);
    painter->setPen(textColor);
    // The text keeps two pixels clear on the left and right, while the background fills the whole
    // rect.
    painter->drawText(rect.adjusted(2, 0, -2, 0), int(alignment | Qt::TextSingleLine), text);
}

} // namespace

bool DrawStringGridCell(QPainter *painter, int column, int row, const QRect &rect, const QString &text,
                        GridCellStates state, const QBrush &brush, const QFont &font, const QPalette &palette)
{
    painter->save();
    QFont redBold = font;
    redBold.setBold(true);
    bool painted = true;
    // Headers are tested before the selection, so a selected header cell still looks like a
    // header.
    if (row == 0 || column == 0) {
        fillAndDraw(painter, rect, text, brush, font, palette.color(QPalette::ButtonText), Qt::AlignCenter);
    } else if (state & (GridCellState::Selected | GridCellState::Fixed)) {
        if (column > 1)
            fillAndDraw(painter, rect, text, palette.brush(QPalette::Base), redBold, Qt::red, Qt::AlignCenter);
        else
            painted = false;
    } else if (column == 1) {
        QFont plain = font;
        plain.setBold(false);
        fillAndDraw(painter, rect, text, palette.brush(QPalette::Button), plain, Qt::black,
                    Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        fillAndDraw(painter, rect, text, brush, redBold, Qt::red, Qt::AlignCenter);
    }
    // Reached on the undrawn path too, so the standard painting that follows a false result starts
    // from the painter state the caller handed in.
    painter->restore();
    return painted;
}

void StringGridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    GridCellStates state;
    if (option.state & QStyle::State_Selected)
        state |= GridCellState::Selected;
    if (option.state & QStyle::State_HasFocus)
        state |= GridCellState::Focused;
    const bool header = index.row() == 0 || index.column() == 0;
    if (header)
        state |= GridCellState::Fixed;
    QBrush brush = option.palette.brush(QPalette::Base);
    if (header)
        brush = option.palette.brush(QPalette::Button);
    else if (state & GridCellState::Selected)
        brush = option.palette.brush(QPalette::Highlight);
    if (!DrawStringGridCell(painter, index.column(), index.row(), option.rect, index.data().toString(), state, brush,
                            option.font, option.palette))
        QStyledItemDelegate::paint(painter, option, index);
}
