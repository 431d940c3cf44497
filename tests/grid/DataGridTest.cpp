/*
 * Drives a DataGrid over a MemTable with configured columns, simulated keys and clicks, and signal
 * spies, and compares what the grid reports with what the table holds. GridFixture joins the two:
 * SetUp publishes settings and attaches the table, then build turns CfgRow records into a
 * configuration table, has BuildGridColumns make the columns from it and loads three bills. Tests
 * therefore call build before they show the grid or look up a column. Row numbers are of two
 * kinds, table rows and view rows, and they differ once the grid is sorted or grouped. The
 * lifetime and focus tests near the end create further grids and tables of their own.
 */
#include "core/session/Globals.h"
#include "core/grid/GridKit.h"
#include "platform/db/MemTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridIndicator.h"
#include "platform/grid/GridViewModel.h"
#include "tests/support/WaitTimes.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One configured column in short form; fillConfig spreads it over the 14 fields of a configuration
// row. The texts are UTF-8 literals.
struct CfgRow {
    const char *field;
    const char *caption;
    int width;
    int kind;
    const char *code;
    int footer;      // -1: none, else the stored summary kind
    int groupKind;   // -1: none, else the stored summary kind
    int groupPosition;
};

// Rebuilds cfg from nothing, so the result does not depend on what an earlier build left in it.
void fillConfig(db::MemTable &cfg, const QList<CfgRow> &rows)
{
    cfg.clear();
    for (const char *name : {"gridname", "s_truecolname", "m_colcaption", "m_colwidth", "d_colproperties",
                             "d_readonly", "d_decimalplaces", "d_coldisplayformat", "d_footer",
                             "d_totalfooterkind", "d_totalfooterposition", "d_groupfooter", "d_groupfooterkind",
                             "d_groupfooterposition"})
        cfg.addField(QLatin1String(name));
    QList<QVariantList> values;
    // The values must stand in the order the fields were added above. A summary becomes a flag and
    // a kind: footer 5 is stored as 1 and 5, footer -1 as 0 and 0.
    for (const CfgRow &r : rows)
        values << QVariantList{QStringLiteral("单据查询主项"), QString::fromUtf8(r.field), QString::fromUtf8(r.caption),
                               r.width, r.kind, 0, 2, QString::fromUtf8(r.code), r.footer >= 0 ? 1 : 0,
                               qMax(r.footer, 0), 0, r.groupKind >= 0 ? 1 : 0, qMax(r.groupKind, 0), r.groupPosition};
    cfg.loadRows(values);
}

// The order here is the column order the tests rely on, for example index 2 for company and 3 for
// amt. The last number places the group summary: the grouping test finds amt, with 0, in the group
// footer and qty, with 1, in the group row.
const QList<CfgRow> BillColumns = {
    {"billcode", "单据编号", 120, 0, "", -1, -1, 0},
    {"billdate", "日期", 90, 6, "", -1, -1, 0},
    {"company", "收款单位", 150, 0, "", -1, -1, 0},
    {"amt", "金额", 100, 4, "#.####", 5, 5, 0},
    {"billstate", "状态", 60, 3, "", -1, -1, 0},
    {"qty", "数量", 70, 4, "0.00", 2, 5, 1},
};

// What the window's load puts into its table after the columns were built.
void loadBills(db::MemTable &bills)
{
    // No configured column shows saleid; tests use it to identify bills independently of their row
    // numbers.
    bills.addField(QStringLiteral("saleid"), db::FieldType::Integer);
    bills.addField(QStringLiteral("billcode"));
    bills.addField(QStringLiteral("billdate"), db::FieldType::Date);
    bills.addField(QStringLiteral("company"));
    bills.addField(QStringLiteral("amt"), db::FieldType::Float);
    bills.addField(QStringLiteral("billstate"), db::FieldType::Integer);
    bills.addField(QStringLiteral("qty"), db::FieldType::Float);
    // Each list follows the field order above. The first company owns rows 0 and 2 with another
    // bill between them, so grouping has to bring separated rows together.
    bills.loadRows({
        {1, QStringLiteral("FK001"), QDate(2024, 5, 1), QStringLiteral("甲公司"), 1234.5, 0, 2.0},
        {2, QStringLiteral("FK002"), QDate(2024, 5, 2), QStringLiteral("乙公司"), 100.0, 2, 1.5},
        {3, QStringLiteral("FK003"), QDate(2024, 5, 3), QStringLiteral("甲公司"), 0.25, 0, 3.0},
    });
}

class GridFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitFixedGlobals();
        // Settings are shared beyond this fixture, so the current ones are kept and TearDown
        // publishes them again, also after a failed test.
        m_previous = CurrentSettings();
        SystemSettings s;
        s.AmountDecimals = 2;
        s.AmountThousandsFlag = 1;
        PublishSettings(s);
        grid.resize(760, 300);
        InitGridView(&grid);
        grid.setTable(&bills);
        // Attached before build runs, so column changes and loading are watched as well. In Fatal
        // mode a broken model rule ends the test program instead of recording a failure.
        m_tester = std::make_unique<QAbstractItemModelTester>(grid.viewModel(),
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override { PublishSettings(m_previous); }

    // The configuration has to be filled on each call because BuildGridColumns empties it. Rows
    // are loaded after the columns exist. A test may call build again with other options to
    // reconfigure the same grid.
    void build(const GridBuildOptions &options = {})
    {
        fillConfig(cfg, BillColumns);
        BuildGridColumns(&grid, cfg, &bills, options);
        loadBills(bills);
    }
    // The grid must be on screen before clicks and keys are sent to it. ASSERT returns from this
    // helper only, not from the calling test.
    void show()
    {
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid, kSettleMs));
    }
    int column(const char *field) const { return grid.columnOfField(QLatin1String(field)); }

    // Members are destroyed in reverse order: the tester goes before the grid whose model it
    // watches, and the grid before the two tables.
    db::MemTable cfg;
    db::MemTable bills;
    grid::DataGrid grid;
    SystemSettings m_previous;
    // Checks every signal and answer of the view model for the whole test.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace

