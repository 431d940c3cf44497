/*
 * Presents a table's live rows and fields to Qt views without keeping a copy, so reads go straight
 * to the table. Edits travel the other way through setData, which posts the row immediately. The
 * table then reports changes through the observer callbacks, which become Qt's begin/end signals;
 * each begin call must be matched by its end call.
 */
#include "platform/db/MemTableModel.h"

namespace db {

MemTableModel::MemTableModel(MemTable *table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
{
    if (m_table)
        m_link = m_table->addObserver(this);
}

// Destroying m_link detaches the observer before the base classes go.
MemTableModel::~MemTableModel() = default;

void MemTableModel::setTable(MemTable *table)
{
    if (table == m_table)
        return;
    beginResetModel();
    m_table = table;
    // Assigning the new handle drops the old one, so the previous table stops notifying this
    // model.
    m_link = m_table ? m_table->addObserver(this) : ObserverHandle();
    endResetModel();
}

int MemTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() || !m_table ? 0 : m_table->rowCount();
}

int MemTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->fieldCount();
}

QVariant MemTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_table || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return m_table->value(index.row(), index.column());
}

bool MemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_table || !index.isValid() || role != Qt::EditRole || index.row() >= m_table->rowCount()
        || index.column() >= m_table->fieldCount())
        return false;
    const QString field = m_table->fieldName(index.column());
    try {
        m_table->setCurrentRow(index.row());
    } catch (...) {
        return false;  // the pending row of another edit was refused
    }
    // Still true here when this same row already had a pending edit; a refusal must then restore
    // only this field and keep the other pending values.
    const bool wasEditing = m_table->isEditing();
    const QVariant previous = m_table->fieldValue(field);
    m_table->setFieldValue(field, value);
    try {
        m_table->post();
    } catch (...) {
        // A refused value must not stay behind: the view shows what the table holds.
        if (wasEditing)
            m_table->setFieldValue(field, previous);
        else
            m_table->cancel();
        return false;
    }
    return true;
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_table)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return m_table->fieldName(section);
    // Row numbers are shown from 1: section 0 gives 1.
    return section + 1;
}

Qt::ItemFlags MemTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

void MemTableModel::tableAboutToReset()
{
    beginResetModel();
}

void MemTableModel::tableReset()
{
    endResetModel();
}

void MemTableModel::rowsAboutToBeInserted(int first, int last)
{
    beginInsertRows(QModelIndex(), first, last);
}

void MemTableModel::rowsInserted()
{
    endInsertRows();
}

void MemTableModel::rowsAboutToBeRemoved(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
}

void MemTableModel::rowsRemoved()
{
    endRemoveRows();
}

void MemTableModel::rowChanged(int row)
{
    const int columns = columnCount();
    // Without fields, the last column would be -1 and give an invalid index; with three fields the
    // range is 0 to 2.
    if (columns > 0)
        emit dataChanged(index(row, 0), index(row, columns - 1));
}

void MemTableModel::tableDestroyed()
{
    beginResetModel();
    // Cleared inside the reset, so views re-reading the model find zero rows and columns.
    m_table = nullptr;
    endResetModel();
}

} // namespace db
