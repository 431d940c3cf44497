/*
 * Holds a table in memory: values sit in a column store, and a parallel list of row records keeps
 * the change log. Edits to the current row gather in a buffer and reach the store and the log when
 * posted; moving, appending or deleting another row posts them first. Loads replace the store
 * whole and start a new log, while a revert rebuilds the loaded rows from old values and ordinals.
 * Observers are told of changes to the values, rows, structure and current row, and the handles
 * they hold go inert when the table ends.
 */
#include "platform/db/MemTable.h"

#include "platform/db/ColumnStore.h"
#include "platform/db/Connection.h"
#include "platform/sys/VariantValues.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace db {
namespace {

// In Browse the buffer is unused; in the other two modes it stands in for the values of the
// current row.
enum class EditMode { Browse, Appending, Editing };

// What the change log keeps of a row; its values are in the table's column store.
struct Row {
    QVariantList oldValues;  // as loaded; kept only while the row is Modified
    RowState state = RowState::Unchanged;
    quint64 sequence = 0;    // when the row entered the change log
    qint64 ordinal = -1;     // place in the loaded order; -1 for logged inserts
};

// A deleted row leaves the store, so both versions are kept here: values as it stood when deleted,
// oldValues as loaded, which a revert puts back at ordinal.
struct DeletedRow {
    QVariantList values;
    QVariantList oldValues;
    quint64 sequence = 0;
    qint64 ordinal = -1;
};

// Default-constructed variants are null, so a new row starts with one null per field.
QVariantList nullRow(int fieldCount)
{
    QVariantList values;
    values.resize(fieldCount);
    return values;
}

} // namespace

// rows and store run in parallel: index i is the same row in both, so whatever adds or removes a
// row must do it in both. The struct is copied member by member when tables are copied.
struct MemTable::Data {
    QList<Field> fields;
    ColumnStore store;
    std::vector<Row> rows;
    std::vector<DeletedRow> deleted;
    int current = -1;
    // Where cancel() returns to when an appended row is given up.
    int currentBeforeAppend = -1;
    EditMode mode = EditMode::Browse;
    QVariantList buffer;
    bool logChanges = true;
    bool inBeforePost = false;
    // One counter serves inserts, modifications and deletions, so sorting by it gives the order
    // across all three.
    quint64 nextSequence = 1;
    // The place given to the next row posted while logging is off; a load or commit sets it to the
    // row count.
    qint64 nextOrdinal = 0;
    QList<MemTableObserver *> observers;

