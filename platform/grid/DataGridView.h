#pragma once

#include <QTableView>

// The table view inside a DataGrid: keyboard movement from cell to cell (Enter and Tab, past the
// row end to the next row, over group rows), the empty text, the indicator corner, group rows that
// open and close.
namespace grid {

class DataGrid;
class GridIndicatorCorner;

class DataGridView : public QTableView
{
    Q_OBJECT
public:
    explicit DataGridView(DataGrid *grid, QWidget *parent = nullptr);

    // The next (or previous) cell that takes the focus from current, or an invalid index at the end.
    QModelIndex neighbourCell(const QModelIndex &current, bool forward) const;
    // Lays out and repaints the indicator and its corner (row count, check boxes or ticks changed).
    void refreshIndicator();

protected:
    // Next and previous walk the shown cells row by row; past the last cell there is none (the
    // editor closes and the grid reports passedLastCell).
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    bool isGroupRow(int row) const;
    void toggleGroup(int row);

    DataGrid *m_grid;
    GridIndicatorCorner *m_corner;
};

} // namespace grid
