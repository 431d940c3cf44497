/*
 * Exercises the bill query window through its own controls: date nodes, paging, search, the state
 * commands, deletion, copying and the operation log. Each test starts with the window open on
 * today's slips and compares the grid, the lines of the focused slip and the status panels with
 * the numbered sample data. Commands that change slips work on the ticked rows, while copy, log
 * and line grid follow the focused row. Replies to questions are queued in script beforehand, and
 * database checks confirm that what the window shows was really stored.
 */
#include "SaleQueryFixture.h"

#include "core/data/BillState.h"
#include "core/kit/Pager.h"
#include "core/shell/ModuleRegistry.h"
#include "core/shell/Rights.h"
#include "core/session/Globals.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogScript.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Lists the ids from one end to the other, both included, and counts down when from is the larger.
// Range(40, 11) gives the 30 ids 40, 39 and so on to 11.
QList<qint64> Range(qint64 from, qint64 to)
{
    QList<qint64> ids;
    for (qint64 id = from; from <= to ? id <= to : id >= to; id += from <= to ? 1 : -1)
        ids.append(id);
    return ids;
}

class SaleQueryWindowTest : public SaleQueryFixture
{
protected:
    void SetUp() override { openWindow(); }

    // Text of one pager panel: 0 holds the number of records, 1 the number of pages and 2 the
    // current page.
    QString panel(int index) const { return window->pager->StatusPanels[index]->text(); }
    // Names of the lines held for the focused slip, in the order they were loaded; empty when no
    // slip is focused.
    QStringList lineNames() const
    {
        QStringList names;
        for (int row = 0; row < window->FDM_Detail1.rowCount(); ++row)
            names.append(window->FDM_Detail1.value(row, QStringLiteral("name")).toString());
        return names;
    }
    // Finds a command by its exact caption and returns null when there is none, so callers must
    // pass the text just as the popup shows it.
    QAction *popupAction(const QString &text) const
    {
        for (QAction *action : window->AutoResfreshPop1->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // Unlike a prefix search, this compares the whole log text, so an entry with anything added to
    // it is not counted.
    int logRows(const QString &content, qint64 billId) const
    {
        return scalar(QStringLiteral("select count(*) from xt_log where opcontent=?1 and billid=?2 and logflag=0"),
                      {content, billId})
            .toInt();
    }

    DialogScript script;
};

TEST_F(SaleQueryWindowTest, OpensOnTodaysSlipsNewestFirstWithTheLinesOfTheFirst)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("单据查询"));
    EXPECT_EQ(window->TreeView1->currentItem()->text(0), QStringLiteral("今日"));
    // A page holds 30 slips, so today's 40 fill one page with 40 to 11 and leave 10 for the
    // second.
    EXPECT_EQ(shownIds(), Range(40, 11));
    EXPECT_EQ(panel(0), QStringLiteral("总记录：40"));
    EXPECT_EQ(panel(1), QStringLiteral("总页数：2"));
    // The first row takes the focus on opening, so its lines are loaded without a click.
    EXPECT_EQ(window->DetailBillId(), 40);
    EXPECT_EQ(lineNames(), (QStringList{QStringLiteral("项目40-1"), QStringLiteral("项目40-2")}));
    EXPECT_EQ(window->ComboBox1->count(), 18);
    EXPECT_EQ(window->ComboBox1->itemText(17), QStringLiteral("显示全部"));

    // The list's commands stand in the popup in the order the operator knows.
    QStringList commands;
    for (QAction *action : window->AutoResfreshPop1->actions())
        commands.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(commands, (QStringList{"刷新", "-", "作废", "反作废", "-", "复制单据", "修改单据", "操作日志", "-", "导出数据",
                                     "导出打印图片", "-", "表格列配置"}));
}