    int fieldIndex(const QString &name) const
    {
        // The comparison folds letter case one character at a time, so names it finds equal are as
        // long: the length tells most fields apart at once.
        for (int i = 0; i < fields.size(); ++i) {
            const QString &field = fields.at(i).name;
            if (field.size() == name.size() && field.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    // For callers to whom an unknown name is an error; fieldIndex answers -1 instead.
    int requireField(const QString &name) const
    {
        const int index = fieldIndex(name);
        if (index < 0)
            throw Error(QStringLiteral("No field named %1").arg(name));
        return index;
    }

    // Moving, appending or deleting from inside the before-post hook would store the pending row
    // in the wrong place.
    void requireNotPosting() const
    {
        if (inBeforePost)
            throw Error(QStringLiteral("The row being posted can't be left from the before-post hook"));
    }

    void requireRow(int row) const
    {
        if (row < 0 || row >= int(rows.size()))
            throw Error(QStringLiteral("No row %1").arg(row));
    }

    bool isPending(int row) const { return mode != EditMode::Browse && row == current; }

    QVariant visibleValue(int row, int field) const
    {
        return isPending(row) ? buffer.at(field) : store.value(row, field);
    }

    QVariantList visibleValues(int row) const { return isPending(row) ? buffer : store.rowValues(row); }

    // Resets the loaded state: every row as it stands now, no pending change.
    void acceptRows()
    {
        for (size_t i = 0; i < rows.size(); ++i) {
            Row &row = rows[i];
            // A row still being appended stays Inserted with ordinal -1, so that its post can log
            // it as an insert. A row being edited is accepted with its stored values, and its
            // buffer stays pending.
            if (mode == EditMode::Appending && int(i) == current)
                continue;
            row.state = RowState::Unchanged;
            row.oldValues.clear();
            row.ordinal = qint64(i);
        }
        nextOrdinal = qint64(rows.size());
        deleted.clear();
    }

    // Rows as loaded: no pending edit, no change log, the first row current.
    void replaceRows(const QList<QVariantList> &loaded)
    {
        ColumnStore values(int(fields.size()));
        values.reserve(int(loaded.size()));
        for (const QVariantList &row : loaded)
            values.appendRow(row);
        replaceStore(std::move(values));
    }

    void replaceStore(ColumnStore &&values)
    {
        // The edit must end before acceptRows, which skips the current row in Appending mode: a
        // loaded row at that index would be left without its ordinal.
        dropEdit();
        store = std::move(values);
        rows.assign(size_t(store.rowCount()), Row{});
        acceptRows();
        current = rows.empty() ? -1 : 0;
    }

    void dropEdit()
    {
        mode = EditMode::Browse;
        buffer.clear();
    }

    // The given fields, no rows, nothing pending or logged; observers see a reset.
    void resetStructure(const QList<Field> &newFields)
    {
        notify([](MemTableObserver *o) { o->tableAboutToReset(); });
        fields = newFields;
        store = ColumnStore(int(fields.size()));
        rows.clear();
        dropEdit();
        acceptRows();
        current = -1;
        // The current row is announced after the reset, when an observer can already read the new
        // structure.
        notify([](MemTableObserver *o) { o->tableReset(); });
        notify([](MemTableObserver *o) { o->currentRowChanged(-1); });
    }

    // Works on a copy of the list, so an observer added during a call is first told of the next
    // one.
    template<typename Call>
    void notify(Call call)
    {
        // An observer may remove itself (or another) while being told.
        const QList<MemTableObserver *> listeners = observers;
        for (MemTableObserver *observer : listeners) {
            if (observers.contains(observer))
                call(observer);
        }
    }
};

// m_self is a shared cell holding this table's address. Observer handles share the cell, not the
// table, and so can tell when the table is gone.
MemTable::MemTable()
    : d(new Data)
    , m_self(std::make_shared<MemTable *>(this))
{
}

// The copy takes over the rows, the change log and a pending edit, but not the before-post hook.
// It gets a cell of its own, so handles of the other table don't refer to it.
MemTable::MemTable(const MemTable &other)
    : d(new Data(*other.d))
    , m_self(std::make_shared<MemTable *>(this))
{
    // Observers registered with the other table, and know nothing of this one.
    d->observers.clear();
}

MemTable &MemTable::operator=(const MemTable &other)
{
    if (this == &other)
        return *this;
    d->notify([](MemTableObserver *o) { o->tableAboutToReset(); });
    // The assignment below overwrites the whole struct, so this table's observers are set aside
    // and put back; they stay registered and see a reset.
    QList<MemTableObserver *> observers = std::move(d->observers);
    *d = *other.d;
    d->observers = std::move(observers);
    d->notify([](MemTableObserver *o) { o->tableReset(); });
    d->notify([this](MemTableObserver *o) { o->currentRowChanged(d->current); });
    return *this;
}

MemTable::~MemTable()
{
    // The handles go inert first, so an observer may drop its handle while it hears of the end.
    *m_self = nullptr;
    // The data is deleted after this call, so it still exists while observers are told.
    d->notify([](MemTableObserver *o) { o->tableDestroyed(); });
    delete d;
}

// ---- structure

void MemTable::addField(const QString &name, FieldType type)
{
    // The lookup ignores case, so "Name" and "name" can't both be fields.
    if (d->fieldIndex(name) >= 0)
        throw Error(QStringLiteral("Field %1 exists already").arg(name));
    d->notify([](MemTableObserver *o) { o->tableAboutToReset(); });
    d->fields.append({name, type});
    d->store.addColumn();
    // Kept old values must be as wide as the table, since a revert appends them as whole rows. An
    // empty list means none are kept and stays empty.
    for (Row &row : d->rows) {
        if (!row.oldValues.isEmpty())
            row.oldValues.append(QVariant());
    }
    for (DeletedRow &row : d->deleted) {
        row.values.append(QVariant());
        row.oldValues.append(QVariant());
    }
    // The buffer is read by field index and must grow along with the fields.
    if (d->mode != EditMode::Browse)
        d->buffer.append(QVariant());
    d->notify([](MemTableObserver *o) { o->tableReset(); });
}

const QList<Field> &MemTable::fields() const
{
    return d->fields;
}

int MemTable::fieldCount() const
{
    return int(d->fields.size());
}

int MemTable::fieldIndex(const QString &name) const
{
    return d->fieldIndex(name);
}

QString MemTable::fieldName(int index) const
{
    return index >= 0 && index < d->fields.size() ? d->fields.at(index).name : QString();
}

FieldType MemTable::fieldType(int index) const
{
    return index >= 0 && index < d->fields.size() ? d->fields.at(index).type : FieldType::Text;
}

void MemTable::copyStructure(const MemTable &other)
{
    // With itself as the source, the table keeps its fields and loses its rows, log and pending
    // edit.
    if (this == &other) {
        emptyRows();
        return;
    }
    d->resetStructure(other.d->fields);
}

void MemTable::clear()
{
    d->resetStructure({});
}

// ---- rows

int MemTable::rowCount() const
{
    return int(d->rows.size());
}

// An index out of range reads as null, while the overload taking a name throws when the field is
// unknown. The row being edited shows its buffered value.
QVariant MemTable::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
        return QVariant();
    return d->visibleValue(row, field);
}

QVariant MemTable::value(int row, const QString &field) const
{
    return value(row, d->requireField(field));
}

void MemTable::setValue(int row, const QString &field, const QVariant &value)
{
    setValue(row, d->requireField(field), value);
}

void MemTable::setValue(int row, int field, const QVariant &value)
{
    d->requireRow(row);
    if (field < 0 || field >= fieldCount())
        throw Error(QStringLiteral("No field %1").arg(field));
    // A pending row takes the value into its buffer; it reaches the store and the log at the post.
    if (d->isPending(row)) {
        d->buffer[field] = value;
    } else {
        Row &stored = d->rows[size_t(row)];
        const QVariant current = d->store.value(row, field);
        // Variants of different numeric types can compare equal, as the integer 1 and the double
        // 1.0 do; comparing the types too lets such a change be stored.
        if (current == value && current.typeId() == value.typeId())
            return;
        // Old values are kept at the first change only: a field going from 5 to 6 to 7 is logged
        // once, from 5 to 7, in the place of the first change. An inserted row stays an insert.
        if (d->logChanges && stored.state == RowState::Unchanged) {
            stored.oldValues = d->store.rowValues(row);
            stored.state = RowState::Modified;
            stored.sequence = d->nextSequence++;
        }
        d->store.setValue(row, field, value);
    }
    d->notify([row](MemTableObserver *o) { o->rowChanged(row); });
}

QVariantList MemTable::rowValues(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return d->visibleValues(row);
}

RowState MemTable::rowState(int row) const
{
    if (row < 0 || row >= rowCount())
        return RowState::Unchanged;
    return d->rows[size_t(row)].state;
}

// A pending edit is dropped, not posted, so the before-post hook doesn't run.
void MemTable::loadRows(QList<QVariantList> rows)
{
    d->notify([](MemTableObserver *o) { o->tableAboutToReset(); });
    d->replaceRows(rows);
    d->notify([](MemTableObserver *o) { o->tableReset(); });
    d->notify([this](MemTableObserver *o) { o->currentRowChanged(d->current); });
}

void MemTable::loadColumns(ColumnStore values)
{
    // Checked before observers hear of a reset, so a refused load leaves the table and its views
    // as they were.
    if (values.columnCount() != fieldCount())
        throw Error(QStringLiteral("Loaded %1 columns into a table of %2 fields").arg(values.columnCount()).arg(fieldCount()));
    d->notify([](MemTableObserver *o) { o->tableAboutToReset(); });
    d->replaceStore(std::move(values));
    d->notify([](MemTableObserver *o) { o->tableReset(); });
    d->notify([this](MemTableObserver *o) { o->currentRowChanged(d->current); });
}

void MemTable::collectNumbers(int field, const std::vector<int> *rows, std::vector<double> &numbers) const
{
    if (field < 0 || field >= fieldCount())
        return;
    // With nothing pending the store holds each visible value and can read the column by itself.
    if (d->mode == EditMode::Browse) {
        d->store.collectNumbers(field, rows, numbers);
        return;
    }
    // During an edit the pending row is read from the buffer: with 2, 3, 4 stored and the middle
    // one edited to 10, the numbers are 2, 10, 4. Values that don't read as numbers add nothing.
    const auto collect = [&](int row) {
        double number = 0;
        const bool read = d->isPending(row) ? ReadNumber(d->buffer.at(field), number)
                                            : d->store.readNumber(row, field, number);
        if (read)
            numbers.push_back(number);
    };
    // Without a row list the whole column is read; listed rows that don't exist are skipped.
    if (rows) {
        for (int row : *rows) {
            if (row >= 0 && row < rowCount())
                collect(row);
        }
    } else {
        for (int row = 0; row < rowCount(); ++row)
            collect(row);
    }
}

NumberTotals MemTable::totalNumbers(int field, const std::vector<int> *rows, bool extremes) const
{
    if (field >= 0 && field < fieldCount() && d->mode == EditMode::Browse)
        return d->store.totalNumbers(field, rows, extremes);
    // The row being edited reads from its buffer.
    std::vector<double> numbers;
    // For a field out of range this adds no numbers, and the totals stay as constructed.
    collectNumbers(field, rows, numbers);
    NumberTotals totals;
    for (double number : numbers) {
        if (extremes)
            totals.addWithExtremes(number);
        else
            totals.add(number);
    }
    return totals;
}

void MemTable::emptyRows()
{
    loadRows({});
}

// Takes the rows as the other table shows them, pending edit included, and starts them unchanged.
// Unlike assignment, it doesn't bring the other table's change log or open edit along.
void MemTable::copyFrom(const MemTable &other)
{
    if (this == &other)
        return;
    ColumnStore values = other.d->store;
    if (other.d->mode != EditMode::Browse)
        values.setRow(other.d->current, other.d->buffer);
    d->notify([](MemTableObserver *o) { o->tableAboutToReset(); });
    d->fields = other.d->fields;
    d->replaceStore(std::move(values));
    d->notify([](MemTableObserver *o) { o->tableReset(); });
    d->notify([this](MemTableObserver *o) { o->currentRowChanged(d->current); });
}

// ---- current row and editing

int MemTable::currentRow() const
{
    return d->current;
}

void MemTable::setCurrentRow(int row)
{
    if (row == d->current || row < 0 || row >= rowCount())
        return;
    d->requireNotPosting();
    // Must come before current moves, because post() writes the buffer to the current row. If the
    // hook throws, the row stays current and pending.
    post();
    d->current = row;
    d->notify([row](MemTableObserver *o) { o->currentRowChanged(row); });
}

QVariant MemTable::fieldValue(const QString &field) const
{
    // The name is checked first, so an unknown field throws even when there is no current row.
    const int index = d->requireField(field);
    return d->current < 0 ? QVariant() : value(d->current, index);
}

void MemTable::append()
{
    d->requireNotPosting();
    post();
    // Counted after the post, since a hook that cancels an earlier append removes a row.
    const int row = rowCount();
    d->notify([row](MemTableObserver *o) { o->rowsAboutToBeInserted(row, row); });
    // An empty row goes into the store at once to keep it in step with rows; the values stay in
    // the buffer until the post. Sequence 0 is a placeholder until then.
    d->store.appendRow({});
    d->rows.push_back(Row{{}, RowState::Inserted, 0, -1});
    d->currentBeforeAppend = d->current;
    d->current = row;
    d->mode = EditMode::Appending;
    d->buffer = nullRow(fieldCount());
    d->notify([](MemTableObserver *o) { o->rowsInserted(); });
    d->notify([row](MemTableObserver *o) { o->currentRowChanged(row); });
}

void MemTable::edit()
{
    // An open edit or append goes on with its buffer, so repeated calls lose nothing.
    if (d->mode != EditMode::Browse)
        return;
    if (d->current < 0)
        throw Error(QStringLiteral("No current row to edit"));
    d->mode = EditMode::Editing;
    d->buffer = d->store.rowValues(d->current);
}

void MemTable::setFieldValue(const QString &field, const QVariant &value)
{
    // Resolved before edit(), so that an unknown name doesn't leave an edit open.
    const int index = d->requireField(field);
    edit();
    d->buffer[index] = value;
    const int row = d->current;
    d->notify([row](MemTableObserver *o) { o->rowChanged(row); });
}

// Runs the hook, then moves the buffer into the store and logs the change. Does nothing without a
// pending row, or when called from within the hook.
void MemTable::post()
{
    if (d->mode == EditMode::Browse || d->inBeforePost)
        return;
    if (beforePost) {
        // A hook that posts (or moves the current row) must not run itself again.
        d->inBeforePost = true;
        try {
            beforePost(*this);
        } catch (...) {
            // Left set, the flag would make later posts return at once and later moves throw. The
            // edit itself stays pending, so the caller can correct the row or cancel.
            d->inBeforePost = false;
            throw;
        }
        d->inBeforePost = false;
    }
    if (d->mode == EditMode::Browse)
        return;  // the hook cancelled
    const int row = d->current;
    Row &stored = d->rows[size_t(row)];
    if (d->mode == EditMode::Appending) {
        d->store.setRow(row, d->buffer);
        if (d->logChanges) {
            // An insert takes its place in the log when posted, not when appended.
            stored.sequence = d->nextSequence++;
        } else {
            // Without logging the new row counts as loaded. After a load of three rows (ordinals 0
            // to 2) it gets 3, so a revert keeps it behind them.
            stored.state = RowState::Unchanged;
            stored.ordinal = d->nextOrdinal++;
        }
    } else {
        QVariantList before = d->store.rowValues(row);
        // An edit that changed nothing isn't logged.
        if (before != d->buffer) {
            if (d->logChanges && stored.state == RowState::Unchanged) {
                stored.oldValues = std::move(before);
                stored.state = RowState::Modified;
                stored.sequence = d->nextSequence++;
            }
            d->store.setRow(row, d->buffer);
        }
    }
    // The edit ends before observers are told, so they read the stored values and may begin
    // another edit.
    d->dropEdit();
    d->notify([row](MemTableObserver *o) { o->rowChanged(row); });
}

void MemTable::cancel()
{
    if (d->mode == EditMode::Browse)
        return;
    const int row = d->current;
    // Editing hasn't touched the store, so dropping the buffer brings the stored values back. An
    // append has a row in the store and in rows, which must go from both.
    if (d->mode == EditMode::Editing) {
        d->dropEdit();
        d->notify([row](MemTableObserver *o) { o->rowChanged(row); });
        return;
    }
    d->dropEdit();
    d->notify([row](MemTableObserver *o) { o->rowsAboutToBeRemoved(row, row); });
    d->store.removeRow(row);
    d->rows.erase(d->rows.begin() + row);
    // With current row 2 before the append, 2 is current again; in a table that was empty it is
    // -1.
    d->current = std::min(d->currentBeforeAppend, rowCount() - 1);
    d->notify([](MemTableObserver *o) { o->rowsRemoved(); });
    d->notify([this](MemTableObserver *o) { o->currentRowChanged(d->current); });
}

bool MemTable::isEditing() const
{
    return d->mode != EditMode::Browse;
}

void MemTable::deleteCurrent()
{
    if (d->current >= 0)
        deleteRow(d->current);
}

void MemTable::deleteRow(int row)
{
    d->requireRow(row);
    d->requireNotPosting();
    // The pending edit of a row about to go is cancelled rather than posted, so the hook isn't run
    // for it. A pending edit of another row is posted first.
    if (d->isPending(row)) {
        const bool appending = d->mode == EditMode::Appending;
        cancel();
        if (appending)
            return;  // the row never existed
    } else {
        post();
    }
    d->notify([row](MemTableObserver *o) { o->rowsAboutToBeRemoved(row, row); });
    Row &stored = d->rows[size_t(row)];
    // An inserted row goes without a trace, as it was not among the loaded ones. With logging off
    // no deletion is recorded, and a revert can't bring the row back.
    if (d->logChanges && stored.state != RowState::Inserted) {
        QVariantList values = d->store.rowValues(row);
        // A row loaded with 5, changed to 7 and then deleted is logged with value 7 and old value
        // 5.
        QVariantList asLoaded = stored.state == RowState::Modified ? std::move(stored.oldValues) : values;
        d->deleted.push_back({std::move(values), std::move(asLoaded), d->nextSequence++, stored.ordinal});
    }
    d->store.removeRow(row);
    d->rows.erase(d->rows.begin() + row);
    const int previous = d->current;
    // Of five rows with row 3 current, deleting row 1 makes it 2, the same row; deleting row 3
    // leaves 3, now the next row. Deleting the last row while current steps back one, to -1 when
    // none is left.
    if (d->current > row || d->current >= rowCount())
        --d->current;
    d->notify([](MemTableObserver *o) { o->rowsRemoved(); });
    // Also told when the index is unchanged but another row has moved into it.
    if (previous >= row)
        d->notify([this](MemTableObserver *o) { o->currentRowChanged(d->current); });
}

namespace {

// Truth values count as the numbers 0 and 1, so a yes/no field is found by either.
bool isNumber(const QVariant &value)
{
    return IsNumericValue(value) || value.typeId() == QMetaType::Bool;
}

// Null equals only null. Two numbers compare as doubles, so 1 matches 1.0 and true; other pairs
// compare by their text, where case counts as asked.
bool sameValue(const QVariant &stored, const QVariant &wanted, Qt::CaseSensitivity sensitivity)
{
    if (stored.isNull() || wanted.isNull())
        return stored.isNull() && wanted.isNull();
    if (isNumber(stored) && isNumber(wanted))
        return stored.toDouble() == wanted.toDouble();
    return stored.toString().compare(wanted.toString(), sensitivity) == 0;
}

} // namespace

// Returns the first match in row order, seeing the pending values of a row being edited. An
// unknown field gives -1, just like no match.
int MemTable::find(const QString &field, const QVariant &value, bool caseInsensitive) const
{
    const int index = d->fieldIndex(field);
    if (index < 0)
        return -1;
    const Qt::CaseSensitivity sensitivity = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < rowCount(); ++row) {
        if (sameValue(d->visibleValue(row, index), value, sensitivity))
            return row;
    }
    return -1;
}

// ---- change log

void MemTable::setLogChanges(bool on)
{
    // Affects later changes only; what is already logged stays and can still be reverted.
    d->logChanges = on;
}

bool MemTable::logChanges() const
{
    return d->logChanges;
}

QList<Change> MemTable::changes() const
{
    std::vector<std::pair<quint64, Change>> logged;
    for (size_t i = 0; i < d->rows.size(); ++i) {
        const Row &row = d->rows[i];
        // A row being appended isn't a change yet. A row being edited is listed only if it was
        // changed before, with its stored values, not its buffer.
        if (row.state == RowState::Unchanged || (d->mode == EditMode::Appending && int(i) == d->current))
            continue;
        if (row.state == RowState::Inserted)
            logged.push_back({row.sequence, Change{Change::Inserted, d->store.rowValues(int(i)), {}}});
        else
            logged.push_back({row.sequence, Change{Change::Modified, d->store.rowValues(int(i)), row.oldValues}});
    }
    for (const DeletedRow &row : d->deleted)
        logged.push_back({row.sequence, Change{Change::Deleted, row.values, row.oldValues}});
    // Rows come in table order with deletions behind them; sorting restores the order in which
    // they entered the log. Sequence numbers are not shared, so no ties arise.
    std::sort(logged.begin(), logged.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Change> result;
    result.reserve(qsizetype(logged.size()));
    for (auto &entry : logged)
        result.append(std::move(entry.second));
    return result;
}

// Counts by the same conditions as changes(), so the two agree, without copying any values.
int MemTable::changeCount() const
{
    int count = int(d->deleted.size());
    for (size_t i = 0; i < d->rows.size(); ++i) {
        if (d->rows[i].state != RowState::Unchanged && !(d->mode == EditMode::Appending && int(i) == d->current))
            ++count;
    }
    return count;
}

// Forgets the log and makes the present rows the state a later revert returns to. Values don't
// change, so observers aren't told, and a pending edit stays open.
void MemTable::commitChanges()
{
    d->acceptRows();
}

void MemTable::revertChanges()
{
    // Removes a pending append first, so the rows left are all posted ones. When nothing is
    // logged, this is all that happens.
    cancel();
    if (changeCount() == 0)
        return;
    d->notify([](MemTableObserver *o) { o->tableAboutToReset(); });
    std::vector<std::pair<qint64, QVariantList>> restored;
    restored.reserve(d->rows.size() + d->deleted.size());
    for (size_t i = 0; i < d->rows.size(); ++i) {
        Row &row = d->rows[i];
        if (row.state == RowState::Inserted)
            continue;
        // Values are taken out here because the store is emptied before it is refilled.
        restored.emplace_back(row.ordinal, row.state == RowState::Modified ? std::move(row.oldValues)
                                                                           : d->store.rowValues(int(i)));
    }
    for (DeletedRow &row : d->deleted)
        restored.emplace_back(row.ordinal, std::move(row.oldValues));
    // Deleted rows were added at the end and go back to their places: of A, B, C with B deleted,
    // the list is A (0), C (2), B (1) and sorts to A, B, C.
    std::stable_sort(restored.begin(), restored.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    d->store.removeAllRows();
    for (const auto &entry : restored)
        d->store.appendRow(entry.second);
    d->rows.assign(restored.size(), Row{});
    d->acceptRows();
    // Keeps the current index where it can, takes the first row if there was none, and gives -1
    // for an empty table.
    d->current = std::min(std::max(d->current, 0), rowCount() - 1);
    d->notify([](MemTableObserver *o) { o->tableReset(); });
    d->notify([this](MemTableObserver *o) { o->currentRowChanged(d->current); });
}

// ---- views

ObserverHandle MemTable::addObserver(MemTableObserver *observer)
{
    if (!observer)
        return {};
    // An observer is registered once however often it is added, so the first of its handles to be
    // reset ends the registration.
    if (!d->observers.contains(observer))
        d->observers.append(observer);
    return ObserverHandle(m_self, observer);
}

void MemTable::removeObserver(MemTableObserver *observer)
{
    d->observers.removeAll(observer);
}

ObserverHandle::ObserverHandle(std::shared_ptr<MemTable *> table, MemTableObserver *observer)
    : m_table(std::move(table))
    , m_observer(observer)
{
}

// The source is left empty, so its destructor doesn't remove the observer that this handle now
// looks after.
ObserverHandle::ObserverHandle(ObserverHandle &&other) noexcept
    : m_table(std::move(other.m_table))
    , m_observer(std::exchange(other.m_observer, nullptr))
{
}

ObserverHandle &ObserverHandle::operator=(ObserverHandle &&other) noexcept
{
    if (this != &other) {
        // Ends the registration this handle held before it takes over the other one.
        reset();
        m_table = std::move(other.m_table);
        m_observer = std::exchange(other.m_observer, nullptr);
    }
    return *this;
}

ObserverHandle::~ObserverHandle()
{
    reset();
}

void ObserverHandle::reset()
{
    // After the table's end there is nothing to unregister from, and the handle just empties
    // itself. A second reset does nothing.
    if (MemTable *observed = table())
        observed->removeObserver(m_observer);
    m_table.reset();
    m_observer = nullptr;
}

MemTable *ObserverHandle::table() const
{
    // Null in two cases: an empty handle has no cell, and a destroyed table has set its cell to
    // null.
    return m_table ? *m_table : nullptr;
}

} // namespace db
