/*
 * Pins down how db::MemTable behaves as an editable set of rows with a change log. A row is
 * changed through append or edit, setFieldValue and post, and beforePost can refuse it before it
 * is accepted. Accepted changes are logged against the loaded state; revertChanges goes back to
 * that state and commitChanges makes the current rows the new one. The closing tests cover
 * observers, where an ObserverHandle ties a listener to a table and either of the two may go
 * first.
 */
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"

#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>

namespace {

// A table of code/name loaded with three rows: (1,A) (2,B) (3,C).
db::MemTable loadedTable()
{
    db::MemTable table;
    table.addField(QStringLiteral("code"), db::FieldType::Integer);
    table.addField(QStringLiteral("name"));
    table.loadRows({{1, QStringLiteral("A")}, {2, QStringLiteral("B")}, {3, QStringLiteral("C")}});
    return table;
}

// The new row goes to the end and stays current after the post, so a deleteCurrent straight
// afterwards removes this same row.
void appendRow(db::MemTable &table, int code, const QString &name)
{
    table.append();
    table.setFieldValue(QStringLiteral("code"), code);
    table.setFieldValue(QStringLiteral("name"), name);
    table.post();
}

// Takes a position, not a code, so rows deleted earlier shift it. Moving to the row first posts a
// row still in edit, which can throw if beforePost refuses; afterwards the edited row is the
// current one.
void editRow(db::MemTable &table, int row, const QString &name)
{
    table.setCurrentRow(row);
    table.edit();
    table.setFieldValue(QStringLiteral("name"), name);
    table.post();
}

// One expected log entry, with values in the order code, name. For a delete, values holds the row
// as it was last and oldValues the row as loaded; an insert has no loaded state, so its oldValues
// is empty.
struct ExpectedChange {
    db::Change::Kind kind;
    QVariantList values;
    QVariantList oldValues;
};

} // namespace

