/*
 * Tests loading and saving of grid layouts without a dialog. LoadGridConfig returns the rows of
 * the logged-in operator, or the defaults if there are none, and names in kindText which of them
 * it found; SaveGridConfig stores a full set of rows for the operator it is given and returns an
 * empty text on success. The tests save, load again and compare, sometimes after switching the
 * login. The final test feeds a loaded layout into BuildGridColumns.
 */
#include "GridCfgFixture.h"

#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "core/grid/GridConfig.h"
#include "core/grid/GridKit.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"

#include <QFile>

namespace {

// The fields in row order, so that a single comparison checks both which columns are there and how
// they are sorted.
QStringList FieldOrder(const db::MemTable &rows)
{
    QStringList fields;
    for (int row = 0; row < rows.rowCount(); ++row)
        fields << rows.value(row, QStringLiteral("s_truecolname")).toString();
    return fields;
}

int RowOf(const db::MemTable &rows, const QString &field)
{
    return rows.find(QStringLiteral("s_truecolname"), field);
}

} // namespace

using GridConfig = GridCfgFixture;

TEST_F(GridConfig, WithoutOwnRowsTheDefaultsApplyInBothModes)
{
    // Mode 1 is what a grid displays: shown columns in the order of their numbers, so remark is
    // left out.
    const GridLayout shown = LoadGridConfig(TestGrid, 1);
    EXPECT_EQ(shown.kindText, QStringLiteral("默认配置"));
    EXPECT_EQ(FieldOrder(shown.rows), QStringList({"billcode", "billdate", "totalamt"}));

    // The dialog's mode lists hidden rows too, hidden ones first.
    const GridLayout all = LoadGridConfig(TestGrid, 0);
    EXPECT_EQ(all.kindText, QStringLiteral("默认配置"));
    EXPECT_EQ(FieldOrder(all.rows), QStringList({"remark", "billcode", "billdate", "totalamt"}));

    EXPECT_EQ(FieldOrder(LoadDefaultGridConfig(TestGrid, 1)), FieldOrder(shown.rows));
    // An unknown grid name gives an empty table, not an error.
    EXPECT_EQ(LoadDefaultGridConfig(QStringLiteral("没有这个表格"), 0).rowCount(), 0);
}

TEST_F(GridConfig, ASavedLayoutIsTheOperatorsOwnAndKeepsEveryValue)
{
    db::MemTable rows = LoadGridConfig(TestGrid, 0).rows;
    const int billcode = RowOf(rows, QStringLiteral("billcode"));
    rows.setValue(billcode, QStringLiteral("m_colcaption"), QStringLiteral("O'Brien的\"单号\""));
    rows.setValue(billcode, QStringLiteral("m_colwidth"), 150);
    // remark becomes visible and keeps its order number 3, so it appears between billdate (2) and
    // totalamt (4) below.
    rows.setValue(RowOf(rows, QStringLiteral("remark")), QStringLiteral("m_showflag"), true);

    ASSERT_EQ(SaveGridConfig(rows, TestGrid, FirstStaffId), QString());
    EXPECT_EQ(ownRowCount(FirstStaffId, TestGrid), 4);

    const GridLayout own = LoadGridConfig(TestGrid, 1);
    EXPECT_EQ(own.kindText, QStringLiteral("自定义配置"));
    EXPECT_EQ(FieldOrder(own.rows), QStringList({"billcode", "billdate", "remark", "totalamt"}));
    const int saved = RowOf(own.rows, QStringLiteral("billcode"));
    EXPECT_EQ(own.rows.value(saved, QStringLiteral("m_colcaption")).toString(), QStringLiteral("O'Brien的\"单号\""));
    EXPECT_EQ(own.rows.value(saved, QStringLiteral("m_colwidth")).toInt(), 150);
    // Default rows are read from another file and belong to nobody; the stored rows carry the
    // operator's id.
    EXPECT_EQ(own.rows.value(saved, QStringLiteral("staffid")).toInt(), FirstStaffId);
    // The defaults travel along unchanged, a display-format code included.
    EXPECT_EQ(own.rows.value(saved, QStringLiteral("d_colcaption")).toString(), QStringLiteral("单号"));
    EXPECT_EQ(own.rows.value(saved, QStringLiteral("d_coldisplayformat")).toString(), QStringLiteral("#.####"));
    EXPECT_EQ(own.rows.value(RowOf(own.rows, QStringLiteral("billdate")), QStringLiteral("d_colproperties")).toInt(), 6);
}

TEST_F(GridConfig, TwoOperatorsKeepTheirOwnLayouts)
{
    const struct {
        int staffId;
        QString caption;
    } operators[] = {{FirstStaffId, QStringLiteral("甲的单号")}, {SecondStaffId, QStringLiteral("乙的单号")}};
    for (const auto &op : operators) {
        // Starting from the defaults, both rounds differ in nothing but the caption, which later
        // tells the two layouts apart.
        db::MemTable rows = LoadDefaultGridConfig(TestGrid, 0);
        rows.setValue(RowOf(rows, QStringLiteral("billcode")), QStringLiteral("m_colcaption"), op.caption);
        // The operator is passed in, so the second layout is stored although the first operator is
        // still logged in.
        ASSERT_EQ(SaveGridConfig(rows, TestGrid, op.staffId), QString());
    }
    // Saving again replaces the set instead of adding to it.
    ASSERT_EQ(SaveGridConfig(LoadGridConfig(TestGrid, 0).rows, TestGrid, FirstStaffId), QString());
    for (const auto &op : operators) {
        loginAs(op.staffId);
        const GridLayout layout = LoadGridConfig(TestGrid, 1);
        EXPECT_EQ(layout.rows.value(RowOf(layout.rows, QStringLiteral("billcode")), QStringLiteral("m_colcaption")).toString(),
                  op.caption);
        EXPECT_EQ(ownRowCount(op.staffId, TestGrid), 4);
    }
}

