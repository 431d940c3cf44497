/*
 * Drives the detail and summary statistics windows through their own controls and compares tables,
 * grid footers and captions with sums known from the six fixture slips or queried from the data
 * file. Each test opens its window with the first run already finished, sets conditions and a
 * kind, and starts a run. Runs are done by workers, so Click waits for them before returning; a
 * menu action triggered directly needs its own workersDone. The opening conditions stay in force
 * until a test clears or changes them.
 */
#include "StatsFixture.h"

#include "tests/support/DataFileAccess.h"
#include "tests/support/ErrorLogText.h"
#include "tests/support/TypeText.h"

#include "core/lookup/AA_TwoQuery.h"
#include "core/shell/Rights.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/PopupEdit.h"
#include "slips/SS_SaleDetail1.h"
#include "slips/SS_SaleTotal1.h"
#include "tests/support/WaitTimes.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

double Number(const QString &text)
{
    return QString(text).remove(u',').toDouble();
}

// A failed ASSERT in this helper leaves Click alone; the calling test goes on.
void Click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
}

// Picks name in box's two-level lookup as an operator does: Down, the name typed, Enter.
void Pick(SaleStatsWindow *w, PopupEdit *box, const QString &name)
{
    LookupFrame *lookup = w->Frm_AA_TwoQuery1;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    // Opening the lookup starts a load, and typing before it ends would race with it.
    ASSERT_TRUE(QTest::qWaitFor([lookup] { return !lookup->isLoading(); }, kSettleMs));
    TypeText(lookup->Edit1, name);
    // Typing filters through another load. Enter has to wait for it, or it could choose from the
    // earlier rows.
    ASSERT_TRUE(QTest::qWaitFor([lookup] { return !lookup->isLoading(); }, kSettleMs));
    QTest::keyClick(lookup->Edit1, Qt::Key_Return);
    ASSERT_EQ(box->text(), name);
}

// "统计" over every slip: all conditions cleared, the kind chosen.
void RunOverEverything(SaleStatsWindow *w, int kind)
{
    // Clearing comes first so that no opening date or state limits the run. The kind is the
    // button's id in the group and must exist there.
    Click(w->SpeedButton27);
    w->RadioButtons->button(kind)->setChecked(true);
    Click(w->SpeedButton3);
}

// Compares the whole caption among the menu's direct entries, and gives null if none matches.
QAction *MenuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Reads the table's own row order, which need not be the grid's view order, and turns numbers into
// text, so callers expect "50" and not 50.
QStringList Column(const db::MemTable &table, const QString &field)
{
    QStringList values;
    for (int row = 0; row < table.rowCount(); ++row)
        values << table.value(row, field).toString();
    return values;
}

} // namespace

