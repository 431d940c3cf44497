#pragma once

#include "platform/db/ColumnStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

// An in-memory table: named typed fields, rows of values (a null QVariant = NULL) kept column by
// column, a current row, editing by field name and a change log. Windows fill it from queries, views show it through MemTableModel,
// and the save engine reads its change log. Not thread-safe: a worker fills a table of its own and
// hands it over; only the GUI thread changes a table that a view shows.
namespace db {

enum class FieldType { Integer, Float, Text, Date, DateTime, Boolean, Blob };

struct Field {
    QString name;
    FieldType type = FieldType::Text;
};

enum class RowState { Unchanged, Inserted, Modified };

// One entry of the change log.
struct Change {
    enum Kind { Inserted, Modified, Deleted };
    Kind kind;
    QVariantList values;     // current values (for Deleted: the values when deleted)
    QVariantList oldValues;  // values as loaded (for Inserted: empty)
};

class MemTable;
class MemTableObserver;

// A view's attachment to a table, from MemTable::addObserver. Move-only; the view is detached when
// the handle goes or is reset, and the handle goes inert when the table goes first, so neither side
// has to let go of the other by hand.
class [[nodiscard]] ObserverHandle
{
public:
    ObserverHandle() = default;
    ObserverHandle(ObserverHandle &&other) noexcept;
    ObserverHandle &operator=(ObserverHandle &&other) noexcept;
    ObserverHandle(const ObserverHandle &) = delete;
    ObserverHandle &operator=(const ObserverHandle &) = delete;
    ~ObserverHandle();

    // Detaches now.
    void reset();
    // The table observed, null once detached or once the table is gone.
    MemTable *table() const;

private:
    friend class MemTable;
    ObserverHandle(std::shared_ptr<MemTable *> table, MemTableObserver *observer);

    std::shared_ptr<MemTable *> m_table;
    MemTableObserver *m_observer = nullptr;
};

class MemTable
{
public:
    MemTable();
    // Structure and rows, change log included. Observers and beforePost belong to their table and
    // are not copied: assigning a worker's table keeps the views and the hook of the target.
    MemTable(const MemTable &other);
    MemTable &operator=(const MemTable &other);
    ~MemTable();

    // ---- structure
    void addField(const QString &name, FieldType type = FieldType::Text);
    const QList<Field> &fields() const;
    int fieldCount() const;
    // Index of the field (case-insensitive), or -1.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QString fieldName(int index) const;
    FieldType fieldType(int index) const;
    // Copies the fields of other; rows are removed.
    void copyStructure(const MemTable &other);
    // Removes fields and rows.
    void clear();

    // ---- rows (indexes are of the live rows, 0-based)
    int rowCount() const;
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &field) const;
    // Direct change of one value outside append/edit; logged like an edit and post.
    void setValue(int row, const QString &field, const QVariant &value);
    void setValue(int row, int field, const QVariant &value);
    QVariantList rowValues(int row) const;
    RowState rowState(int row) const;

    // Replaces the rows with loaded ones (not logged; the change log is cleared).
    void loadRows(QList<QVariantList> rows);
    // The same from values gathered column by column, one column per field.
    void loadColumns(ColumnStore values);
    // Appends the numbers the values of one field read as (see ReadNumber), in the order of rows
    // (every row when rows is null); values that read as none are left out. Columns of numbers are
    // read in place, for footers over many rows.
    void collectNumbers(int field, const std::vector<int> *rows, std::vector<double> &numbers) const;
    // The totals of those same numbers (none for a field out of range), as ColumnStore::totalNumbers.
    NumberTotals totalNumbers(int field, const std::vector<int> *rows, bool extremes) const;
    // Removes every row without logging (change log cleared).
    void emptyRows();
    // Copies structure and rows of other (not logged).
    void copyFrom(const MemTable &other);

    // ---- current row and editing
    int currentRow() const;  // -1 when empty
    void setCurrentRow(int row);
    bool isEmpty() const { return rowCount() == 0; }
    // The value of the current row.
    QVariant fieldValue(const QString &field) const;
    // Starts a new row after the last one and makes it current; fields are null until set.
    void append();
    // Puts the current row in edit state.
    void edit();
    // Sets a field of the row being appended or edited (starts editing the current row when idle).
    void setFieldValue(const QString &field, const QVariant &value);
    // Runs the before-post hook (which may throw to refuse) and stores the row.
    void post();
    // Drops the pending append or edit.
    void cancel();
    bool isEditing() const;
    // Deletes the current row (logged).
    void deleteCurrent();
    void deleteRow(int row);

    // First row whose field equals value (texts compared case-insensitively when caseInsensitive),
    // or -1.
    int find(const QString &field, const QVariant &value, bool caseInsensitive = false) const;

    // ---- change log
    void setLogChanges(bool on);  // on by default
    bool logChanges() const;
    // The pending changes in the order they happened: an insert later deleted is gone, an insert
    // later edited stays one insert with the edited values, a modify keeps the values as loaded,
    // a delete keeps the row's values.
    QList<Change> changes() const;
    int changeCount() const;
    // Accepts the changes as the new loaded state (after a successful save).
    void commitChanges();
    // Rolls the rows back to the loaded state.
    void revertChanges();

    // Runs before every post with the table; throwing refuses the post (the row stays in edit).
    std::function<void(MemTable &)> beforePost;

    // ---- views
    // observer is told of every change until the handle goes (or the table: it then hears
    // tableDestroyed last).
    ObserverHandle addObserver(MemTableObserver *observer);

private:
    friend class ObserverHandle;
    void removeObserver(MemTableObserver *observer);

    struct Data;
    Data *d;
    // Points at this table while it lives; the handles of its observers share it.
    std::shared_ptr<MemTable *> m_self;
};

// Notified of every change so that a model can keep its views in step.
class MemTableObserver
{
public:
    virtual ~MemTableObserver() = default;
    virtual void tableAboutToReset() {}
    virtual void tableReset() {}
    virtual void rowsAboutToBeInserted(int /*first*/, int /*last*/) {}
    virtual void rowsInserted() {}
    virtual void rowsAboutToBeRemoved(int /*first*/, int /*last*/) {}
    virtual void rowsRemoved() {}
    virtual void rowChanged(int /*row*/) {}
    virtual void currentRowChanged(int /*row*/) {}
    virtual void tableDestroyed() {}
};

} // namespace db