TEST_F(GridFixture, ColumnsFromConfigurationRowsShowCaptionsWidthsFormatsAndFooters)
{
    build();
    // Zero fields, not merely zero rows, are left after the build.
    EXPECT_EQ(cfg.fieldCount(), 0);  // the configuration is consumed
    ASSERT_EQ(grid.columnCount(), BillColumns.size());
    QTableView *view = grid.view();
    for (int c = 0; c < BillColumns.size(); ++c) {
        EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(BillColumns[c].caption));
        EXPECT_EQ(grid.columnWidth(c), BillColumns[c].width) << c;
    }
    EXPECT_EQ(grid.visibleColumns(), (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(grid.column(column("amt")).editor, grid::EditorKind::Currency);
    EXPECT_EQ(grid.column(column("amt")).decimals, 2);
    // The configuration row holds "#.####" for amt; the expected format instead agrees with the
    // two decimals and the thousands flag published in SetUp.
    EXPECT_EQ(grid.column(column("amt")).displayFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(grid.column(column("billcode")).displayFormat, QString());  // only currency columns format

    EXPECT_EQ(grid.cellText(0, column("amt")), QStringLiteral("1,234.50"));
    EXPECT_EQ(grid.cellText(2, column("amt")), QStringLiteral("0.25"));
    EXPECT_EQ(grid.cellText(0, column("qty")), QStringLiteral("2.00"));
    EXPECT_EQ(grid.cellText(0, column("billdate")), QStringLiteral("2024-05-01"));
    // billstate is stored as a number: 2 is shown as a text and 0 as an empty cell.
    EXPECT_EQ(grid.cellText(1, column("billstate")), QStringLiteral("已作废"));
    EXPECT_EQ(grid.cellText(0, column("billstate")), QString());
    // The same text has to come through the Qt model, which is what the view paints from.
    EXPECT_EQ(view->model()->index(1, column("billstate")).data(Qt::DisplayRole).toString(), QStringLiteral("已作废"));

    EXPECT_EQ(grid.footerText(column("billcode")), QStringLiteral("合计"));
    // 1234.5 + 100 + 0.25 = 1334.75.
    EXPECT_EQ(grid.footerText(column("amt")), QStringLiteral("1,334.75"));
    EXPECT_EQ(grid.footerText(column("qty")), QStringLiteral("3.00"));
    EXPECT_EQ(grid.footerText(column("company")), QString());

    // A change of a value is summed at once.
    bills.setValue(1, QStringLiteral("amt"), 200.0);
    // 1234.5 + 200 + 0.25 = 1434.75, without any reload or refresh call.
    EXPECT_EQ(grid.footerText(column("amt")), QStringLiteral("1,434.75"));
}

TEST_F(GridFixture, CountRowCanBeMovedOrDropped)
{
    GridBuildOptions options;
    // Column 2 is company, which has no summary of its own and so can carry the label.
    options.countRow = 2;
    build(options);
    EXPECT_EQ(grid.footerText(column("billcode")), QString());
    EXPECT_EQ(grid.footerText(column("company")), QStringLiteral("合计"));

    // Column 3 is amt. Its sum wins over the label, and the label does not fall back to billcode
    // either.
    options.countRow = 3;  // a summarised column keeps its own summary
    build(options);
    EXPECT_EQ(grid.footerText(column("amt")), QStringLiteral("1,334.75"));
    EXPECT_EQ(grid.footerText(column("billcode")), QString());
}

TEST_F(GridFixture, TicksThroughTheIndicatorAndTheHeader)
{
    build();
    grid.setCheckBoxesVisible(true);
    show();
    QSignalSpy ticked(&grid, &grid::DataGrid::tickedRowsChanged);
    QHeaderView *indicator = grid.view()->verticalHeader();
    // Takes a view row and clicks the middle of its header section, 5 pixels from the left, where
    // the check box must lie. Positions are read at each click, so it also works after sorting.
    auto clickTick = [indicator](int viewRow) {
        const int y = indicator->sectionViewportPosition(viewRow) + indicator->sectionSize(viewRow) / 2;
        QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {}, QPoint(5, y));
    };
    clickTick(0);
    clickTick(2);
    EXPECT_EQ(grid.tickedRows(), (QList<int>{0, 2}));
    // Table rows 0 and 2 hold saleid 1 and 3.
    EXPECT_EQ(grid.tickedValues(QStringLiteral("saleid")), (QVariantList{1, 2 + 1}));
    EXPECT_EQ(grid.selectedRows(), (QList<int>{0, 2}));
    EXPECT_EQ(ticked.count(), 2);

    // View order, not table order.
    grid.sortByColumn(column("billcode"), Qt::DescendingOrder);
    // Descending by billcode shows table rows 2, 1, 0, so saleid 3 now comes before 1.
    EXPECT_EQ(grid.tickedValues(QStringLiteral("saleid")), (QVariantList{3, 1}));
    QList<int> output;
    for (const grid::OutputRow &row : grid.outputRows())
        output << row.sourceRow;
    // Output rows follow the view order too, while still naming table rows.
    EXPECT_EQ(output, (QList<int>{2, 0}));

    clickTick(0);  // view row 0 is now table row 2
    // The click cleared the tick of table row 2, leaving that of row 0.
    EXPECT_EQ(grid.tickedRows(), (QList<int>{0}));

    auto *corner = grid.view()->findChild<grid::GridIndicatorCorner *>();
    ASSERT_NE(corner, nullptr);
    // With one of three rows ticked the first corner click ticks the rest; the second, with all
    // ticked, clears them.
    QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(5, corner->height() / 2));
    EXPECT_EQ(grid.tickedRows().size(), 3);
    QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(5, corner->height() / 2));
    EXPECT_TRUE(grid.tickedRows().isEmpty());

    // Without check boxes the selection is the focused row and output holds every row.
    grid.setRowTicked(1, true);
    // Row 1 was ticked just before, and that tick must influence neither the selection nor the
    // output once the boxes are hidden.
    grid.setCheckBoxesVisible(false);
    grid.setCurrentSourceRow(0);
    EXPECT_EQ(grid.selectedRows(), (QList<int>{0}));
    EXPECT_EQ(grid.outputRows().size(), 3);
}