TEST_F(StatsFixture, DetailOpensOnThisMonthsValidLinesGroupedByItemCodeWithSubtotals)
{
    auto *w = open<TFrm_SS_SaleDetail1>(QStringLiteral("TFrm_SS_SaleDetail1"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("单据明细统计"));
    EXPECT_TRUE(w->CheckBox1->isChecked());
    // The fixture's clock stands at 20 March 2026, which makes these dates fixed.
    EXPECT_EQ(w->DateTimePicker1->date(), QDate(2026, 3, 1));
    EXPECT_EQ(w->DateTimePicker2->date(), QDate(2026, 3, 20));
    EXPECT_EQ(w->Box_BillState->currentText(), QStringLiteral("未作废"));
    // Slips 1 and 2: slip 3 is voided, 6 lies after today, 4 and 5 in earlier months.
    EXPECT_EQ(Column(w->FDM_Master1, QStringLiteral("billcode")),
              (QStringList{QStringLiteral("FK-0001"), QStringLiteral("FK-0001"), QStringLiteral("FK-0002")}));
    EXPECT_EQ(w->LB_Msg->text(), QStringLiteral("项目编号统计"));
    ASSERT_EQ(w->cxGrid1->groupCount(), 2);
    // XM1 gathers one line each from slips 1 and 2, 20 + 30 = 50. XM2 has the other line of slip
    // 1, 5, and the grid's footer adds them up to 55.
    EXPECT_EQ(w->cxGrid1->groupSourceRows(0).size(), 2);
    const QStringList amounts = groupFooterTexts(w->cxGrid1, QStringLiteral("amt"));
    ASSERT_EQ(amounts.size(), 2);
    EXPECT_DOUBLE_EQ(Number(amounts.at(0)), 50);
    EXPECT_DOUBLE_EQ(Number(amounts.at(1)), 5);
    EXPECT_EQ(groupFooterTexts(w->cxGrid1, QStringLiteral("billcode")),
              (QStringList{QStringLiteral("小计"), QStringLiteral("小计")}));
    EXPECT_EQ(w->cxGrid1->footerText(w->cxGrid1->columnOfField(QStringLiteral("billcode"))), QStringLiteral("合计"));
    EXPECT_DOUBLE_EQ(w->cxGrid1->footerValue(w->cxGrid1->columnOfField(QStringLiteral("amt"))).toDouble(), 55);
}

TEST_F(StatsFixture, DetailGroupedByPayeeSumsAsTheSlipsDoAndRefreshKeepsTheGrouping)
{
    auto *w = open<TFrm_SS_SaleDetail1>(QStringLiteral("TFrm_SS_SaleDetail1"));
    ASSERT_TRUE(w);
    // Kind 2 groups by payee: 甲公司, 乙公司 and 丙公司, hence three groups below.
    RunOverEverything(w, 2);
    EXPECT_FALSE(w->CheckBox1->isChecked());
    EXPECT_FALSE(w->CheckBox14->isChecked());
    // Every line of every slip, voided ones included.
    EXPECT_EQ(w->FDM_Master1.rowCount(), scalar(QStringLiteral("select count(*) from ss_saledetail")).toInt());
    EXPECT_EQ(w->LB_Msg->text(), QStringLiteral("收款单位统计"));
    grid::DataGrid *grid = w->cxGrid1;
    ASSERT_EQ(grid->groupCount(), 3);
    const QStringList amounts = groupFooterTexts(grid, QStringLiteral("amt"));
    const QStringList quantities = groupFooterTexts(grid, QStringLiteral("qty"));
    ASSERT_EQ(amounts.size(), 3);
    // The order of the groups is not assumed. The payee is read from a group's first source row
    // and the expected sums are queried for that payee, such as 20 + 5 + 7 + 1 = 33 for 甲公司.
    for (int group = 0; group < 3; ++group) {
        const QString payee = w->FDM_Master1.value(grid->groupSourceRows(group).first(), QStringLiteral("kh_name")).toString();
        // %1 takes the sum expression, so one statement serves amount and quantity, while the
        // payee is bound.
        const QString sums = QStringLiteral("select %1 from ss_saledetail a join ss_sale b on a.saleid=b.saleid where b.kh_name=?");
        EXPECT_DOUBLE_EQ(Number(amounts.at(group)), scalar(sums.arg(QStringLiteral("sum(a.amt)")), {payee}).toDouble()) << payee.toStdString();
        EXPECT_DOUBLE_EQ(Number(quantities.at(group)), scalar(sums.arg(QStringLiteral("sum(a.qty)")), {payee}).toDouble()) << payee.toStdString();
    }
    EXPECT_DOUBLE_EQ(grid->footerValue(grid->columnOfField(QStringLiteral("amt"))).toDouble(),
                     scalar(QStringLiteral("select sum(amt) from ss_saledetail")).toDouble());

    // "刷新" takes the new kind's caption but keeps the grouping of the last layout.
    w->RadioButtons->button(0)->setChecked(true);
    MenuAction(w->PopupMenu1, QStringLiteral("刷新"))->trigger();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(w->LB_Msg->text(), QStringLiteral("项目编号统计"));
    EXPECT_EQ(grid->column(grid->groupColumn()).field, QStringLiteral("kh_name"));

    // "收拢" folds every group; clearing "分组小计" gives the flat list with totals only.
    MenuAction(w->PopupMenu1, QStringLiteral("收拢"))->trigger();
    // A folded group takes one view row, so three groups leave three.
    EXPECT_EQ(grid->viewRowCount(), 3);
    Click(w->CheckBox23);
    // -1 means that no column groups the rows; each record then has a view row of its own.
    EXPECT_EQ(grid->groupColumn(), -1);
    EXPECT_EQ(grid->viewRowCount(), w->FDM_Master1.rowCount());
    EXPECT_DOUBLE_EQ(grid->footerValue(grid->columnOfField(QStringLiteral("amt"))).toDouble(),
                     scalar(QStringLiteral("select sum(amt) from ss_saledetail")).toDouble());
}

TEST_F(StatsFixture, TypedQuotesStayValuesAndExportNeedsItsRight)
{
    auto *w = open<TFrm_SS_SaleDetail1>(QStringLiteral("TFrm_SS_SaleDetail1"));
    ASSERT_TRUE(w);
    w->CheckBox4->setChecked(true);
    // Pasted into the statement, this text would close the literal and make the condition true for
    // other slips. Bound, it is a code that no slip contains.
    w->Edit2->setText(QStringLiteral("FK-0001' or '1'='1"));
    Click(w->SpeedButton3);
    EXPECT_EQ(w->FDM_Master1.rowCount(), 0);
    // No rows could also come from a failed statement, so the presence of the column is checked as
    // well.
    EXPECT_EQ(w->FDM_Master1.fieldIndex(QStringLiteral("billcode")) >= 0, true) << "the statement ran";

    // The box matches part of a code: 0002 finds FK-0002, which has one line and lies within the
    // opening dates and state.
    w->Edit2->setText(QStringLiteral("0002"));
    Click(w->SpeedButton3);
    EXPECT_EQ(w->FDM_Master1.rowCount(), 1);

    // The administrator flag is withdrawn after the window has opened, so the right has to be
    // checked at the click.
    folder.setOperator(QStringLiteral("李四"), false);
    // Has to exist before the click so that it receives the message box.
    DialogScript script;
    Click(w->SpeedButton2);
    // Comparing the whole list also shows that no further dialog followed the refusal.
    EXPECT_EQ(script.texts(), QStringList{RightRefusalText(RefusalPathStaff, QStringLiteral("单据明细统计"), QStringLiteral("导出"))});
    EXPECT_EQ(script.kinds(), QList<DialogScript::Kind>{DialogScript::Kind::Information});
}

TEST_F(StatsFixture, SummaryOpensPerItemCodeWithoutTheMonthColumn)
{
    auto *w = open<TFrm_SS_SaleTotal1>(QStringLiteral("TFrm_SS_SaleTotal1"));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->CheckBox23->isChecked());
    // Errors written to the log while the window opened would show here even if the grid looked
    // right.
    EXPECT_EQ(ErrorLogText(), QString());
    EXPECT_EQ(w->CheckBox19->text(), QStringLiteral("付款说明："));
    // XM3 is absent because its slips are the voided slip 3 and slip 5 from January. The amounts
    // are 20 + 30 and 5, the quantities 2 + 3 and 1.
    EXPECT_EQ(Column(w->FDM_Master1, QStringLiteral("by_name")), (QStringList{QStringLiteral("XM1"), QStringLiteral("XM2")}));
    EXPECT_EQ(Column(w->FDM_Master1, QStringLiteral("by_totalamt")), (QStringList{QStringLiteral("50"), QStringLiteral("5")}));
    EXPECT_EQ(Column(w->FDM_Master1, QStringLiteral("by_totalqty")), (QStringList{QStringLiteral("5"), QStringLiteral("1")}));
    grid::DataGrid *grid = w->cxGrid1;
    EXPECT_FALSE(grid->column(grid->columnOfField(QStringLiteral("by_date"))).visible);
    EXPECT_EQ(grid->footerText(grid->columnOfField(QStringLiteral("by_name"))), QStringLiteral("合计"));
    EXPECT_DOUBLE_EQ(grid->footerValue(grid->columnOfField(QStringLiteral("by_totalamt"))).toDouble(), 55);
}

