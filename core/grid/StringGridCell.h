#pragma once

#include <QFlags>
#include <QStyledItemDelegate>

class QBrush;
class QFont;
class QPainter;
class QPalette;
class QRect;
class QString;

// The painting of the staff editor's rights grid: row 0 and column 0 are headers, column 1 the
// module names, columns 2 to 9 the operations, a granted cell holds a check mark.

enum class GridCellState { Selected = 0x1, Fixed = 0x2, Focused = 0x4 };
Q_DECLARE_FLAGS(GridCellStates, GridCellState)
Q_DECLARE_OPERATORS_FOR_FLAGS(GridCellStates)

// Paints one cell. brush is the background the grid would use for the cell (header, selection or
// plain), font the grid's font, palette gives the window and button-face colours. Returns false
// for the cells it leaves to the grid's own painting (selected cells of the module-name column).
bool DrawStringGridCell(QPainter *painter, int column, int row, const QRect &rect, const QString &text,
                        GridCellStates state, const QBrush &brush, const QFont &font, const QPalette &palette);

// A delegate that paints a table's cells with DrawStringGridCell, treating row 0 and column 0 as
// the fixed headers.
class StringGridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