TEST_F(GridFixture, TicksFollowRowsThatComeAndGo)
{
    build();
    grid.setCheckBoxesVisible(true);
    grid.setRowTicked(2, true);
    bills.setCurrentRow(0);
    bills.deleteCurrent();
    // The ticked bill moved from table row 2 to row 1 when row 0 was deleted; its saleid shows
    // that the tick moved with it.
    EXPECT_EQ(grid.tickedValues(QStringLiteral("saleid")), (QVariantList{3}));
    bills.append();
    bills.setFieldValue(QStringLiteral("saleid"), 4);
    bills.post();
    // The appended bill starts without a tick.
    EXPECT_EQ(grid.tickedValues(QStringLiteral("saleid")), (QVariantList{3}));
    // The assignment replaces the content of the same bills object, so the grid stays attached to
    // it. The new rows must not inherit ticks from old rows with the same numbers.
    loadBills(bills = db::MemTable());
    EXPECT_TRUE(grid.tickedRows().isEmpty());
}

TEST_F(GridFixture, GroupRowsAndSummaries)
{
    GridBuildOptions options;
    options.grouping = true;
    options.groupField = QStringLiteral("company");
    build(options);
    ASSERT_EQ(grid.groupColumn(), column("company"));
    ASSERT_EQ(grid.groupCount(), 2);
    // Group 甲公司 (rows 0 and 2) with its footer, then 乙公司 (row 1) with its footer.
    ASSERT_EQ(grid.viewRowCount(), 7);
    const QList<grid::OutputRow::Kind> kinds = {grid::OutputRow::Group, grid::OutputRow::Data, grid::OutputRow::Data,
                                                grid::OutputRow::GroupFooter, grid::OutputRow::Group,
                                                grid::OutputRow::Data, grid::OutputRow::GroupFooter};
    for (int r = 0; r < kinds.size(); ++r)
        EXPECT_EQ(grid.viewRow(r).kind, kinds.at(r)) << r;
    // View row 0 is the group row, so data starts at 1. Table row 2 comes before row 1 because it
    // shares the group of row 0.
    EXPECT_EQ(grid.sourceRowOfViewRow(1), 0);
    EXPECT_EQ(grid.sourceRowOfViewRow(2), 2);
    EXPECT_EQ(grid.sourceRowOfViewRow(5), 1);

    // qty sums in the group row, amt in the group footer, the count column says "小计".
    EXPECT_EQ(grid.groupRowText(0), QStringLiteral("收款单位 : 甲公司  (5.00)"));
    EXPECT_EQ(grid.groupRowText(1), QStringLiteral("收款单位 : 乙公司  (1.50)"));
    const grid::OutputRow footer = grid.viewRow(3);
    // 1234.5 + 0.25 = 1234.75, from rows 0 and 2 only.
    EXPECT_EQ(grid.outputText(footer, column("amt")), QStringLiteral("1,234.75"));
    EXPECT_EQ(grid.outputText(footer, column("billcode")), QStringLiteral("小计"));
    EXPECT_EQ(grid.outputText(footer, column("company")), QString());
    EXPECT_EQ(grid.outputText(grid.viewRow(6), column("amt")), QStringLiteral("100.00"));
    EXPECT_EQ(grid.footerText(column("amt")), QStringLiteral("1,334.75"));

    grid.setGroupExpanded(0, false);
    // Collapsing hides the group's two data rows and its footer: 7 - 3 = 4. The group row itself
    // stays.
    EXPECT_EQ(grid.viewRowCount(), 4);
    // A table row hidden in a collapsed group has no view row, which is reported as -1.
    EXPECT_EQ(grid.viewRowOfSourceRow(0), -1);
    EXPECT_EQ(grid.outputRows().size(), 7);  // output always has the groups expanded

    // Only ticked rows with their group rows when check boxes show.
    grid.setCheckBoxesVisible(true);
    grid.setRowTicked(1, true);
    const QList<grid::OutputRow> ticked = grid.outputRows();
    // Table row 1 is the only ticked row, so its group row, the row itself and its group footer
    // remain, and the other group is dropped entirely.
    ASSERT_EQ(ticked.size(), 3);
    EXPECT_EQ(ticked[0].kind, grid::OutputRow::Group);
    EXPECT_EQ(grid.outputText(ticked[0], 0), QStringLiteral("收款单位 : 乙公司  (1.50)"));
    EXPECT_EQ(ticked[1].sourceRow, 1);
    EXPECT_EQ(ticked[2].kind, grid::OutputRow::GroupFooter);

    // Grouping off: no group summaries and no "小计".
    build();
    EXPECT_EQ(grid.groupColumn(), -1);
    EXPECT_EQ(grid.viewRowCount(), 3);
}