TEST_F(StatsFixture, SummaryByMonthOverThreeMonthsAndSplitByMonth)
{
    auto *w = open<TFrm_SS_SaleTotal1>(QStringLiteral("TFrm_SS_SaleTotal1"));
    ASSERT_TRUE(w);
    RunOverEverything(w, 9);
    EXPECT_EQ(w->LB_Msg->text(), QStringLiteral("年月统计"));
    EXPECT_EQ(Column(w->FDM_Master1, QStringLiteral("by_name")),
              (QStringList{QStringLiteral("2026-01"), QStringLiteral("2026-02"), QStringLiteral("2026-03")}));
    // January is 9 + 8 = 17, February 40, and March 25 + 30 + 7 + 1 = 63, which includes the
    // voided slip and the one dated after today.
    EXPECT_EQ(Column(w->FDM_Master1, QStringLiteral("by_totalamt")),
              (QStringList{QStringLiteral("17"), QStringLiteral("40"), QStringLiteral("63")}));
    EXPECT_EQ(Column(w->FDM_Master1, QStringLiteral("by_totalqty")),
              (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("8")}));

    // The month switch reloads at once, per month and payee, newest month first.
    w->RadioButtons->button(2)->setChecked(true);
    Click(w->CheckBox23);
    EXPECT_EQ(w->LB_Msg->text(), QStringLiteral("收款单位统计【按年月分组小计】"));
    EXPECT_EQ(Column(w->FDM_Master1, QStringLiteral("by_date")),
              (QStringList{QStringLiteral("2026-03"), QStringLiteral("2026-03"), QStringLiteral("2026-02"),
                           QStringLiteral("2026-01")}));
    EXPECT_EQ(Column(w->FDM_Master1, QStringLiteral("by_name")),
              (QStringList{QStringLiteral("乙公司"), QStringLiteral("甲公司"), QStringLiteral("乙公司"), QStringLiteral("丙公司")}));
    // March splits into 30 for 乙公司 and 25 + 7 + 1 = 33 for 甲公司, so the month's subtotal is again
    // 63.
    EXPECT_EQ(Column(w->FDM_Master1, QStringLiteral("by_totalamt")),
              (QStringList{QStringLiteral("30"), QStringLiteral("33"), QStringLiteral("40"), QStringLiteral("17")}));
    grid::DataGrid *grid = w->cxGrid1;
    EXPECT_TRUE(grid->column(grid->columnOfField(QStringLiteral("by_date"))).visible);
    ASSERT_EQ(grid->groupCount(), 3);
    QStringList monthAmounts;
    // Passing through Number drops the footer's own number format, leaving plain texts to compare.
    for (const QString &text : groupFooterTexts(grid, QStringLiteral("by_totalamt")))
        monthAmounts << QString::number(Number(text));
    // Sorting makes the check independent of the order of the groups. Text order equals number
    // order here because all three have two digits.
    monthAmounts.sort();
    EXPECT_EQ(monthAmounts, (QStringList{QStringLiteral("17"), QStringLiteral("40"), QStringLiteral("63")}));
    EXPECT_EQ(groupFooterTexts(grid, QStringLiteral("by_date")),
              (QStringList{QStringLiteral("小计"), QStringLiteral("小计"), QStringLiteral("小计")}));
}