TEST_F(GridConfig, AFailedSaveKeepsThePreviousLayout)
{
    db::MemTable rows = LoadDefaultGridConfig(TestGrid, 0);
    rows.setValue(RowOf(rows, QStringLiteral("billcode")), QStringLiteral("m_colcaption"), QStringLiteral("旧标题"));
    ASSERT_EQ(SaveGridConfig(rows, TestGrid, FirstStaffId), QString());

    for (const char *emptied : {"m_colwidth", "m_colno"}) {
        db::MemTable broken = rows;
        // billcode is given a new caption and precedes totalamt in the table, where the value is
        // missing. If a failed save left part of its work behind, it could show as the new caption
        // or as a count other than 4.
        broken.setValue(RowOf(broken, QStringLiteral("billcode")), QStringLiteral("m_colcaption"), QStringLiteral("新标题"));
        broken.setValue(RowOf(broken, QStringLiteral("totalamt")), QLatin1String(emptied), QVariant());
        // The missing width or order number is refused by the save itself, here without the checks
        // of the dialog.
        EXPECT_EQ(SaveGridConfig(broken, TestGrid, FirstStaffId), QStringLiteral("保存失败！")) << emptied;
        EXPECT_EQ(ownRowCount(FirstStaffId, TestGrid), 4);
        EXPECT_EQ(ownValue(FirstStaffId, TestGrid, QStringLiteral("billcode"), QStringLiteral("m_colcaption")).toString(),
                  QStringLiteral("旧标题"));
    }
}

TEST_F(GridConfig, AGridNameWithAQuoteRoundTrips)
{
    const QString name = QStringLiteral("O'表格");
    addDefaultRow(name, QStringLiteral("name"), QStringLiteral("名称"), 100, 1, true);
    EXPECT_EQ(LoadGridConfig(name, 1).rows.rowCount(), 1);
    ASSERT_EQ(SaveGridConfig(LoadGridConfig(name, 0).rows, name, FirstStaffId), QString());
    const GridLayout own = LoadGridConfig(name, 1);
    // This shows that the stored rows were found under the quoted name. A failed lookup would fall
    // back to the defaults, which also hold one row with that name.
    EXPECT_EQ(own.kindText, QStringLiteral("自定义配置"));
    EXPECT_EQ(own.rows.value(0, QStringLiteral("gridname")).toString(), name);
}

TEST_F(GridConfig, AnUnreadableGridFileGivesNoColumnsAndNoFailure)
{
    const QString broken = folder.path() + QStringLiteral("/broken.db");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are no database, so the file exists but can't be read as one.
    file.write(QByteArray(4096, 'x'));
    file.close();
    // Defining the name again points the program's own loading functions at the broken file.
    db::DefineConnection(GridCfgConnDefName, {broken, DatabasePassword(), true});

    EXPECT_EQ(LoadDefaultGridConfig(TestGrid, 1).rowCount(), 0);
    const GridLayout layout = LoadGridConfig(TestGrid, 1);
    // The operator has no rows either, so the layout falls back to the defaults and these turn out
    // empty.
    EXPECT_EQ(layout.kindText, QStringLiteral("默认配置"));
    EXPECT_EQ(layout.rows.rowCount(), 0);
}

TEST_F(GridConfig, ALoadedLayoutBuildsTheGridsColumns)
{
    db::MemTable rows = LoadDefaultGridConfig(TestGrid, 0);
    // The order number 9 moves billdate from second place to last. The numbers need not be
    // consecutive, as just their order counts.
    rows.setValue(RowOf(rows, QStringLiteral("billdate")), QStringLiteral("m_colno"), 9);
    rows.setValue(RowOf(rows, QStringLiteral("billdate")), QStringLiteral("m_colcaption"), QStringLiteral("开单日期"));
    ASSERT_EQ(SaveGridConfig(rows, TestGrid, FirstStaffId), QString());

    grid::DataGrid view;
    db::MemTable data;
    view.setTable(&data);
    GridLayout layout = LoadGridConfig(TestGrid, 1);
    BuildGridColumns(&view, layout.rows, &data);
    // Of the four saved rows, remark is still hidden and gets no column.
    ASSERT_EQ(view.columnCount(), 3);
    EXPECT_EQ(view.column(0).field, QStringLiteral("billcode"));
    EXPECT_EQ(view.column(1).field, QStringLiteral("totalamt"));
    EXPECT_EQ(view.column(2).caption, QStringLiteral("开单日期"));
    // The editor comes from the kind 6 that the fixture stored for billdate.
    EXPECT_EQ(view.column(2).editor, grid::EditorKind::Date);
    // data is declared after view and therefore destroyed first, so the grid must let go of it
    // here.
    view.setTable(nullptr);
}