TEST(MemTable, ChangeLogFoldsEditsIntoWhatTheSaverNeeds)
{
    const QString A = QStringLiteral("A"), B = QStringLiteral("B"), C = QStringLiteral("C");
    const struct {
        const char *name;
        std::function<void(db::MemTable &)> edits;
        QList<ExpectedChange> expected;
    } cases[] = {
        {"nothing", [](db::MemTable &) {}, {}},
        {"insert then delete cancels out",
         [](db::MemTable &t) { appendRow(t, 4, QStringLiteral("D")); t.deleteCurrent(); }, {}},
        {"insert then edit stays one insert with the new values",
         [](db::MemTable &t) { appendRow(t, 4, QStringLiteral("D")); editRow(t, 3, QStringLiteral("E")); },
         {{db::Change::Inserted, {4, QStringLiteral("E")}, {}}}},
        {"modify keeps the values as loaded",
         [](db::MemTable &t) { editRow(t, 1, QStringLiteral("X")); },
         {{db::Change::Modified, {2, QStringLiteral("X")}, {2, B}}}},
        {"modify twice keeps the first old values",
         [](db::MemTable &t) { editRow(t, 1, QStringLiteral("X")); editRow(t, 1, QStringLiteral("Y")); },
         {{db::Change::Modified, {2, QStringLiteral("Y")}, {2, B}}}},
        {"delete of a loaded row keeps its values",
         [](db::MemTable &t) { t.deleteRow(0); },
         {{db::Change::Deleted, {1, A}, {1, A}}}},
        {"delete of a modified row keeps the values as loaded",
         [](db::MemTable &t) { editRow(t, 2, QStringLiteral("Z")); t.deleteRow(2); },
         {{db::Change::Deleted, {3, QStringLiteral("Z")}, {3, C}}}},
        {"setValue is logged like an edit",
         [](db::MemTable &t) { t.setValue(0, QStringLiteral("name"), QStringLiteral("Q")); },
         {{db::Change::Modified, {1, QStringLiteral("Q")}, {1, A}}}},
        {"posting unchanged values logs nothing",
         [](db::MemTable &t) { editRow(t, 0, QStringLiteral("A")); }, {}},
        {"changes come in the order they happened",
         [](db::MemTable &t) {
             // Deleting (3,C) leaves two rows, so (5,F) lands at row 2 and row 0 is still (1,A).
             // The log must list delete, insert, modify, although by row the modified one would
             // come first.
             t.deleteRow(2);
             appendRow(t, 5, QStringLiteral("F"));
             editRow(t, 0, QStringLiteral("G"));
         },
         {{db::Change::Deleted, {3, C}, {3, C}},
          {db::Change::Inserted, {5, QStringLiteral("F")}, {}},
          {db::Change::Modified, {1, QStringLiteral("G")}, {1, A}}}},
        {"an unposted append is not a change",
         [](db::MemTable &t) { t.append(); t.setFieldValue(QStringLiteral("code"), 9); }, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case keeps one case's log out of the next and makes row 3 the first
        // appended row.
        db::MemTable table = loadedTable();
        c.edits(table);
        const QList<db::Change> changes = table.changes();
        EXPECT_EQ(table.changeCount(), changes.size());
        // Must stop the test on a difference, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(changes.size(), c.expected.size());
        for (int i = 0; i < changes.size(); ++i) {
            EXPECT_EQ(changes[i].kind, c.expected[i].kind) << i;
            EXPECT_EQ(changes[i].values, c.expected[i].values) << i;
            EXPECT_EQ(changes[i].oldValues, c.expected[i].oldValues) << i;
        }
    }
}

TEST(MemTable, RevertRestoresTheLoadedRowsInTheirOrder)
{
    db::MemTable table = loadedTable();
    // The edit gives A, X, C; deleting row 0 leaves X, C; the append makes X, C, D; deleting row 1
    // takes C. From the remaining X and D the revert has to rebuild A, B, C, each in its old
    // place.
    editRow(table, 1, QStringLiteral("X"));
    table.deleteRow(0);
    appendRow(table, 4, QStringLiteral("D"));
    table.deleteRow(1);  // (3,C)
    table.revertChanges();

    ASSERT_EQ(table.rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        // The loaded codes are 1, 2, 3, so row + 1 checks both that a row is back and that it is
        // in its place.
        EXPECT_EQ(table.value(row, QStringLiteral("code")).toInt(), row + 1);
        EXPECT_EQ(table.rowState(row), db::RowState::Unchanged);
    }
    EXPECT_EQ(table.value(1, QStringLiteral("name")).toString(), QStringLiteral("B"));
    EXPECT_EQ(table.changeCount(), 0);
}

TEST(MemTable, CommitMakesTheCurrentRowsTheLoadedState)
{
    db::MemTable table = loadedTable();
    editRow(table, 1, QStringLiteral("X"));
    appendRow(table, 4, QStringLiteral("D"));
    table.deleteRow(0);
    table.commitChanges();
    EXPECT_EQ(table.changeCount(), 0);

    // The delete moved (2,X) up to row 0. Its old values must now hold X, the committed name, and
    // not B, which was loaded before the commit.
    editRow(table, 0, QStringLiteral("Y"));
    ASSERT_EQ(table.changeCount(), 1);
    EXPECT_EQ(table.changes()[0].oldValues, (QVariantList{2, QStringLiteral("X")}));
    table.revertChanges();
    EXPECT_EQ(table.rowCount(), 3);
    // D was an insert before the commit. It survives the revert because the commit made it part of
    // the loaded state.
    EXPECT_EQ(table.value(2, QStringLiteral("name")).toString(), QStringLiteral("D"));
}

TEST(MemTable, BeforePostRefusalKeepsTheRowInEdit)
{
    db::MemTable table = loadedTable();
    // The hook reads the values still being edited through fieldValue, and throwing is its way to
    // refuse the post.
    table.beforePost = [](db::MemTable &t) {
        if (t.fieldValue(QStringLiteral("name")).toString().isEmpty())
            throw std::runtime_error("name required");
    };
    table.append();
    table.setFieldValue(QStringLiteral("code"), 4);
    // The name was not set, so it reads as empty and the post fails. The appended row stays in
    // edit at row 3 and is not logged yet.
    EXPECT_THROW(table.post(), std::runtime_error);
    EXPECT_TRUE(table.isEditing());
    EXPECT_EQ(table.changeCount(), 0);
    EXPECT_THROW(table.setCurrentRow(0), std::runtime_error) << "leaving the row posts it";
    EXPECT_EQ(table.currentRow(), 3);

    // The refused row kept its code 4, so supplying the missing name is enough for the next post
    // to go through.
    table.setFieldValue(QStringLiteral("name"), QStringLiteral("D"));
    table.post();
    EXPECT_FALSE(table.isEditing());
    EXPECT_EQ(table.changeCount(), 1);

    table.edit();
    table.setFieldValue(QStringLiteral("name"), QString());
    EXPECT_THROW(table.post(), std::runtime_error);
    // Goes back to the last posted name, D, and not to the state before the append, because that
    // append has already been posted.
    table.cancel();
    EXPECT_EQ(table.value(3, QStringLiteral("name")).toString(), QStringLiteral("D"));
}

TEST(MemTable, BeforePostMayFillFieldsButNotLeaveTheRow)
{
    db::MemTable table = loadedTable();
    table.beforePost = [](db::MemTable &t) {
        if (t.fieldValue(QStringLiteral("name")).isNull())
            t.setFieldValue(QStringLiteral("name"), QStringLiteral("default"));
        // A post made inside the hook must not start the hook again, or the two would call each
        // other without end. The outer post still finishes the row.
        t.post();
    };
    table.append();
    table.setFieldValue(QStringLiteral("code"), 4);
    table.post();
    EXPECT_FALSE(table.isEditing());
    EXPECT_EQ(table.value(3, QStringLiteral("name")).toString(), QStringLiteral("default"));

    // If the hook could move to row 0, the running post would go on with a different row from the
    // one it checked. The move must fail with db::Error, leaving row 1 in edit and row 0 as it
    // was.
    table.beforePost = [](db::MemTable &t) { t.setCurrentRow(0); };
    table.setCurrentRow(1);
    table.setFieldValue(QStringLiteral("name"), QStringLiteral("X"));
    EXPECT_THROW(table.post(), db::Error);
    EXPECT_TRUE(table.isEditing());
    EXPECT_EQ(table.currentRow(), 1);
    EXPECT_EQ(table.value(0, QStringLiteral("name")).toString(), QStringLiteral("A"));
}

TEST(MemTable, CancelDropsAPendingAppendOrEdit)
{
    db::MemTable table = loadedTable();
    table.setCurrentRow(1);
    // A pending append already counts as a row. Cancelling it also puts the current row back to 1,
    // where it was before the append, instead of on the new last row.
    table.append();
    EXPECT_EQ(table.rowCount(), 4);
    table.cancel();
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.currentRow(), 1);

    // No edit call is needed first: setting a field starts the edit itself, which is why the
    // cancel below can bring B back.
    table.setFieldValue(QStringLiteral("name"), QStringLiteral("X"));
    EXPECT_EQ(table.fieldValue(QStringLiteral("name")).toString(), QStringLiteral("X"));
    table.cancel();
    EXPECT_EQ(table.fieldValue(QStringLiteral("name")).toString(), QStringLiteral("B"));
    EXPECT_EQ(table.changeCount(), 0);
}

