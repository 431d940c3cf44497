/*
 * Drives the item selection window against a small seeded database, once opened from a slip window
 * and otherwise on its own with an in-memory line table as its target. Rows ticked in the grid are
 * transferred by ToolButton1 into the target, where the table's beforePost hook computes the
 * amount or refuses the line. Searches and category changes run in workers, so each test waits
 * with Idle before it reads the list. The windows are owned by the fixture and destroyed before it
 * waits for the remaining workers.
 */
#include "SlipFixture.h"
#include "slips/AA_ModalAdd1.h"
#include "slips/Clt_GoodsSel1.h"
#include "slips/SS_SaleInfo1.h"
#include "core/data/SlipLineAmounts.h"
#include "core/kit/Pager.h"
#include "core/session/Globals.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TypeText.h"
#include "tests/support/WaitTimes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <stdexcept>

namespace {

// Seeds the same categories and items for each test. The expected codes, prices and messages below
// depend on these rows, so a changed row changes the results of several tests.
class ItemSelectionTest : public SlipFixture
{
protected:
    ItemSelectionTest()
    {
        CreateSharedWaitWindow();
        BillDefaults defaults;
        // The first test finds this method again in d_skfs_name of a transferred line.
        defaults.DefaultPayMethod = QStringLiteral("转账");
        PublishBillDefaults(defaults);
        // Two categories, the second under the first; a stopped item that is never offered.
        Exec("insert into aa_goodstype(goodstypeid,name,parentid,tablecode,levelcode) values"
             "(1,'办公',0,'01','01'),(2,'纸张',1,'0101','0101'),(3,'差旅',0,'02','02')");
        // Each item serves a case: namecode is matched by a search for initials, the remark of
        // item 3 holds % and _ to be searched literally, and useflag 1 marks item 4 as stopped.
        Exec("insert into aa_goods(goodsid,tablecode,name,namecode,goodsmodal,goodstypeid,unit_name,price,"
             "suserdef1,suserdef6,remark,useflag) values"
             "(1,'XM0001','打印纸','dyz','A4',2,'包',25.5,'甲','己','常用',0),"
             "(2,'XM0002','订书机','dsj','中号',1,'个',18,null,null,null,0),"
             "(3,'XM0003','火车票','hcp',null,3,'张',120.25,null,null,'50%_报销',0),"
             "(4,'XM0004','旧表格','jbg',null,1,'张',3,null,null,null,1)");
    }
    ~ItemSelectionTest() override
    {
        // Members are destroyed only after this body has run, so the windows are cleared by hand:
        // they have to be gone before the wait for workers and before the base fixture is taken
        // down.
        windows.clear();
        WaitForAllWorkers();
    }

    static void Exec(const char *sql) { db::Connection(DataConnDefName).exec(QString::fromUtf8(sql)); }

    static bool Idle(QWidget *window)
    {
        // Events keep being processed during the wait, which lets a worker deliver its result to
        // the window. A false result means kSettleMs ran out, so callers must check it.
        return QTest::qWaitFor([window] { return !HasRunningWorkerWithin(window) && window->isEnabled(); }, kSettleMs);
    }

    // The codes the list shows, in its order.
    static QStringList ListedCodes(TFrm_Clt_GoodsSel1 *selection)
    {
        QStringList codes;
        for (int row = 0; row < selection->FDM_Master1.rowCount(); ++row)
            codes << selection->FDM_Master1.value(row, QStringLiteral("tablecode")).toString();
        return codes;
    }

    // Rows are ticked in the order of the codes, and that order matters: the transfer starts with
    // the last ticked. A missing code fails the test but returns only from this helper, and the
    // caller carries on.
    static void Tick(TFrm_Clt_GoodsSel1 *selection, const QStringList &codes)
    {
        for (const QString &code : codes) {
            const int row = selection->FDM_Master1.find(QStringLiteral("tablecode"), code);
            ASSERT_GE(row, 0) << code.toStdString();
            selection->cxGrid1->setRowTicked(row, true);
        }
    }

    // The item selection on its own, filling target.
    TFrm_Clt_GoodsSel1 *OpenSelection(db::MemTable &target)
    {
        auto selection = std::make_unique<TFrm_Clt_GoodsSel1>();
        // The target is set before the window is shown, so the window is never visible without a
        // table to fill.
        selection->TargetLines = &target;
        selection->show();
        EXPECT_TRUE(Idle(selection.get()));
        // The plain pointer is taken before the move, which empties the unique_ptr. The window
        // then belongs to the fixture, and callers must not delete it.
        auto *window = selection.get();
        windows.push_back(std::move(selection));
        return window;
    }

