/*
 * Drives the cell editors of a DataGrid with key and mouse events and checks what lands in the
 * MemTable beneath it. The fixture fills a two-row table, gives six columns an editor kind each
 * and shows the window; its tests open an editor, change it, press Return and read back the stored
 * value or the shown text. Row focus is checked in both directions between table and grid.
 * Separate tests cover arithmetic entries, a tick box on a text field, and helpers for panels and
 * the activity indicator.
 */
#include "core/grid/GridKit.h"
#include "platform/db/MemTable.h"
#include "platform/grid/ArithmeticExpression.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/ActivityIndicator.h"
#include "tests/support/WaitTimes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Holds a fresh table and a shown, editable grid for each test. The table is declared before the
// grid, so it is destroyed after the grid that points to it.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lines.addField(QStringLiteral("goodsname"));
        lines.addField(QStringLiteral("qty"), db::FieldType::Float);
        lines.addField(QStringLiteral("isdefault"), db::FieldType::Integer);
        lines.addField(QStringLiteral("paydate"), db::FieldType::Date);
        lines.addField(QStringLiteral("unit"));
        lines.addField(QStringLiteral("billstate"), db::FieldType::Integer);
        // The second row has a null date and unit and the state 2, which the date and list tests
        // rely on.
        lines.loadRows({{QStringLiteral("办公用品"), 2.0, 0, QDate(2024, 5, 1), QStringLiteral("个"), 0},
                        {QStringLiteral("差旅费"), 1.0, 1, QVariant(), QVariant(), 2}});
        auto column = [](const char *field, grid::EditorKind kind) {
            grid::GridColumn c;
            c.field = QLatin1String(field);
            c.caption = QLatin1String(field);
            c.editor = kind;
            return c;
        };
        grid::GridColumn name = column("goodsname", grid::EditorKind::Popup);
        // The handler records the row it was asked for and puts its choice into the editor, not
        // into the table. The value is stored when the editor is committed.
        name.popupHandler = [this](QLineEdit *editor, int sourceRow) {
            popupRow = sourceRow;
            editor->setText(QStringLiteral("会议费"));
        };
        grid::GridColumn qty = column("qty", grid::EditorKind::Calc);
        // The calculator test depends on two decimals here: 10/3 must be stored as 3.33, not just
        // shown that way.
        qty.decimals = 2;
        qty.displayFormat = QStringLiteral("0.00");
        grid::GridColumn unit = column("unit", grid::EditorKind::ComboBox);
        unit.comboItems = QStringList{QStringLiteral("个"), QStringLiteral("次")};
        grid::GridColumn state = column("billstate", grid::EditorKind::ImageComboBox);
        // The stored value is not the position in the list: the second item, at index 1, stands
        // for 2.
        state.imageItems = {{0, QStringLiteral("正常"), {}}, {2, QStringLiteral("已作废"), {}}};
        grid.setColumns({name, qty, column("isdefault", grid::EditorKind::CheckBox),
                         column("paydate", grid::EditorKind::Date), unit, state});
        grid.setTable(&lines);
        grid.setEditable(true);
        grid.resize(700, 200);
        grid.show();
        // Clicks and editors need a window that is on screen. A failed assertion in SetUp also
        // keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid, kSettleMs));
    }

    // Returns the open editor of the wanted type for a cell, or null if the grid made none. It
    // looks through all children of the view, so a closed editor still waiting for deletion could
    // be found by mistake; this is why deferred deletions are flushed before the search.
    template <typename Editor>
    Editor *openEditor(int row, int column)
    {
        // Editors closed before are deleted later; flushed, only an open one is left. Enter on the
        // cell before may already have opened this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTableView *view = grid.view();
        // Editing starts only if the cell is not current or has no such editor yet. Moving to the
        // cell may close another editor, hence the second flush before the final search.
        if (view->currentIndex() != view->model()->index(row, column) || !view->findChild<Editor *>()) {
            grid.setCurrentCell(row, column);
            view->edit(view->currentIndex());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return view->findChild<Editor *>();
    }

    // Return is sent to the editor itself, as a user would finish an entry.
    void commit(QWidget *editor) { QTest::keyClick(editor, Qt::Key_Return); }

    db::MemTable lines;
    grid::DataGrid grid;
    int popupRow = -1;
};

} // namespace

