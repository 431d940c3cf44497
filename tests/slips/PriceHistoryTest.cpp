/*
 * Checks the window that lists what was paid earlier for an item, opened from the line menu of
 * both slip windows. The fixture seeds three slips, a test fills in the item and perhaps a payee,
 * and the menu action N12 opens the history. A ModalWatcher callback then operates that window and
 * copies its rows out for comparison after it has closed. The rows are loaded by workers, so Idle
 * has to succeed before each reading.
 */
#include "SlipFixture.h"
#include "slips/AA_ModalAdd1.h"
#include "slips/Clt_HistoryPrice1.h"
#include "slips/SS_SaleInfo1.h"
#include "slips/SS_SaleInfo2.h"
#include "core/session/Globals.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/PopupEdit.h"
#include "platform/ui/Worker.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/WaitTimes.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

class PriceHistoryTest : public SlipFixture
{
protected:
    PriceHistoryTest()
    {
        CreateSharedWaitWindow();
        // Item XM0001 paid three times, twice to a payee with a quote in the name (the older slip
        // voided) and once to another; another item paid to the same payee.
        db::Connection connection(DataConnDefName);
        // The doubled quote is SQL escaping, so the stored name is O'Brien. Slip 1 has billstate
        // 2, which the grid shows as 已作废; state 0 shows as empty text.
        connection.exec(QStringLiteral(
            "insert into ss_sale(saleid,billcode,billdate,billtype,billstate,kh_name,totalamt) values"
            "(1,'FK-20240301-0001','2024-03-01',0,2,'O''Brien',5),(2,'FK-20240401-0001','2024-04-01',0,0,'甲公司',6),"
            "(3,'FK-20240415-0001','2024-04-15',0,0,'O''Brien',16)"));
        connection.exec(QStringLiteral(
            "insert into ss_saledetail(saledetailid,saleid,tablecode,name,qty,price,amt) values"
            "(1,1,'XM0001','螺丝',1,5,5),(2,2,'XM0001','螺丝',1,6,6),(3,3,'XM0002','垫片',1,9,9),"
            "(4,3,'XM0001','螺丝',1,7,7)"));
    }
    ~PriceHistoryTest() override
    {
        // The windows go first, while the base fixture still exists; waiting for the workers comes
        // after.
        windows.clear();
        WaitForAllWorkers();
    }

    template <class Frame>
    Frame *OpenNewSlip(int kind)
    {
        // The cast gives null when the window for this kind is not a Frame, so the type and the
        // number must fit: 0 goes with TFrm_SS_SaleInfo1 and 1 with TFrm_SS_SaleInfo2.
        return qobject_cast<Frame *>(OpenNewSlipWindow(kind, windows));
    }

    static bool Idle(QWidget *window)
    {
        return QTest::qWaitFor([window] { return !HasRunningWorkerWithin(window) && window->isEnabled(); }, kSettleMs);
    }

    // Price, payee and state text of every listed line, in the grid's order.
    static QStringList Listed(TFrm_Clt_HistoryPrice1 *history)
    {
        grid::DataGrid *grid = history->cxGrid1;
        QStringList rows;
        for (int viewRow = 0; viewRow < grid->viewRowCount(); ++viewRow) {
            // cellText takes a source row, so the view row is mapped first. Without this the texts
            // would come in table order and the sorting on screen would go unchecked.
            const int row = grid->sourceRowOfViewRow(viewRow);
            rows << grid->cellText(row, grid->columnOfField(QStringLiteral("price"))) + u' '
                        + grid->cellText(row, grid->columnOfField(QStringLiteral("kh_name"))) + u' '
                        + grid->cellText(row, grid->columnOfField(QStringLiteral("billstate")));
        }
        return rows;
    }

    // Whether "项目历史价格" may be chosen when the line menu opens.
    static bool HistoryOffered(QMenu *menu, QAction *history)
    {
        // popup() returns at once, unlike exec(), and emits aboutToShow, where a menu can update
        // its actions. The state is therefore read after opening the menu, not before.
        menu->popup(QPoint(0, 0));
        const bool enabled = history->isEnabled();
        menu->hide();
        return enabled;
    }

    std::vector<std::unique_ptr<QWidget>> windows;
};

} // namespace