TEST(MemTable, FindMatchesByValue)
{
    db::MemTable table = loadedTable();
    // Field names match in either case, while caseInsensitive concerns the value: b finds B in row
    // 1 with it and gives -1 without it. The text 2 matches the integer 2. An unknown field gives
    // -1 here, whereas value and setFieldValue throw for one.
    const struct {
        const char *field;
        QVariant value;
        bool caseInsensitive;
        int expected;
    } cases[] = {
        {"name", QStringLiteral("b"), true, 1},
        {"NAME", QStringLiteral("c"), true, 2},
        {"name", QStringLiteral("b"), false, -1},
        {"name", QStringLiteral("B"), false, 1},
        {"code", 3, false, 2},
        {"code", QStringLiteral("2"), false, 1},
        {"code", 7, false, -1},
        {"missing", 1, false, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(table.find(QString::fromUtf8(c.field), c.value, c.caseInsensitive), c.expected);
    }
}

TEST(MemTable, CurrentRowFollowsDeletes)
{
    db::MemTable table = loadedTable();
    table.setCurrentRow(2);
    // The last row has no successor to move to, so the current row steps back from 2 to 1.
    table.deleteCurrent();
    EXPECT_EQ(table.currentRow(), 1);
    table.setCurrentRow(0);
    // A row behind the current one goes, so the current row keeps its number.
    table.deleteRow(1);
    EXPECT_EQ(table.currentRow(), 0);
    // This removes the only row left. With no current row, reading a field gives an invalid
    // QVariant instead of an error.
    table.deleteCurrent();
    EXPECT_EQ(table.currentRow(), -1);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(table.fieldValue(QStringLiteral("code")), QVariant());
}

TEST(MemTable, CopiesAreDeepAndCopyStructureEmpties)
{
    db::MemTable table = loadedTable();
    // One change is logged before the copy is made, so the log has to be copied as well: the copy
    // ends with 1 + 1 = 2 changes while the source keeps 1.
    editRow(table, 0, QStringLiteral("X"));
    db::MemTable copy(table);
    copy.setValue(1, QStringLiteral("name"), QStringLiteral("Y"));
    EXPECT_EQ(table.value(1, QStringLiteral("name")).toString(), QStringLiteral("B"));
    EXPECT_EQ(copy.changeCount(), 2);
    EXPECT_EQ(table.changeCount(), 1);

    db::MemTable assigned;
    assigned = copy;
    EXPECT_EQ(assigned.rowCount(), 3);
    EXPECT_EQ(assigned.changeCount(), 2);

    db::MemTable loaded;
    // Unlike the assignment above, copyFrom treats the copied rows as loaded: Y arrives, but the
    // log starts empty.
    loaded.copyFrom(copy);
    EXPECT_EQ(loaded.fieldCount(), 2);
    EXPECT_EQ(loaded.value(1, QStringLiteral("name")).toString(), QStringLiteral("Y"));
    EXPECT_EQ(loaded.changeCount(), 0);

    db::MemTable empty;
    empty.copyStructure(table);
    EXPECT_EQ(empty.fieldCount(), 2);
    EXPECT_EQ(empty.fieldType(0), db::FieldType::Integer);
    EXPECT_EQ(empty.rowCount(), 0);
}

TEST(MemTable, UnknownFieldsAreErrors)
{
    db::MemTable table = loadedTable();
    EXPECT_THROW(table.value(0, QStringLiteral("nope")), db::Error);
    EXPECT_THROW(table.setFieldValue(QStringLiteral("nope"), 1), db::Error);
    // Clashes with the existing name, because field names are compared without regard to case.
    EXPECT_THROW(table.addField(QStringLiteral("NAME")), db::Error);
    // An index past the two fields gives an invalid QVariant, while an unknown name throws.
    EXPECT_EQ(table.value(0, 5), QVariant());
}

TEST(MemTable, UnloggedChangesLeaveNoLog)
{
    db::MemTable table = loadedTable();
    table.setLogChanges(false);
    appendRow(table, 4, QStringLiteral("D"));
    editRow(table, 0, QStringLiteral("X"));
    table.deleteRow(1);
    EXPECT_EQ(table.changeCount(), 0);
    // The rows are now X, C, D. D was appended, but without logging it counts as Unchanged and not
    // as inserted.
    EXPECT_EQ(table.rowState(2), db::RowState::Unchanged);
}

TEST(MemTable, LoadsALargeTable)
{
    constexpr int Rows = 100000;
    constexpr int Fields = 20;
    db::MemTable table;
    for (int field = 0; field < Fields; ++field)
        table.addField(QStringLiteral("f%1").arg(field), db::FieldType::Integer);
    QList<QVariantList> rows;
    rows.reserve(Rows);
    for (int row = 0; row < Rows; ++row) {
        QVariantList values;
        values.reserve(Fields);
        // Each cell holds row * 20 + field, so no value occurs twice. The largest is 1999999,
        // which fits an int.
        for (int field = 0; field < Fields; ++field)
            values.append(row * Fields + field);
        rows.append(std::move(values));
    }
    table.loadRows(std::move(rows));
    ASSERT_EQ(table.rowCount(), Rows);
    EXPECT_EQ(table.value(Rows - 1, Fields - 1).toInt(), Rows * Fields - 1);
    // Looks for 99999 * 20 = 1999980, which stands only in the last row, the farthest one for a
    // search from the front.
    EXPECT_EQ(table.find(QStringLiteral("f0"), (Rows - 1) * Fields), Rows - 1);
}

namespace {

// Counts what a table tells its observer.
class CountingObserver : public db::MemTableObserver
{
public:
    // The tests compare this count with zero or an earlier reading, so they do not depend on how
    // often a single edit is reported.
    void rowChanged(int) override { ++changes; }
    void tableDestroyed() override { ++destroyed; }
    int changes = 0;
    int destroyed = 0;
};

} // namespace

TEST(MemTableObserverHandle, DetachesWhenItGoesAndGoesInertWhenTheTableGoesFirst)
{
    // Declared before the tables and handles so that it is destroyed after them, since a table
    // still calls an attached observer when it is destroyed.
    CountingObserver observer;
    {
        db::MemTable table = loadedTable();
        {
            db::ObserverHandle handle = table.addObserver(&observer);
            EXPECT_EQ(handle.table(), &table);
            editRow(table, 0, QStringLiteral("X"));
            EXPECT_GT(observer.changes, 0);
        }
        const int heard = observer.changes;
        editRow(table, 1, QStringLiteral("Y"));
        EXPECT_EQ(observer.changes, heard) << "a dropped handle hears nothing more";
    }
    // The handle had detached before the table went, so there was nobody left to tell.
    EXPECT_EQ(observer.destroyed, 0);

    db::ObserverHandle outlives;
    {
        db::MemTable table = loadedTable();
        outlives = table.addObserver(&observer);
        // The copy is destroyed in this block too. Had it taken the observer along, destroyed
        // would reach 2 instead of 1.
        db::MemTable copy = table;
        EXPECT_EQ(outlives.table(), &table) << "a copy of the table does not take its observers";
    }
    EXPECT_EQ(observer.destroyed, 1);
    EXPECT_EQ(outlives.table(), nullptr);
    outlives.reset();  // nothing left to detach from
}

TEST(MemTableObserverHandle, MovesWithoutDetachingTwice)
{
    CountingObserver observer;
    db::MemTable table = loadedTable();
    db::ObserverHandle first = table.addObserver(&observer);
    db::ObserverHandle second = std::move(first);
    EXPECT_EQ(first.table(), nullptr);
    EXPECT_EQ(second.table(), &table);
    // The handle became empty when it was moved from, so this must do nothing; the attachment now
    // belongs to second.
    first.reset();
    editRow(table, 0, QStringLiteral("X"));
    const int heard = observer.changes;
    EXPECT_GT(heard, 0) << "resetting the moved-from handle leaves the observer attached";

    db::MemTable other = loadedTable();
    // The observer is attached to other first, then the assignment ends the attachment to table
    // that second held until now.
    second = other.addObserver(&observer);
    editRow(table, 1, QStringLiteral("Y"));
    EXPECT_EQ(observer.changes, heard) << "taking a new table detaches from the old one";
    editRow(other, 1, QStringLiteral("Y"));
    EXPECT_GT(observer.changes, heard);
}