TEST(ArithmeticExpression, EvaluatesCalculatorEntries)
{
    const QList<QPair<const char *, double>> good = {
        {"12.5", 12.5}, {"1+2*3", 7}, {"(1+2)*3", 9}, {"-4/8", -0.5}, {" 10 - 2 - 3 ", 5}, {"2*-3", -6}};
    for (const auto &c : good) {
        const auto value = grid::EvaluateArithmetic(QString::fromUtf8(c.first));
        ASSERT_TRUE(value.has_value()) << c.first;
        EXPECT_DOUBLE_EQ(*value, c.second) << c.first;
    }
    // A bad entry yields no value at all, so the caller can tell it from a result of zero.
    // Division by zero belongs here too.
    for (const char *bad : {"", "1+", "(2", "3/0", "abc", "1..2"})
        EXPECT_FALSE(grid::EvaluateArithmetic(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST_F(EditorFixture, CalculatorCellStoresTheResultRounded)
{
    auto *editor = openEditor<QLineEdit>(0, 1);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("10/3"));
    commit(editor);
    EXPECT_DOUBLE_EQ(lines.value(0, QStringLiteral("qty")).toDouble(), 3.33);
    EXPECT_EQ(grid.cellText(0, 1), QStringLiteral("3.33"));

    editor = openEditor<QLineEdit>(0, 1);
    editor->setText(QStringLiteral("5+"));  // unfinished: the stored value stays
    commit(editor);
    EXPECT_DOUBLE_EQ(lines.value(0, QStringLiteral("qty")).toDouble(), 3.33);
}

TEST_F(EditorFixture, CheckBoxCellTogglesOnClickAndKeepsTheFieldType)
{
    QTableView *view = grid.view();
    // Column 2 is the tick box. One click on the cell changes the stored value at once, without
    // openEditor or Return.
    const QRect cell = view->visualRect(view->model()->index(0, 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(lines.value(0, QStringLiteral("isdefault")), QVariant(1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(lines.value(0, QStringLiteral("isdefault")), QVariant(0));
}

TEST(CheckBoxCell, ATextFlagShownTickedUnticksOnClick)
{
    db::MemTable flags;
    flags.addField(QStringLiteral("flag"));
    // The field is text and holds a word instead of 0 or 1. It counts as ticked, so the first
    // click has to untick it and store 0.
    flags.loadRows({{QStringLiteral("True")}});
    grid::GridColumn column;
    column.field = QStringLiteral("flag");
    column.editor = grid::EditorKind::CheckBox;
    grid::DataGrid grid;
    grid.setColumns({column});
    grid.setTable(&flags);
    grid.setEditable(true);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid, kSettleMs));
    QTableView *view = grid.view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    EXPECT_EQ(flags.value(0, QStringLiteral("flag")).toString(), QStringLiteral("0"));
}

TEST_F(EditorFixture, DateCellWritesDatesAndKeepsNull)
{
    auto *editor = openEditor<QDateEdit>(1, 3);
    ASSERT_NE(editor, nullptr);
    // A date editor has some date inside even when the field is null. Committing it untouched must
    // not write that date to the table.
    commit(editor);  // an empty date stays empty
    EXPECT_TRUE(lines.value(1, QStringLiteral("paydate")).isNull());
    editor = openEditor<QDateEdit>(1, 3);
    editor->setDate(QDate(2024, 6, 30));
    commit(editor);
    EXPECT_EQ(lines.value(1, QStringLiteral("paydate")).toDate(), QDate(2024, 6, 30));
    EXPECT_EQ(grid.cellText(1, 3), QStringLiteral("2024-06-30"));
}

TEST_F(EditorFixture, ListCellsOfferTheirItems)
{
    auto *unit = openEditor<QComboBox>(1, 4);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->count(), 2);
    // Sets the text as if typed instead of picking an item, which takes effect only in an editable
    // combo box.
    unit->setEditText(QStringLiteral("次"));
    commit(unit);
    EXPECT_EQ(lines.value(1, QStringLiteral("unit")).toString(), QStringLiteral("次"));

    EXPECT_EQ(grid.cellText(1, 5), QStringLiteral("已作废"));
    auto *state = openEditor<QComboBox>(1, 5);
    ASSERT_NE(state, nullptr);
    // The editor opens on the item that matches the stored 2. Choosing index 0 then stores that
    // item's value, 0.
    EXPECT_EQ(state->currentText(), QStringLiteral("已作废"));
    state->setCurrentIndex(0);
    commit(state);
    EXPECT_EQ(lines.value(1, QStringLiteral("billstate")).toInt(), 0);
    EXPECT_EQ(grid.cellText(1, 5), QStringLiteral("正常"));
}

TEST_F(EditorFixture, PopupCellAsksTheWindowForItsPanel)
{
    auto *editor = openEditor<QLineEdit>(1, 0);
    ASSERT_NE(editor, nullptr);
    // Alt+Down calls the popup handler before keyClick returns, so popupRow can be checked
    // straight away. It starts at -1, which is no row.
    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(popupRow, 1);
    commit(editor);
    EXPECT_EQ(lines.value(1, QStringLiteral("goodsname")).toString(), QStringLiteral("会议费"));
}

TEST_F(EditorFixture, FocusFollowsTheTablesCurrentRow)
{
    grid.setCurrentCell(0, 0);
    lines.append();
    lines.setFieldValue(QStringLiteral("goodsname"), QStringLiteral("新行"));
    lines.post();
    // Lets pending events run first, since the grid may follow the table only once control is back
    // in the event loop.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    // The appended row is the third, so its index is 2. Below, the grid moves and the table has to
    // follow.
    EXPECT_EQ(grid.currentSourceRow(), 2);
    grid.setCurrentSourceRow(1);
    EXPECT_EQ(lines.currentRow(), 1);
}

TEST(GridKitHelpers, SetPanelCheckBoxesTouchesOnlyDirectChildren)
{
    QWidget panel;
    auto *layout = new QVBoxLayout(&panel);
    auto *first = new QCheckBox(QStringLiteral("一"), &panel);
    auto *second = new QCheckBox(QStringLiteral("二"), &panel);
    layout->addWidget(first);
    layout->addWidget(second);
    auto *nested = new QWidget(&panel);
    // This box is a grandchild of the panel, so it must keep its state while its two relatives
    // change.
    auto *inner = new QCheckBox(QStringLiteral("三"), nested);
    SetPanelCheckBoxes(&panel, true);
    EXPECT_TRUE(first->isChecked());
    EXPECT_TRUE(second->isChecked());
    EXPECT_FALSE(inner->isChecked());
    SetPanelCheckBoxes(&panel, false);
    EXPECT_FALSE(first->isChecked());
}

TEST(GridKitHelpers, ShowActivityShowsAndStopsTheIndicator)
{
    QWidget window;
    auto *indicator = new ActivityIndicator(&window);
    // Hidden explicitly, because a child that was not would appear together with its window. The
    // window itself has to be shown, or isVisible would stay false for the indicator whatever
    // ShowActivity does.
    indicator->hide();
    window.show();
    ShowActivity(indicator, true);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_TRUE(indicator->isAnimating());
    ShowActivity(indicator, false);
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_FALSE(indicator->isAnimating());
}
