#pragma once

#include "platform/db/MemTable.h"

#include <QAbstractTableModel>

// A Qt table model over a MemTable: one column per field (header = field name), display and edit
// roles give the stored value; setData edits and posts the row at once. Follows every change of
// the table through MemTableObserver.
namespace db {

class MemTableModel : public QAbstractTableModel, private MemTableObserver
{
    Q_OBJECT
public:
    explicit MemTableModel(MemTable *table, QObject *parent = nullptr);
    ~MemTableModel() override;

    MemTable *table() const { return m_table; }
    void setTable(MemTable *table);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void tableAboutToReset() override;
    void tableReset() override;
    void rowsAboutToBeInserted(int first, int last) override;
    void rowsInserted() override;
    void rowsAboutToBeRemoved(int first, int last) override;
    void rowsRemoved() override;
    void rowChanged(int row) override;
    void tableDestroyed() override;

    MemTable *m_table;
    ObserverHandle m_link;
};

} // namespace db
