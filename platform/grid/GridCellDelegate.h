#pragma once

#include <QStyledItemDelegate>

// Paints the cells of a DataGrid in its styles (content, odd/even rows, selection, group rows,
// group footers), lets the window's cell hook recolour data cells, and gives each column kind its
// editor. Enter in an editor commits and moves on like Tab.
namespace grid {

class DataGrid;
class GridViewModel;

class GridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    GridCellDelegate(DataGrid *grid, GridViewModel *model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void paintGroupRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QVariant typedValue(int column, const QVariant &value) const;
    void toggleCheckBox(const QModelIndex &index) const;

    DataGrid *m_grid;
    GridViewModel *m_model;
};

} // namespace grid
