#pragma once

#include "platform/grid/GridTypes.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>
#include <vector>

namespace db {
class MemTable;
class MemTableModel;
}

// What a DataGrid shows of its table: the configured columns in their order, the rows sorted and,
// when a group column is set, gathered under group rows (with group footer rows when a group
// summary sits in the footer position); the ticks of the check-box selection; the footer and group
// summaries. Edits go through to the table model, which posts them at once.
namespace grid {

class GridViewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        ValueRole = Qt::UserRole + 1,  // the stored value
        RowKindRole,                   // OutputRow::Kind of the view row
        SourceRowRole,                 // table row of a data row, else -1
        GroupRole,                     // group index of a group or group footer row, else -1
        GroupExpandedRole,
    };

    explicit GridViewModel(QObject *parent = nullptr);
    ~GridViewModel() override;

    void setSource(db::MemTableModel *source);
    db::MemTable *table() const;

    // Sorting and grouping stay on the same column numbers when they still exist.
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    // The table field of a column, -1 when the table has no such field.
    int fieldIndexOf(int column) const;
    int columnOfField(const QString &field) const;
    // Keeps a width the user dragged, so that a relayout shows the column as it was.
    void rememberWidth(int column, int width);

    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

    void sortBy(int column, Qt::SortOrder order);
    void clearSort();
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    void setGroupColumn(int column);
    int groupColumn() const { return m_groupColumn; }
    int groupCount() const { return int(m_groups.size()); }
    bool isGroupExpanded(int group) const;
    void setGroupExpanded(int group, bool expanded);
    // "Caption : value" followed by the summaries placed in the group row.
    QString groupRowText(int group) const;
    QList<int> groupSourceRows(int group) const;

    // ---- view rows
    int viewRowCount() const;
    OutputRow viewRow(int viewRow) const;
    int sourceRowOfViewRow(int viewRow) const;
    int viewRowOfSourceRow(int sourceRow) const;  // -1 when hidden in a collapsed group
    // Every row in view order with every group expanded.
    QList<OutputRow> expandedRows() const;

    // ---- cells
    QVariant cellValue(int sourceRow, int column) const;
    QString cellText(int sourceRow, int column) const;
    QString groupFooterText(int group, int column) const;
    QString footerText(int column) const;
    QVariant footerValue(int column) const;
    bool hasGroupFooters() const;

    // ---- ticks of the check-box selection (by table row)
    bool isTicked(int sourceRow) const;
    void setTicked(int sourceRow, bool ticked);
    void setAllTicked(bool ticked);
    bool allTicked() const;
    int tickedCount() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void summariesChanged();
    void ticksChanged();
    // Emitted after the rows were laid out anew (sorting, grouping, reload): spans and the focused
    // row are restored by the view.
    void rowsRelaidOut();

private:
    struct Group {
        QVariant key;
        std::vector<int> rows;
        bool expanded = true;
        mutable std::vector<QVariant> summaries;  // per column, filled on demand
        mutable bool summariesValid = false;
    };

    void resolveFields();
    void rebuild();
    // Lays the rows out anew after change, inside one reset of the views.
    void relayout(const std::function<void()> &change = {});
    // The same rows in a new order after change, as a layout change: selections, the current row
    // and every persistent index follow their rows.
    void reorder(const std::function<void()> &change);
    bool isIdentity() const { return m_sortColumn < 0 && m_groupColumn < 0; }
    void invalidateSummaries();
    // The summaries of every column (item: its footer or its group summary) over rows, or over all
    // rows when rows is nullptr, in one pass.
    std::vector<QVariant> summarize(SummaryItem GridColumn::*item, const std::vector<int> *rows) const;
    QString summaryText(const SummaryItem &item, int column, const QVariant &value) const;
    void ensureGroupSummaries(const Group &group) const;
    QString displayText(const QVariant &value, int column) const;
    int sourceRowCount() const;

    void onAboutToInsert(const QModelIndex &parent, int first, int last);
    void onInserted(const QModelIndex &parent, int first, int last);
    void onAboutToRemove(const QModelIndex &parent, int first, int last);
    void onRemoved(const QModelIndex &parent, int first, int last);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onReset();

    QPointer<db::MemTableModel> m_source;
    QList<GridColumn> m_columns;
    QList<int> m_fieldIndexes;
    bool m_editable = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_groupColumn = -1;
    QList<QVariant> m_collapsedKeys;  // groups the user closed, kept over a relayout

    struct ViewEntry {
        OutputRow::Kind kind;
        int index;  // table row or group index
    };
    std::vector<ViewEntry> m_rows;    // empty in identity layout
    std::vector<int> m_viewOfSource;  // empty in identity layout
    std::vector<Group> m_groups;
    std::vector<char> m_ticks;
    int m_tickedCount = 0;
    bool m_passThrough = false;       // a structural change forwarded row by row

    mutable std::vector<QVariant> m_footerValues;
    mutable bool m_footerValid = false;
};

} // namespace grid