TEST_F(StatsFixture, ASlipVoidedLateOnTheRangesLastDayIsCounted)
{
    auto *w = open<TFrm_SS_SaleTotal1>(QStringLiteral("TFrm_SS_SaleTotal1"));
    ASSERT_TRUE(w);
    // Removes the opening bill-date range and state, so that the void date and the state chosen
    // below are the conditions that count.
    Click(w->SpeedButton27);
    w->CheckBox9->setChecked(true);
    w->DateTimePicker3->setDate(QDate(2026, 3, 1));
    // Slip 3 was voided at 23:10 on this day, so it is found only if the range runs to the end of
    // its last day.
    w->DateTimePicker4->setDate(QDate(2026, 3, 31));
    w->CheckBox14->setChecked(true);
    w->Box_BillState->setCurrentText(QStringLiteral("已作废"));
    w->RadioButtons->button(2)->setChecked(true);
    Click(w->SpeedButton3);
    EXPECT_EQ(Column(w->FDM_Master1, QStringLiteral("by_name")), QStringList{QStringLiteral("甲公司")});
    EXPECT_EQ(Column(w->FDM_Master1, QStringLiteral("by_totalamt")), QStringList{QStringLiteral("7")});

    // A dimension empty for some slips forms a row of its own.
    RunOverEverything(w, 3);
    // Slip 1 alone has a supervisor. The other five store NULL and share one row with an empty
    // name, which comes first.
    EXPECT_EQ(w->FDM_Master1.rowCount(), 2);
    EXPECT_TRUE(w->FDM_Master1.value(0, QStringLiteral("by_name")).toString().isEmpty());
}