TEST_F(GridFixture, EnterAndTabMoveToTheNextCellAndRow)
{
    build();
    grid.setEditable(true);
    show();
    QTableView *view = grid.view();
    const int last = grid.visibleColumns().last();
    grid.setCurrentCell(0, last);
    // Return in the last column goes on to the first column of the next row.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(grid.currentViewRow(), 1);
    EXPECT_EQ(grid.currentColumn(), 0);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(grid.currentColumn(), 1);
    // The first Backtab goes from column 1 to column 0, the second wraps back to the last column
    // of row 0.
    QTest::keyClick(view, Qt::Key_Backtab);
    QTest::keyClick(view, Qt::Key_Backtab);
    EXPECT_EQ(grid.currentViewRow(), 0);
    EXPECT_EQ(grid.currentColumn(), last);

    // Created only now, so the moves above are not counted.
    QSignalSpy passed(&grid, &grid::DataGrid::passedLastCell);
    grid.setCurrentCell(2, last);
    QTest::keyClick(view, Qt::Key_Return);
    // Row 2 is the last of three: the focus stays where it is and the signal reports the attempt
    // to go further.
    EXPECT_EQ(grid.currentViewRow(), 2);
    EXPECT_EQ(passed.count(), 1);
}

TEST_F(GridFixture, AnEditPostsAtOnceAndEnterGoesOn)
{
    build();
    grid.setEditable(true);
    show();
    QTableView *view = grid.view();
    const int company = column("company");
    grid.setCurrentCell(0, company);
    // Opens the editor directly, so the test does not depend on which key or click would start
    // editing.
    view->edit(view->currentIndex());
    auto *editor = view->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("丙公司"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(bills.value(0, QStringLiteral("company")).toString(), QStringLiteral("丙公司"));
    // The change is already posted: the table has left its editing state and marks the row as
    // modified.
    EXPECT_FALSE(bills.isEditing());
    EXPECT_EQ(bills.rowState(0), db::RowState::Modified);
    EXPECT_EQ(grid.currentViewRow(), 0);
    EXPECT_EQ(grid.currentColumn(), column("amt"));

    // A currency cell takes a number, rounded to its decimals; the footer follows.
    // Enter opened the next cell's editor; the closed one is deleted later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *amountEditor = view->findChild<QLineEdit *>();
    ASSERT_NE(amountEditor, nullptr);
    amountEditor->setText(QStringLiteral("10.456"));
    QTest::keyClick(amountEditor, Qt::Key_Tab);
    // 10.456 is rounded to the column's two decimals in the table itself, not just in the display.
    EXPECT_DOUBLE_EQ(bills.value(0, QStringLiteral("amt")).toDouble(), 10.46);
    // 10.46 + 100 + 0.25 = 110.71.
    EXPECT_EQ(grid.footerText(column("amt")), QStringLiteral("110.71"));

    // Enter in the last cell of the last row posts, reports it and leaves no editor open.
    QSignalSpy passed(&grid, &grid::DataGrid::passedLastCell);
    grid.setCurrentCell(2, column("qty"));
    view->edit(view->currentIndex());
    // Removes editors that are closed but not yet deleted, so that findChild returns the one just
    // opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *lastEditor = view->findChild<QLineEdit *>();
    ASSERT_NE(lastEditor, nullptr);
    lastEditor->setText(QStringLiteral("4"));
    QTest::keyClick(lastEditor, Qt::Key_Return);
    // Needed again before the last check, since a closed editor awaiting deletion would still be
    // found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_DOUBLE_EQ(bills.value(2, QStringLiteral("qty")).toDouble(), 4.0);
    EXPECT_EQ(passed.count(), 1);
    EXPECT_EQ(view->findChild<QLineEdit *>(), nullptr);

    // Read-only columns take no edits.
    grid.updateColumn(company, [&] {
        // updateColumn takes a whole column, so the current one is copied and only its readOnly
        // flag is changed.
        grid::GridColumn c = grid.column(company);
        c.readOnly = true;
        return c;
    }());
    EXPECT_FALSE(view->model()->index(0, company).flags() & Qt::ItemIsEditable);
}

TEST_F(GridFixture, EnterInAListChoosesTheRow)
{
    build();
    show();
    QSignalSpy chosen(&grid, &grid::DataGrid::enterPressed);
    grid.setCurrentSourceRow(1);
    // The grid was not made editable here, so Return reports the row instead of moving to the next
    // cell.
    QTest::keyClick(grid.view(), Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);
    EXPECT_EQ(bills.currentRow(), 1);  // the table follows the focus
}

TEST_F(GridFixture, FocusFirstRowAndClearSort)
{
    build();
    show();
    grid.sortByColumn(column("amt"), Qt::AscendingOrder);
    // Ascending by amt puts 0.25, table row 2, on top.
    EXPECT_EQ(grid.sourceRowOfViewRow(0), 2);
    FocusFirstRow(&grid);
    EXPECT_EQ(grid.currentViewRow(), 0);
    EXPECT_EQ(grid.currentSourceRow(), 2);
    ClearGridSort(&grid);
    EXPECT_EQ(grid.sortColumn(), -1);
    EXPECT_EQ(grid.sourceRowOfViewRow(0), 0);
    // Table row 2 is at the bottom again, yet it keeps the focus it got at view row 0.
    EXPECT_EQ(grid.currentSourceRow(), 2);  // the focus stays on its row
}

TEST_F(GridFixture, LooksRightOnScreen)
{
    GridBuildOptions options;
    options.grouping = true;
    options.groupField = QStringLiteral("company");
    build(options);
    grid.setCheckBoxesVisible(true);
    grid.setRowTicked(2, true);
    grid.setCellPaintHook(HighlightNumericCell);
    show();
    grid.setCurrentSourceRow(0);
    const QImage picture = grid.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // Without this variable the test only proves that painting yields an image. With it the
    // picture is saved for viewing, along with one of a grid without rows: grid.png is joined by
    // grid-empty.png.
    if (const QByteArray path = qgetenv("PAYLUMO_GRID_SNAPSHOT"); !path.isEmpty()) {
        picture.save(QString::fromLocal8Bit(path));
        grid::DataGrid empty;
        InitGridView(&empty);
        // Declared after the grid, so the table is destroyed first while still attached; the grid
        // has to cope with that.
        db::MemTable none;
        empty.setTable(&none);
        empty.resize(400, 160);
        empty.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&empty, kSettleMs));
        empty.grab().save(QString::fromLocal8Bit(path).replace(QStringLiteral(".png"), QStringLiteral("-empty.png")));
    }
}

