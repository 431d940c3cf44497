/*
 * Checks the totals a DataGrid computes over a MemTable: sum, count, average, maximum and minimum,
 * for the whole table and for a group. The fixture fills the table and attaches it to the grid; a
 * test then sets columns that carry a summary kind and reads the results through footerValue or
 * outputText. The data mixes numbers, NULLs and texts, so the expected values also fix which cells
 * take part in a total.
 */
#include "platform/db/MemTable.h"
#include "platform/grid/DataGrid.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

// Gives the footer and the group footer the same kind. The empty format means the result is shown
// as a plain number, which the group check below relies on.
grid::GridColumn SummedColumn(const char *field, grid::SummaryKind kind)
{
    grid::GridColumn column;
    column.field = QLatin1String(field);
    column.caption = column.field;
    column.footerSummary = {kind, grid::SummaryPosition::Footer, QString()};
    column.groupSummary = {kind, grid::SummaryPosition::Footer, QString()};
    return column;
}

// Amounts as tables hold them: floats, integers, NULLs, texts that read as numbers and texts that
// do not; the rows fall into the groups "甲" (rows 0, 2, 4) and "乙" (rows 1, 3).
class Summaries : public ::testing::Test
{
protected:
    Summaries()
    {
        table.addField(QStringLiteral("company"), db::FieldType::Text);
        table.addField(QStringLiteral("amt"), db::FieldType::Float);
        table.addField(QStringLiteral("qty"), db::FieldType::Integer);
        table.addField(QStringLiteral("note"), db::FieldType::Text);
        table.loadRows({
            {QStringLiteral("甲"), 12.5, 3LL, QStringLiteral(" 7.5 ")},
            {QStringLiteral("乙"), QVariant(), 4LL, QStringLiteral("abc")},
            {QStringLiteral("甲"), -2.25, QVariant(), QStringLiteral("2")},
            {QStringLiteral("乙"), 100.0, 10LL, QVariant()},
            {QStringLiteral("甲"), 0.0, 1LL, QString()},
        });
        grid.setTable(&table);
    }
    // Detaches the table while both members still exist; they are destroyed after this body, grid
    // first and then table.
    ~Summaries() override { grid.setTable(nullptr); }

    db::MemTable table;
    grid::DataGrid grid;
};

TEST_F(Summaries, EveryKindOverEveryColumnInOnePass)
{
    using Kind = grid::SummaryKind;
    const QVariant none;
    const struct {
        Kind kind;
        QVariant amt, qty, note, missing;  // footer over all rows
        // Row 1 of the group has a NULL amount, so its sum, average and extremes all come from the
        // single 100.0, while its count is 2.
        QVariant groupAmt;                 // over the rows of "乙"
    } cases[] = {
        {Kind::Sum, 110.25, 18.0, 9.5, none, 100.0},
        {Kind::Count, 5, 5, 5, 5, 2},
        {Kind::Average, 110.25 / 4, 4.5, 9.5 / 2, none, 100.0},
        {Kind::Maximum, 100.0, 10.0, 7.5, none, 100.0},
        {Kind::Minimum, -2.25, 1.0, 2.0, none, 100.0},
        {Kind::None, none, none, none, none, none},
    };
    // Count takes every row, NULL or not, and even for the field "gone" that the table lacks. The
    // other kinds skip cells that hold no number: amt has four, so its average is 110.25 / 4, and
    // note has two, " 7.5 " and "2", since "abc", NULL and the empty text drop out.
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.kind));
        grid.setColumns({SummedColumn("company", Kind::None), SummedColumn("amt", c.kind),
                         SummedColumn("qty", c.kind), SummedColumn("note", c.kind),
                         SummedColumn("gone", c.kind)});
        grid.setGroupColumn(0);
        const QVariant expected[] = {c.amt, c.qty, c.note, c.missing};
        for (int column = 1; column <= 4; ++column) {
            const QVariant value = grid.footerValue(column);
            EXPECT_EQ(value.isNull(), expected[column - 1].isNull()) << "column " << column;
            if (!value.isNull()) {
                EXPECT_DOUBLE_EQ(value.toDouble(), expected[column - 1].toDouble()) << "column " << column;
            }
        }
        // The second group's footer row: group row, its two rows, then the footer.
        ASSERT_EQ(grid.groupCount(), 2);
        // The first 1 selects the second group, "乙", and the last one the column amt.
        const QString groupText = grid.outputText(grid::OutputRow{grid::OutputRow::GroupFooter, -1, 1}, 1);
        EXPECT_EQ(groupText, c.groupAmt.isNull() ? QString() : QString::number(c.groupAmt.toDouble()));
        grid.setGroupColumn(-1);
    }
}

TEST_F(Summaries, AnEmptyTableSumsToZeroAndAveragesToNothing)
{
    table.emptyRows();
    grid.setColumns({SummedColumn("amt", grid::SummaryKind::Sum), SummedColumn("amt", grid::SummaryKind::Average),
                     SummedColumn("amt", grid::SummaryKind::Count), SummedColumn("amt", grid::SummaryKind::Maximum)});
    // A sum over no rows is 0, not null; a null sum is what the missing field gave above. Average
    // and maximum have nothing to work on and stay null.
    EXPECT_EQ(grid.footerValue(0), QVariant(0.0));
    EXPECT_TRUE(grid.footerValue(1).isNull());
    EXPECT_EQ(grid.footerValue(2), QVariant(0));
    EXPECT_TRUE(grid.footerValue(3).isNull());
}

TEST_F(Summaries, AnEditedValueChangesTheFooter)
{
    grid.setColumns({SummedColumn("amt", grid::SummaryKind::Sum), SummedColumn("amt", grid::SummaryKind::Maximum)});
    // Reading the footer before the edit makes sure that a total computed earlier is not handed
    // out again afterwards.
    ASSERT_DOUBLE_EQ(grid.footerValue(0).toDouble(), 110.25);
    // Row 1 held NULL, so the sum grows by the full 1000 and the maximum moves up from 100.
    // Nothing tells the grid about the change except the table itself.
    table.setValue(1, QStringLiteral("amt"), 1000.0);
    EXPECT_DOUBLE_EQ(grid.footerValue(0).toDouble(), 1110.25);
    EXPECT_DOUBLE_EQ(grid.footerValue(1).toDouble(), 1000.0);
}

} // namespace