    // A line table as the slip's and the template's: the item's texts, numbers and the amount.
    static db::MemTable LineTable()
    {
        db::MemTable lines;
        for (const char *field : {"tablecode", "name", "goodsmodal", "unit_name", "d_skfs_name", "suserdef1",
                                  "suserdef2", "suserdef3", "suserdef4", "suserdef5", "suserdef6"})
            lines.addField(QString::fromUtf8(field));
        for (const char *field : {"qty", "price", "amt"})
            lines.addField(QString::fromUtf8(field), db::FieldType::Float);
        // Runs before a line is posted, so the amount stored always fits the quantity and price of
        // that post. A test that replaces this hook has to call ComputeLineAmount itself.
        lines.beforePost = [](db::MemTable &line) { ComputeLineAmount(line); };
        return lines;
    }

    std::vector<std::unique_ptr<QWidget>> windows;
};

} // namespace

TEST_F(ItemSelectionTest, TickedItemsBecomeSlipLinesAndATwiceChosenItemCountsTwice)
{
    auto *frame = qobject_cast<TFrm_SS_SaleInfo1 *>(OpenNewSlipWindow(0, windows));
    ASSERT_TRUE(frame->N11->isEnabled());
    bool stayedOpen = false;
    // The watcher has to exist before N11 is triggered, because its first callback operates the
    // window that the trigger opens. Results needed afterwards are kept in variables outside the
    // callback.
    ModalWatcher<TFrm_Clt_GoodsSel1> watcher(
        [&](TFrm_Clt_GoodsSel1 *selection) {
            ASSERT_TRUE(Idle(selection));
            EXPECT_EQ(selection->windowTitle(), QStringLiteral("批量选择付款项目"));
            // Stopped items are never offered.
            EXPECT_EQ(ListedCodes(selection), QStringList({"XM0001", "XM0002", "XM0003"}));
            QTest::mouseClick(selection->CheckBox1, Qt::LeftButton);
            ASSERT_TRUE(selection->CheckBox1->isChecked());
            Tick(selection, {"XM0001", "XM0002"});
            QTest::mouseClick(selection->ToolButton1, Qt::LeftButton);
            // "连续选择": the window stays, the transferred rows unticked.
            stayedOpen = selection->isVisible();
            EXPECT_TRUE(selection->cxGrid1->tickedRows().isEmpty());
            // This second click clears the box again, so the next transfer closes the window.
            QTest::mouseClick(selection->CheckBox1, Qt::LeftButton);
            Tick(selection, {"XM0001", "XM0003"});
            QTest::mouseClick(selection->ToolButton1, Qt::LeftButton);
            EXPECT_FALSE(selection->isVisible());
        },
        [] { return ModalWatcher<TFrm_Clt_GoodsSel1>::NoWorkerRuns(); });
    frame->N11->trigger();
    ASSERT_TRUE(watcher.answered());
    EXPECT_TRUE(stayedOpen);

    // The last ticked first: 2 then 1, then 3, and 1 once more.
    db::MemTable &lines = frame->FDM_Detail1;
    // Four picks give three lines: choosing XM0001 again raises the quantity of its line instead
    // of adding another.
    ASSERT_EQ(lines.rowCount(), 3);
    auto at = [&lines](int row, const char *field) { return lines.value(row, QString::fromUtf8(field)); };
    EXPECT_EQ(at(0, "tablecode").toString(), QStringLiteral("XM0002"));
    EXPECT_EQ(at(1, "tablecode").toString(), QStringLiteral("XM0001"));
    EXPECT_EQ(at(2, "tablecode").toString(), QStringLiteral("XM0003"));
    EXPECT_DOUBLE_EQ(at(1, "qty").toDouble(), 2.0);
    // Two times the price of 25.5.
    EXPECT_DOUBLE_EQ(at(1, "amt").toDouble(), 51.0);
    EXPECT_DOUBLE_EQ(at(0, "qty").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(at(0, "amt").toDouble(), 18.0);
    EXPECT_DOUBLE_EQ(at(2, "amt").toDouble(), 120.25);
    EXPECT_EQ(at(1, "name").toString(), QStringLiteral("打印纸"));
    EXPECT_EQ(at(1, "goodsmodal").toString(), QStringLiteral("A4"));
    EXPECT_EQ(at(1, "unit_name").toString(), QStringLiteral("包"));
    EXPECT_EQ(at(1, "suserdef1").toString(), QStringLiteral("甲"));
    EXPECT_EQ(at(1, "suserdef6").toString(), QStringLiteral("己"));
    EXPECT_EQ(at(2, "d_skfs_name").toString(), QStringLiteral("转账"));
    // The digit boxes of the line follow its amount, and the slip's total what the operator sees.
    EXPECT_EQ(at(1, "s1").toString(), QStringLiteral("5"));
    // 18 + 51 + 120.25.
    EXPECT_DOUBLE_EQ(frame->TotalAmt, 189.25);
}

TEST_F(ItemSelectionTest, KeywordsMatchTheirOwnCharactersAndANodeTakesItsSubCategories)
{
    db::MemTable target = LineTable();
    TFrm_Clt_GoodsSel1 *selection = OpenSelection(target);
    const struct {
        const char *keyword;
        QStringList codes;
    } searches[] = {
        {"dyz", {"XM0001"}},         // initials
        {"中号", {"XM0002"}},        // 规格
        {"50%_", {"XM0003"}},        // remark, % and _ as themselves
        {"5%", {}},                  // no remark holds "5%"
        {"XM000", {"XM0001", "XM0002", "XM0003"}},
        {"旧表格", {}},              // stopped
        {"", {"XM0001", "XM0002", "XM0003"}},
    };
    // The last keyword is empty and brings back the full list, so the category checks after the
    // loop are not narrowed by an earlier search.
    for (const auto &search : searches) {
        selection->Edit1->clear();
        TypeText(selection->Edit1, QString::fromUtf8(search.keyword));
        QTest::keyClick(selection->Edit1, Qt::Key_Return);
        ASSERT_TRUE(Idle(selection));
        EXPECT_EQ(ListedCodes(selection), search.codes) << search.keyword;
    }
    // The node 办公 lists its own item and that of 纸张 under it; 纸张 only its own.
    QTreeWidgetItem *office = selection->TreeView1->findItems(QStringLiteral("办公"), Qt::MatchRecursive).value(0);
    // value(0) gives a null pointer when no node matches, and child(0) below would then crash.
    ASSERT_NE(office, nullptr);
    selection->TreeView1->setCurrentItem(office);
    ASSERT_TRUE(Idle(selection));
    EXPECT_EQ(ListedCodes(selection), QStringList({"XM0001", "XM0002"}));
    // The only child is 纸张, the one category seeded with 办公 as its parent.
    selection->TreeView1->setCurrentItem(office->child(0));
    ASSERT_TRUE(Idle(selection));
    EXPECT_EQ(ListedCodes(selection), QStringList({"XM0001"}));
}

TEST_F(ItemSelectionTest, NothingTickedIsRefusedAndALineThatCannotBePostedIsNamed)
{
    db::MemTable target = LineTable();
    // The caller's table refuses one item, as a before-post check of a caller would.
    target.beforePost = [](db::MemTable &line) {
        if (line.fieldValue(QStringLiteral("tablecode")).toString() == u"XM0002")
            throw std::runtime_error("refused");
        ComputeLineAmount(line);
    };
    TFrm_Clt_GoodsSel1 *selection = OpenSelection(target);
    DialogScript script;
    QTest::mouseClick(selection->ToolButton1, Qt::LeftButton);
    EXPECT_EQ(script.texts(), QStringList({QStringLiteral("请先勾选！")}));
    EXPECT_TRUE(selection->isVisible());

    // Drops the first message, so that the next comparison sees only what the second click shows.
    script.clear();
    Tick(selection, {"XM0001", "XM0002", "XM0003"});
    QTest::mouseClick(selection->ToolButton1, Qt::LeftButton);
    // 3 went in; 2 was refused and 1 never tried: both are named, stay ticked, and the window stays.
    EXPECT_EQ(script.texts(),
              QStringList({QStringLiteral("以下付款项目未能选入：\r\nXM0002 订书机\r\nXM0001 打印纸")}));
    ASSERT_EQ(target.rowCount(), 1);
    EXPECT_EQ(target.value(0, QStringLiteral("tablecode")).toString(), QStringLiteral("XM0003"));
    // The refused line must not stay behind as an unfinished entry in the caller's table.
    EXPECT_FALSE(target.isEditing());
    // These are list rows in ascending order, XM0001 and XM0002, whereas the message names them in
    // transfer order.
    EXPECT_EQ(selection->cxGrid1->tickedRows(), QList<int>({0, 1}));
    EXPECT_TRUE(selection->isVisible());
}
