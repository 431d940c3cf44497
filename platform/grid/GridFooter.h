#pragma once

#include <QWidget>

// The footer strip under a DataGrid's rows: one cell per shown column with its footer summary,
// aligned with the columns as they scroll and resize, and the indicator's footer cell at the left.
namespace grid {

class DataGrid;

class GridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit GridFooter(DataGrid *grid, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont footerFont() const;
    DataGrid *m_grid;
};

} // namespace grid