TEST_F(SaleQueryWindowTest, DateNodesNarrowTheListAndPagesFollow)
{
    clickDateNode(QStringLiteral("全部"));
    EXPECT_EQ(panel(0), QStringLiteral("总记录：300"));
    // 300 slips at 30 a page make 10 pages.
    EXPECT_EQ(panel(1), QStringLiteral("总页数：10"));
    EXPECT_EQ(shownIds(), Range(40, 11));

    QTest::mouseClick(window->pager->SpBtNext, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    // Today's slips come first with the higher number on top, then the older ones. Page 2
    // therefore has the last 10 of today followed by 41 to 60, which are 1 to 20 days old.
    EXPECT_EQ(shownIds(), Range(10, 1) + Range(41, 60));
    EXPECT_EQ(panel(2), QStringLiteral("当前页：2"));
    QTest::mouseClick(window->pager->SpBtLast, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(shownIds(), Range(271, 300));

    clickDateNode(QStringLiteral("昨日"));
    // Slip n is dated n - 40 days ago, so yesterday has slip 41 alone.
    EXPECT_EQ(shownIds(), QList<qint64>{41});
    clickDateNode(QStringLiteral("已作废"));
    EXPECT_EQ(shownIds(), Range(291, 300));
    EXPECT_EQ(window->DetailBillId(), 291);
    EXPECT_EQ(lineNames(), (QStringList{QStringLiteral("项目291-1"), QStringLiteral("项目291-2")}));
}

TEST_F(SaleQueryWindowTest, SearchModesMatchTheirTextLiterally)
{
    // A search stays within the chosen date node. Slips such as 299 are not from today, so all
    // dates are needed here.
    clickDateNode(QStringLiteral("全部"));
    struct Case {
        const char *mode;
        QString text;
        QList<qint64> ids;
    };
    // The first three texts hold characters with a meaning in SQL. Were % a wildcard, "50%" would
    // also find "500公司"; were _ one, "A_B" would also find "AxB"; an unescaped quote would break
    // the statement. The last two find nothing and cover the empty list.
    const QList<Case> cases = {
        {"按收款单位查询", QStringLiteral("50%"), {7}},
        {"按收款单位查询", QStringLiteral("A_B"), {9}},
        {"按收款单位查询", QStringLiteral("O'B"), {11}},
        {"模糊查询", QStringLiteral("500公司"), {8}},
        {"按单据编号查询", QStringLiteral("FK-0299"), {299}},
        {"按项目名称查询", QStringLiteral("项目123-2"), {123}},
        {"按项目编号查询", QStringLiteral("XM9"), {}},
        {"按开单人查询", QStringLiteral("王五"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromUtf8(c.mode), c.text).toStdString());
        search(QString::fromUtf8(c.mode), c.text);
        EXPECT_EQ(shownIds(), c.ids);
        // The lines are those of the first slip found; none when nothing was found.
        EXPECT_EQ(window->DetailBillId(), c.ids.value(0));
        EXPECT_EQ(lineNames().size(), c.ids.isEmpty() ? 0 : 2);
    }
    EXPECT_TRUE(script.texts().isEmpty());

    // An empty box lists everything the date node allows, whatever the mode.
    search(QStringLiteral("按作废人查询"), QString());
    EXPECT_EQ(panel(0), QStringLiteral("总记录：300"));

    // "显示全部" with text in the box changes nothing; chosen in the box it reloads at once.
    search(QStringLiteral("按单据编号查询"), QStringLiteral("FK-0007"));
    search(QStringLiteral("显示全部"), QStringLiteral("FK"));
    EXPECT_EQ(shownIds(), QList<qint64>{7});
    window->ComboBox1->setCurrentIndex(17);
    // Qt emits activated when a user picks an entry, not when the index is set in code, so the
    // signal is sent by hand.
    emit window->ComboBox1->activated(17);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(panel(0), QStringLiteral("总记录：300"));

    // A date node drops the search but keeps the box's text.
    search(QStringLiteral("按单据编号查询"), QStringLiteral("FK-0007"));
    clickDateNode(QStringLiteral("今日"));
    EXPECT_EQ(panel(0), QStringLiteral("总记录：40"));
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("FK-0007"));
}

TEST_F(SaleQueryWindowTest, VoidsTheTickedSlipsInPlaceAndListsASlipChangedMeanwhile)
{
    tick({40, 39, 38});
    // Changes slip 39 in the database while the list still shows it as normal, so the command
    // meets a state that no longer fits.
    ASSERT_EQ(ChangeBillState(0, 39), QString());  // voided from another window a moment before

    script.answerYes();
    const QStringList failures = failuresShownBy([&] { popupAction(QStringLiteral("作废"))->trigger(); });
    EXPECT_EQ(script.texts().value(0), QStringLiteral("是否确定作废单据？"));
    // The number is the row in the list, not the slip: 39 stands second below 40. Its failure does
    // not hold back 40 and 38.
    EXPECT_EQ(failures, QStringList{QStringLiteral("序号2：单据状态已改变或已删除！")});

    for (qint64 id : {40, 38}) {
        SCOPED_TRACE(id);
        // State 2 means voided and 0 normal; voiding also stores the name of the operator who did
        // it.
        EXPECT_EQ(scalar(QStringLiteral("select billstate from ss_sale where saleid=?1"), {id}).toInt(), 2);
        EXPECT_EQ(scalar(QStringLiteral("select zf_name from ss_sale where saleid=?1"), {id}).toString(), QStringLiteral("李四"));
        EXPECT_EQ(logRows(QStringLiteral("【作废】单据"), id), 1);
        // The row shows the new state without a reload of the page.
        const int row = window->FDM_Master1.find(QStringLiteral("saleid"), id);
        EXPECT_EQ(window->FDM_Master1.value(row, QStringLiteral("billstate")).toInt(), 2);
        EXPECT_EQ(window->FDM_Master1.value(row, QStringLiteral("zf_name")).toString(), QStringLiteral("李四"));
        EXPECT_EQ(window->cxGrid1->cellText(row, window->cxGrid1->columnOfField(QStringLiteral("billstate"))),
                  QStringLiteral("已作废"));
    }
    EXPECT_EQ(shownIds(), Range(40, 11));

    // Un-void of the ticked slips: the voided ones come back, the normal one is listed.
    window->cxGrid1->setAllTicked(false);
    tick({40, 37});
    script.clear();
    script.answerYes();
    const QStringList unvoidFailures = failuresShownBy([&] { popupAction(QStringLiteral("反作废"))->trigger(); });
    // Slip 37 was never voided and stands fourth in the list, so it is the one reported.
    EXPECT_EQ(unvoidFailures, QStringList{QStringLiteral("序号4：单据状态已改变或已删除！")});
    EXPECT_EQ(scalar(QStringLiteral("select billstate from ss_sale where saleid=40")).toInt(), 0);
    // Restoring a slip also removes the void date, not just the state.
    EXPECT_TRUE(scalar(QStringLiteral("select zfdate from ss_sale where saleid=40")).isNull());
    EXPECT_EQ(logRows(QStringLiteral("【反作废】单据"), 40), 1);
    EXPECT_EQ(window->FDM_Master1.value(window->FDM_Master1.find(QStringLiteral("saleid"), 40), QStringLiteral("billstate")).toInt(), 0);
}

TEST_F(SaleQueryWindowTest, AVoidedSlipsRowIsShadedWhole)
{
    tick({39});
    script.answerYes();
    popupAction(QStringLiteral("作废"))->trigger();
    ASSERT_TRUE(workersDone());
    ASSERT_EQ(window->FDM_Master1.value(window->FDM_Master1.find(QStringLiteral("saleid"), 39), QStringLiteral("billstate")).toInt(), 2);

    // The window is made large enough for the compared columns to be painted, since the colours
    // are read from a picture of the visible grid.
    window->resize(1400, 800);
    QTableView *view = window->cxGrid1->view();
    const QImage picture = view->viewport()->grab().toImage();
    const QColor shade = QApplication::palette().color(QPalette::Button);
    // Gets from a slip id to its source row, then to the row on screen and the cell, and reads the
    // colour just inside the cell's corner.
    const auto background = [&](qint64 id, const QString &field) {
        const int viewRow = window->cxGrid1->viewRowOfSourceRow(window->FDM_Master1.find(QStringLiteral("saleid"), id));
        const QRect cell = view->visualRect(view->model()->index(viewRow, window->cxGrid1->columnOfField(field)));
        return picture.pixelColor(cell.topLeft() + QPoint(1, 1) * picture.devicePixelRatio());
    };
    // Three separate columns stand for the whole row. The same cells of slip 38, which is still
    // normal, must not have the shade.
    for (const QString &field : {QStringLiteral("kh_name"), QStringLiteral("totalamt"), QStringLiteral("billstate")}) {
        EXPECT_EQ(background(39, field), shade) << field.toStdString();
        EXPECT_NE(background(38, field), shade) << field.toStdString();
    }
}

TEST_F(SaleQueryWindowTest, DeletesTheTickedNormalSlipsWithoutAReload)
{
    clickDateNode(QStringLiteral("全部"));
    search(QStringLiteral("按单据编号查询"), QStringLiteral("FK-029"));
    // FK-029 is the start of FK-0290 to FK-0299, ten slips of which 290 alone is not voided.
    ASSERT_EQ(shownIds(), Range(290, 299));
    tick({290, 291, 292});

    script.answerYes();
    const QStringList failures = failuresShownBy([&] { QTest::mouseClick(window->SpBtDelete, Qt::LeftButton); });
    EXPECT_EQ(script.texts().value(0), QStringLiteral("是否确定删除？"));
    // Ticked rows are worked through from the bottom up, so slip 292 in row 3 is reported before
    // slip 291 in row 2.
    EXPECT_EQ(failures, (QStringList{QStringLiteral("序号3：单据已作废或已删除！"), QStringLiteral("序号2：单据已作废或已删除！")}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ss_sale where saleid=290")).toInt(), 0);
    // The lines must go with their slip, or rows without an owner would remain.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ss_saledetail where saleid=290")).toInt(), 0);
    EXPECT_EQ(logRows(QStringLiteral("【删除】单据"), 290), 1);
    EXPECT_EQ(shownIds(), Range(291, 299));
    // Ten slips were found and one was deleted, so the panel has to drop to 9 without a new query.
    EXPECT_EQ(panel(0), QStringLiteral("总记录：9")) << "the total follows the rows the delete took away";
}

TEST_F(SaleQueryWindowTest, DeletingEveryShownSlipEmptiesTheLines)
{
    clickDateNode(QStringLiteral("昨日"));
    // Slip 41 is the one row under this node, so deleting it leaves the list empty.
    tick({41});
    script.answerYes();
    // Action 2 is delete, the same as the delete button; 0 voids and 1 restores.
    EXPECT_TRUE(failuresShownBy([&] { window->ChangeSelectedBills(2); }).isEmpty());
    EXPECT_TRUE(shownIds().isEmpty());
    EXPECT_EQ(window->FDM_Detail1.rowCount(), 0);
    // Id 0 stands for no slip, so the line grid does not keep pointing at the deleted one.
    EXPECT_EQ(window->DetailBillId(), 0);
}

TEST_F(SaleQueryWindowTest, RefusesWithoutRightsOrTicks)
{
    struct Case {
        int action;
        QString rights;
        QString refusal;
    };
    const QList<Case> cases = {
        {0, {}, RightRefusalText(RefusalPathStaff, QStringLiteral("单据查询"), QStringLiteral("作废"))},
        {1, {}, RightRefusalText(RefusalPathStaff, QStringLiteral("单据查询"), QStringLiteral("反作废"))},
        {2, {}, RightRefusalText(RefusalPathStaff, QStringLiteral("单据查询"), QStringLiteral("删除"))},
        // Deleting also needs the administrator role, whatever the rights.
        {2, QStringLiteral("0101205"), AdministratorRequiredText()},
    };
    // With a slip ticked, a refusal can come from the missing right alone and not from the request
    // to tick.
    tick({40});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        setAdministrator(false, c.rights);
        script.clear();
        window->ChangeSelectedBills(c.action);
        EXPECT_EQ(script.texts(), QStringList{c.refusal});
    }
    setAdministrator(false);
    script.clear();
    window->ExportRows();
    EXPECT_EQ(script.texts(),
              QStringList{RightRefusalText(RefusalPathBaseData, QStringLiteral("单据查询"), QStringLiteral("导出"))});

    // Rows listed, none ticked: every state command asks to tick first, no question, nothing changed.
    setAdministrator(true);
    window->cxGrid1->setAllTicked(false);
    // Joins the id and state of the slips into one text, such as 40:0, so a single comparison
    // before and after shows whether any state changed.
    const QString states = QStringLiteral("select group_concat(saleid||':'||billstate) from ss_sale");
    const QString before = scalar(states).toString();
    const int listed = window->FDM_Master1.rowCount();
    // Returns a function holding its own copy of the caption. The action is looked up and
    // triggered when the loop runs it, not while the table is built.
    const auto command = [this](const QString &text) { return [this, text] { popupAction(text)->trigger(); }; };
    const QList<std::pair<QString, std::function<void()>>> commands = {
        {QStringLiteral("作废"), command(QStringLiteral("作废"))},
        {QStringLiteral("反作废"), command(QStringLiteral("反作废"))},
        {QStringLiteral("删除"), [this] { QTest::mouseClick(window->SpBtDelete, Qt::LeftButton); }},
    };
    for (const auto &[name, run] : commands) {
        SCOPED_TRACE(name.toStdString());
        // Makes sure rows are listed, because an empty list is silent and would need a different
        // result.
        ASSERT_GT(window->cxGrid1->viewRowCount(), 0);
        script.clear();
        run();
        ASSERT_TRUE(workersDone());
        // The request to tick has to be the sole message, which also proves that no confirmation
        // was asked.
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请先勾选单据列表！")});
    }
    EXPECT_EQ(scalar(states).toString(), before);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from xt_log")).toInt(), 0);
    EXPECT_EQ(window->FDM_Master1.rowCount(), listed);

    // An empty list says nothing at all.
    search(QStringLiteral("按单据编号查询"), QStringLiteral("没有这张单据"));
    ASSERT_EQ(window->cxGrid1->viewRowCount(), 0);
    script.clear();
    window->ChangeSelectedBills(0);
    EXPECT_TRUE(script.texts().isEmpty());
}

TEST_F(SaleQueryWindowTest, TheLineGridEndsWithTheSlipFocusedLast)
{
    // Three focus changes in a row start three line loads; whichever ends last, the lines are those
    // of the last focused slip.
    for (int viewRow : {1, 2, 3})
        window->cxGrid1->setCurrentCell(viewRow, 0);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(window->DetailBillId(), 37);
    EXPECT_EQ(lineNames(), (QStringList{QStringLiteral("项目37-1"), QStringLiteral("项目37-2")}));
}

TEST_F(SaleQueryWindowTest, CopyHandsTheFocusedSlipOn)
{
    // These ids are shared by the whole program. Setting them to 0 keeps a value left by an
    // earlier test from passing as this one's result.
    CopySourceMasterId = 0;
    CopySourceDetailId = 0;
    window->cxGrid1->setCurrentCell(1, 0);
    popupAction(QStringLiteral("复制单据"))->trigger();
    EXPECT_EQ(CopySourceMasterId.load(), 39);
    EXPECT_EQ(CopySourceDetailId.load(), 39);

    // On an empty list the command does nothing.
    CopySourceMasterId = 0;
    clickDateNode(QStringLiteral("全部"));
    search(QStringLiteral("按单据编号查询"), QStringLiteral("无此单据"));
    ASSERT_TRUE(shownIds().isEmpty());
    popupAction(QStringLiteral("复制单据"))->trigger();
    EXPECT_EQ(CopySourceMasterId.load(), 0);
}

TEST_F(SaleQueryWindowTest, OperationLogOpensForTheFocusedSlip)
{
    // Without the log window the operator is told so.
    RegisterFormFactory(QStringLiteral("TFrm_Clt_OpLog"), {});
    popupAction(QStringLiteral("操作日志"))->trigger();
    EXPECT_EQ(script.texts().size(), 1);

    QVariant shownBill;
    RegisterFormFactory(QStringLiteral("TFrm_Clt_OpLog"), [&](QWidget *) -> QWidget * {
        auto *dialog = new QDialog;
        // The timer fires once the dialog's event loop runs, after the command has set BillId on
        // it. It notes the id and closes the dialog, so the command can return.
        QTimer::singleShot(0, dialog, [dialog, &shownBill] {
            shownBill = dialog->property("BillId");
            dialog->reject();
        });
        return dialog;
    });
    // View row 2 is slip 38, and that id has to reach the dialog.
    window->cxGrid1->setCurrentCell(2, 0);
    popupAction(QStringLiteral("操作日志"))->trigger();
    EXPECT_EQ(shownBill.toInt(), 38);
    // The factory holds a reference to the local shownBill, so it must be removed before the test
    // returns.
    RegisterFormFactory(QStringLiteral("TFrm_Clt_OpLog"), {});
}

} // namespace