TEST_F(GridFixture, SortingMovesTheRowsAndTheSelectionAndFocusFollowThem)
{
    build();
    show();
    // The focused row and the ticked row differ, so a mix-up of the two would show.
    grid.setCurrentSourceRow(1);
    grid.setRowTicked(0, true);
    QSignalSpy resets(grid.viewModel(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(grid.viewModel(), &QAbstractItemModel::layoutChanged);

    // One sort and the table rows expected from top to bottom after it. The steps run on the same
    // grid, each starting from the order the last one left.
    struct Step {
        const char *field;  // nullptr: the sort cleared
        Qt::SortOrder order;
        QList<int> sourceRows;
    };
    // By amt the order is 0.25, 100, 1234.5. By company descending, row 1 leads, and rows 0 and 2,
    // which are equal, keep their loaded order instead of being reversed.
    for (const Step &step : {Step{"amt", Qt::AscendingOrder, {2, 1, 0}}, Step{"company", Qt::DescendingOrder, {1, 0, 2}},
                             Step{nullptr, Qt::AscendingOrder, {0, 1, 2}}}) {
        if (step.field)
            grid.sortByColumn(column(step.field), step.order);
        else
            grid.clearSort();
        QList<int> shown;
        for (int row = 0; row < grid.viewRowCount(); ++row)
            shown << grid.sourceRowOfViewRow(row);
        EXPECT_EQ(shown, step.sourceRows) << (step.field ? step.field : "cleared");
        EXPECT_EQ(grid.currentSourceRow(), 1) << "the focus stays on its row";
        // The selection model holds view rows, so the index is mapped back before it is compared
        // with table row 1.
        const QModelIndexList selected = grid.view()->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(grid.sourceRowOfViewRow(selected.first().row()), 1) << "the selection stays on its row";
        EXPECT_EQ(grid.tickedRows(), QList<int>{0});
    }
    EXPECT_EQ(resets.count(), 0) << "sorting is a change of order, not a new model";
    // One layoutChanged for each of the three steps, clearing included.
    EXPECT_EQ(layouts.count(), 3);
}

// Texts in pinyin order, empty before them and nothing before that; equal texts keep the order
// they were loaded in, whether the rows are sorted or grouped.
TEST_F(GridFixture, SortsAndGroupsTextsInPinyinOrderKeepingEqualRowsInTheirLoadedOrder)
{
    GridBuildOptions grouped;
    grouped.grouping = true;
    grouped.groupField = QStringLiteral("company");
    for (bool grouping : {false, true}) {
        // The same grid is rebuilt for the second pass, so grouping also starts from a grid that
        // was sorted before.
        build(grouping ? grouped : GridBuildOptions{});
        const QStringList companies = {"张三公司", "阿里公司", "", "北京公司", "张三公司", "", "阿里公司", "北京公司"};
        QList<QVariantList> rows;
        // Row 2 gets a null value and row 5 an empty string, to tell the two apart. qty is 1.0
        // throughout, so a group's sum equals its number of rows.
        for (int r = 0; r < companies.size(); ++r)
            rows << QVariantList{r + 1, QStringLiteral("FK%1").arg(r), QDate(2024, 5, 1),
                                 r == 2 ? QVariant() : QVariant(companies[r]), 1.0, 0, 1.0};
        bills.loadRows(rows);
        // Leaves out group rows and footers, so that sorted and grouped views can be compared with
        // the same list.
        auto shownRows = [this] {
            QList<int> shown;
            for (int row = 0; row < grid.viewRowCount(); ++row)
                if (grid.viewRow(row).kind == grid::OutputRow::Data)
                    shown << grid.sourceRowOfViewRow(row);
            return shown;
        };
        if (grouping) {
            // Null (2), empty (5), then 阿里 (1, 6), 北京 (3, 7) and 张三 (0, 4).
            EXPECT_EQ(shownRows(), (QList<int>{2, 5, 1, 6, 3, 7, 0, 4}));
            // Three companies plus one group for null and another for the empty string.
            ASSERT_EQ(grid.groupCount(), 5);
            EXPECT_EQ(grid.groupRowText(2), QStringLiteral("收款单位 : 阿里公司  (2.00)"));
            EXPECT_EQ(grid.groupRowText(4), QStringLiteral("收款单位 : 张三公司  (2.00)"));
            continue;
        }
        grid.sortByColumn(column("company"), Qt::AscendingOrder);
        EXPECT_EQ(shownRows(), (QList<int>{2, 5, 1, 6, 3, 7, 0, 4}));
        grid.sortByColumn(column("company"), Qt::DescendingOrder);
        // The texts are reversed but the pairs are not: 0 still precedes 4. Empty row 5 now stands
        // before null row 2.
        EXPECT_EQ(shownRows(), (QList<int>{0, 4, 3, 7, 1, 6, 5, 2}));
        grid.clearSort();
        EXPECT_EQ(shownRows(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    }
}

TEST_F(GridFixture, AGridOutlivesItsTableAndATableItsGrid)
{
    build();
    // Both orders of destruction are tried with a fresh pair, since grid and table hold on to each
    // other while attached.
    for (bool tableFirst : {true, false}) {
        auto table = std::make_unique<db::MemTable>();
        loadBills(*table);
        auto other = std::make_unique<grid::DataGrid>();
        other->setColumns(grid.viewModel()->columns());
        other->setTable(table.get());
        other->show();
        ASSERT_EQ(other->viewRowCount(), 3);
        if (tableFirst) {
            table.reset();
            // The grid must drop its pointer when the table goes, or later calls would use a
            // destroyed object.
            EXPECT_EQ(other->table(), nullptr);
            EXPECT_EQ(other->viewRowCount(), 0);
            other->setColumns(grid.viewModel()->columns());
            // Lets pending events, such as a repaint, run while the grid has columns but no table.
            QTest::qWait(1);
            other.reset();
        } else {
            other.reset();
            // Appending, posting and moving the current row are changes a grid would be told
            // about; here they must not reach the destroyed one.
            table->append();
            table->setFieldValue(QStringLiteral("billcode"), QStringLiteral("FK004"));
            table->post();
            table->setCurrentRow(0);
            EXPECT_EQ(table->rowCount(), 4);
        }
    }
}

TEST(DataGridFocus, AnEmptyGridTakingTheFocusPassesNoLastCell)
{
    // The view moves "next" from no cell when it takes the focus; on an empty line grid that must
    // not read as Enter past the last cell, which line editors answer with a new line.
    db::MemTable lines;
    lines.addField(QStringLiteral("tablecode"));
    lines.addField(QStringLiteral("qty"), db::FieldType::Float);
    grid::DataGrid grid;
    grid.setTable(&lines);
    grid.setEditable(true);
    grid::GridColumn tablecode, qty;
    tablecode.field = QStringLiteral("tablecode");
    qty.field = QStringLiteral("qty");
    grid.setColumns({tablecode, qty});
    // In place before the grid is shown, so a signal sent while it takes the focus is counted too.
    QSignalSpy passed(&grid, &grid::DataGrid::passedLastCell);
    grid.show();
    grid.activateWindow();
    grid.view()->setFocus();
    // With no rows there is no current cell, so both keys try to move on from nowhere.
    QTest::keyClick(grid.view(), Qt::Key_Tab);
    QTest::keyClick(grid.view(), Qt::Key_Return);
    EXPECT_EQ(passed.count(), 0);
    EXPECT_EQ(lines.rowCount(), 0);
    // Detaches the grid while both objects are still alive.
    grid.setTable(nullptr);
}