TEST_F(PriceHistoryTest, APayeesEarlierPricesComeNewestFirstAndAllPayeesWithTheBox)
{
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    EXPECT_FALSE(HistoryOffered(frame->DetailPop1, frame->N12));
    // The apostrophe would break a query that pasted the name into its text, so finding this
    // payee's rows also checks how the name is passed.
    frame->Box_Company->setText(QStringLiteral("O'Brien"));
    frame->FDM_Detail1.append();
    frame->FDM_Detail1.setFieldValue(QStringLiteral("tablecode"), QStringLiteral("XM0001"));
    frame->FDM_Detail1.setFieldValue(QStringLiteral("name"), QStringLiteral("螺丝"));
    frame->FDM_Detail1.setFieldValue(QStringLiteral("goodsmodal"), QStringLiteral("M6"));
    frame->FDM_Detail1.post();
    ASSERT_TRUE(HistoryOffered(frame->DetailPop1, frame->N12));

    QStringList ownPayee;
    QStringList allPayees;
    ModalWatcher<TFrm_Clt_HistoryPrice1> watcher(
        [&](TFrm_Clt_HistoryPrice1 *history) {
            ASSERT_TRUE(Idle(history));
            EXPECT_EQ(history->windowTitle(), QStringLiteral("历史价格"));
            EXPECT_EQ(history->LB_Msg->text(), QStringLiteral("XM0001 螺丝 M6"));
            EXPECT_EQ(history->CheckBox1->text(), QStringLiteral("显示全部收款单位"));
            EXPECT_FALSE(history->CheckBox1->isChecked());
            QStringList commands;
            // Hidden actions and separators are skipped, leaving the commands the operator can
            // see.
            for (QAction *action : history->AutoResfreshPop1->actions())
                if (action->isVisible() && !action->isSeparator())
                    commands << action->text();
            EXPECT_EQ(commands, (QStringList{QStringLiteral("刷新"), QStringLiteral("表格列配置")}));
            ownPayee = Listed(history);
            EXPECT_EQ(history->cxGrid1->footerText(0), QStringLiteral("合计"));
            // 7 + 5 from this payee's two lines for the item. The voided slip is counted too.
            EXPECT_EQ(history->cxGrid1->footerText(history->cxGrid1->columnOfField(QStringLiteral("amt"))),
                      QStringLiteral("12.00"));
            QTest::mouseClick(history->CheckBox1, Qt::LeftButton);
            ASSERT_TRUE(Idle(history));
            allPayees = Listed(history);
        },
        [] { return ModalWatcher<TFrm_Clt_HistoryPrice1>::NoWorkerRuns(); });
    frame->N12->trigger();
    ASSERT_TRUE(watcher.answered());
    // The slip of 2024-04-15 comes before that of 2024-03-01. An empty state leaves the trailing
    // space in the first text.
    EXPECT_EQ(ownPayee, QStringList({"7.00 O'Brien ", "5.00 O'Brien 已作废"}));
    EXPECT_EQ(allPayees, QStringList({"7.00 O'Brien ", "6.00 甲公司 ", "5.00 O'Brien 已作废"}));
}

TEST_F(PriceHistoryTest, TheSlipWithoutLinesOffersTheHistoryOfItsItemAndAnEmptyPayeeListsEveryone)
{
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo2>(1);
    EXPECT_FALSE(HistoryOffered(frame->DetailPop1, frame->N12));
    // Only the item is set here and the payee stays empty, the case in which the window must open
    // with its box already ticked.
    frame->SetItem(QStringLiteral("XM0001"), QStringLiteral("螺丝"), QString(), QStringLiteral("个"), 8);
    ASSERT_TRUE(HistoryOffered(frame->DetailPop1, frame->N12));

    QStringList listed;
    bool ticked = false;
    ModalWatcher<TFrm_Clt_HistoryPrice1> watcher(
        [&](TFrm_Clt_HistoryPrice1 *history) {
            ASSERT_TRUE(Idle(history));
            ticked = history->CheckBox1->isChecked();
            listed = Listed(history);
        },
        [] { return ModalWatcher<TFrm_Clt_HistoryPrice1>::NoWorkerRuns(); });
    frame->N12->trigger();
    ASSERT_TRUE(watcher.answered());
    EXPECT_TRUE(ticked);
    // The three seeded lines for XM0001, over both payees.
    EXPECT_EQ(listed.size(), 3);
}
