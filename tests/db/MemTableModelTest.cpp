/*
 * Checks that db::MemTableModel shows a MemTable through Qt's model interface and writes edits
 * back to it. Table changes reach the model and come out as row and data signals; setData goes the
 * other way, through an edit and a post that runs beforePost. Each test attaches a
 * QAbstractItemModelTester in Fatal mode, so a signal or index that breaks the model rules ends
 * the run. The table is not owned by the model and may be destroyed or replaced under it.
 */
#include "platform/db/MemTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// Expects a table without these two fields, since adding a field name twice is an error.
void fill(db::MemTable &table)
{
    table.addField(QStringLiteral("code"), db::FieldType::Integer);
    table.addField(QStringLiteral("name"));
    table.loadRows({{1, QStringLiteral("A")}, {2, QStringLiteral("B")}});
}

} // namespace

TEST(MemTableModel, FollowsTheTable)
{
    db::MemTable table;
    db::MemTableModel model(&table);
    // Attached while the table is still empty, so the added fields and loaded rows also pass under
    // its checks.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    fill(table);

    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("B"));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The pending row appears at index 2 straight away and post only confirms it, so append and
    // post together give one rowsInserted.
    table.append();
    table.setFieldValue(QStringLiteral("name"), QStringLiteral("C"));
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("C")) << "the pending row shows its values";
    table.post();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_GE(changed.count(), 1);

    table.deleteRow(0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("B"));

    // Before this the rows are B and C, afterwards A and B. The count is 2 both times, so only the
    // name in row 0 shows that the revert worked.
    table.revertChanges();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("A"));

    table.append();
    table.cancel();
    EXPECT_EQ(model.rowCount(), 2);

    bool hookRan = false;
    table.beforePost = [&hookRan](db::MemTable &) { hookRan = true; };
    db::MemTable filledElsewhere;
    fill(filledElsewhere);
    filledElsewhere.loadRows({{7, QStringLiteral("G")}, {8, QStringLiteral("H")}, {9, QStringLiteral("I")}});
    // The model keeps pointing at the same table object, whose contents change as a whole from two
    // rows to three.
    table = filledElsewhere;
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("I"));
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("J")));
    EXPECT_TRUE(hookRan) << "assignment keeps the target's hook";

    table.emptyRows();
    EXPECT_EQ(model.rowCount(), 0);
    table.clear();
    EXPECT_EQ(model.columnCount(), 0);
}

TEST(MemTableModel, SetDataEditsAndPostsOrReportsRefusal)
{
    db::MemTable table;
    fill(table);
    db::MemTableModel model(&table);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    table.beforePost = [](db::MemTable &t) {
        if (t.fieldValue(QStringLiteral("name")).toString() == QStringLiteral("bad"))
            throw std::runtime_error("refused");
    };

    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("Z")));
    EXPECT_EQ(table.value(1, QStringLiteral("name")).toString(), QStringLiteral("Z"));
    EXPECT_FALSE(table.isEditing());
    EXPECT_EQ(table.rowState(1), db::RowState::Modified);

    // The exception thrown by beforePost has to end inside setData and come out as false. The edit
    // is cancelled too, so row 0 shows A again and the only logged change is the one in row 1.
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("bad")));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("A"));
    EXPECT_FALSE(table.isEditing());
    EXPECT_EQ(table.changeCount(), 1);
}

TEST(MemTableModel, SurvivesTheTable)
{
    auto table = std::make_unique<db::MemTable>();
    fill(*table);
    db::MemTableModel model(table.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Destroys the table while the model is still attached. The model must drop its pointer, or
    // the calls below would read freed memory.
    table.reset();
    EXPECT_EQ(model.table(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.setData(model.index(0, 0), 1));

    db::MemTable other;
    fill(other);
    model.setTable(&other);
    EXPECT_EQ(model.rowCount(), 2);
}