TEST_F(StatsFixture, APayeePickFillsItsBankDataAndTheOperatorListHoldsWhoMayLogIn)
{
    // The company and the staff are written before the window opens, so its lookups can find them.
    exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,bank_name,bank_no,tax_no,useflag) "
                        "values(1,'DW1','甲公司','工商银行','6222 0001','TAX-甲',0)"));
    // Both names begin with 赵 and both have useflag 0, so loginflag is the one flag that tells
    // them apart.
    exec(QStringLiteral("insert into aa_staff(staffid,tablecode,name,loginflag,useflag) "
                        "values(90,'YG90','赵开单',1,0),(91,'YG91','赵不登',0,0)"));
    auto *w = open<TFrm_SS_SaleDetail1>(QStringLiteral("TFrm_SS_SaleDetail1"));
    ASSERT_TRUE(w);
    // A pick must also fill the three boxes with the bank, account and tax number of the company
    // row.
    Pick(w, w->Box_Company, QStringLiteral("甲公司"));
    EXPECT_EQ(QStringList({w->Edit5->text(), w->Edit3->text(), w->Edit4->text()}),
              QStringList({QStringLiteral("工商银行"), QStringLiteral("6222 0001"), QStringLiteral("TAX-甲")}));

    Pick(w, w->Box_KDR, QStringLiteral("赵开单"));
    // The same frame served the payee box before, so it must now show operators instead of
    // companies.
    LookupFrame *lookup = w->Frm_AA_TwoQuery1;
    QTest::keyClick(w->Box_KDR, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([lookup] { return !lookup->isLoading(); }, kSettleMs));
    // Typing the shared first character would match both staff rows; the single row left shows
    // that the one without login is held back.
    TypeText(lookup->Edit1, QStringLiteral("赵"));
    ASSERT_TRUE(QTest::qWaitFor([lookup] { return !lookup->isLoading(); }, kSettleMs));
    ASSERT_EQ(lookup->FDM_Pop.rowCount(), 1);
    EXPECT_EQ(lookup->FDM_Pop.value(0, QStringLiteral("name")).toString(), QStringLiteral("赵开单"));
    // Leaves the lookup without making another pick before the fixture deletes the window.
    QTest::keyClick(lookup->Edit1, Qt::Key_Escape);
}
