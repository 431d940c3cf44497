/*
 * Drives the batch payment window from a seeded data file through to the rows it stores. The
 * fixture fills the tables first, because the window reads categories and templates when it opens;
 * a test then opens it, picks a category, ticks payees and presses save. Loading and saving go
 * through workers, so the helpers wait for workersDone() before anything is read. Results are
 * checked twice: by the dialog texts a DialogScript collected, and by SQL on ss_sale and
 * ss_saledetail.
 */
#include "tests/support/DataFileAccess.h"
#include "tests/support/TempProgramFolder.h"

#include "core/shell/ModuleRegistry.h"
#include "core/shell/Rights.h"
#include "core/work/Clt_ShowBillInfo.h"
#include "core/work/WaitLoading1.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/PopupEdit.h"
#include "slips/SS_SaleInfo3.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Both texts are compared whole with what the dialogs showed, so a change of wording in the window
// has to be made here too.
const QString SaveQuestion = QStringLiteral("是否确定批量保存当前已勾选收款单位列表的付款单？");
const QString Saved = QStringLiteral("保存成功！请在单据查询中查看！");

// A program folder with payee categories 供应商 (01) > 本地供应商 (0101) and 客户 (02), payees 1-5
// under 供应商 or below it (3 without bank data and with a quote in its name), 6 under 客户, 7 out
// of use, and two payment templates: the default "房租模板" with two lines, "空模板" without lines.
class BatchSlipTest : public ::testing::Test
{
protected:
    BatchSlipTest()
    {
        // Made before any window exists; the destructor expects the shared wait count to be back
        // at 0 once the window is gone.
        CreateSharedWaitWindow();
        folder.setOperator(QStringLiteral("管理员"), true);
        RegisterBatchSlip();
        // A child's levelcode starts with its parent's (0101 lies under 01), and parentid tells
        // the same relation. The two must agree when categories are added here.
        exec(QStringLiteral("insert into aa_companytype(companytypeid,name,parentid,tablecode,levelcode) values"
                            "(1,'供应商',0,'01','01'),(2,'本地供应商',1,'0101','0101'),(3,'客户',0,'02','02')"));
        const QStringList names = {QStringLiteral("收款一"), QStringLiteral("收款二"), QStringLiteral("O'Brien公司"),
                                   QStringLiteral("收款四"), QStringLiteral("收款五"), QStringLiteral("客户六"),
                                   QStringLiteral("停用七")};
        // Runs parallel to names: entry i belongs to payee i + 1. For i = 3 that is payee 4, 收款四,
        // in category 2.
        const int types[] = {1, 2, 1, 2, 1, 3, 1};
        for (int i = 0; i < names.size(); ++i) {
            // Payee 3 gets NULL in all three bank columns, not empty text; the first test counts
            // slips by "is null".
            const bool bank = i != 2;
            exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,companytypeid,bank_name,bank_no,tax_no,"
                                "useflag) values(?,?,?,?,?,?,?,?)"),
                 {i + 1, QStringLiteral("DW%1").arg(i + 1), names.at(i), types[i],
                  bank ? QVariant(QStringLiteral("银行%1").arg(i + 1)) : QVariant(),
                  bank ? QVariant(QStringLiteral("6222%1").arg(i + 1)) : QVariant(),
                  bank ? QVariant(QStringLiteral("TAX%1").arg(i + 1)) : QVariant(), i == 6 ? 1 : 0});
        }
        // The default template has the higher id, so a window that simply took the first template
        // would fail the check on Box_ChargeModal.
        exec(QStringLiteral("insert into aa_chargemodal(chargemodalid,name,defaultflag,useflag) values"
                            "(1,'空模板',0,0),(2,'房租模板',1,0)"));
        // The totals expected on a slip come from here: quantity 1 + 2 = 3, amount 1000 + 2 × 50.5
        // = 1101.
        exec(QStringLiteral("insert into aa_chargemodaldetail(chargemodaldetailid,chargemodalid,tablecode,name,unit_name,"
                            "qty,price,amt) values(1,2,'XM1','房租','月',1,1000,1000),(2,2,'XM2','水电','吨',2,50.5,101)"));
    }

    // Workers must finish before the window they report to is deleted, and the wait count is read
    // only after that. If open() failed, the pointer is null and the delete does nothing.
    ~BatchSlipTest() override
    {
        EXPECT_TRUE(workersDone());
        delete window.data();
        EXPECT_EQ(SharedWaitCount(), 0);
    }

    // Returns void because the ASSERT macros need it; the same holds for clickNode().
    void open()
    {
        // The cast gives null for an object of another class, so the next check covers a wrong
        // registration as well as a missing one.
        window = qobject_cast<TFrm_SS_SaleInfo3 *>(CreateRegisteredForm(QStringLiteral("TFrm_SS_SaleInfo3"), nullptr));
        ASSERT_TRUE(window);
        window->resize(1200, 700);
        window->show();
        ASSERT_TRUE(workersDone());
    }

    // Picks a category as a user would. The caption must occur once in the whole tree; the exact
    // match keeps 供应商 from also finding 本地供应商.
    void clickNode(const QString &caption)
    {
        const QList<QTreeWidgetItem *> found
            = window->TreeView1->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        window->TreeView1->setCurrentItem(found.first());
        // Making an item current in code does not emit itemClicked, so the signal is sent by hand.
        emit window->TreeView1->itemClicked(found.first(), 0);
        ASSERT_TRUE(workersDone());
    }

    // Names in the order shown on screen. Each view row is mapped to its source row first, because
    // FDM_Master1 is addressed by source row and the two orders need not agree.
    QStringList listedPayees() const
    {
        QStringList names;
        for (int row = 0; row < window->cxGrid1->viewRowCount(); ++row)
            names << window->FDM_Master1.value(window->cxGrid1->sourceRowOfViewRow(row), QStringLiteral("name")).toString();
        return names;
    }

    // "保存(&S)" answered Yes; the failure list, when one comes, is read and closed.
    QStringList save(DialogScript &script)
    {
        // The answer is queued before the click, since the question appears while the click is
        // being handled.
        script.answerYes();
        QStringList failures;
        // A modal list would hold up the calls below until it is closed. The timer fires in
        // whichever event loop is running at that moment, so it can read and close the list from
        // inside.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // The cast picks out the failure list and leaves other modal windows alone.
            if (auto *list = qobject_cast<TFrm_Clt_ShowBillInfo *>(QApplication::activeModalWidget())) {
                failures = list->Memo1->toPlainText().split(u'\n', Qt::SkipEmptyParts);
                for (QString &line : failures)
                    line = line.trimmed();
                list->close();
            }
        });
        closer.start(20);
        QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
        EXPECT_TRUE(workersDone());
        // Gives results still queued after the workers ended, and a list they may open, time to
        // reach the timer. The timer is local, so it stops before the variables it refers to are
        // gone.
        QTest::qWait(100);
        return failures;
    }

    // Reads one column as text, one query per row. The row count is that of ss_sale, so the
    // statement must give one row per slip, and it needs its own "order by" where order matters.
    // NULL comes back as an empty string, as for the bank name of payee 3.
    QStringList column(const QString &sql)
    {
        QStringList values;
        const int count = scalar(QStringLiteral("select count(*) from ss_sale")).toInt();
        for (int i = 0; i < count; ++i)
            values << scalar(sql + QStringLiteral(" limit 1 offset ?"), {i}).toString();
        return values;
    }

    TempProgramFolder folder;
    // A QPointer turns null if the window is deleted elsewhere, so the destructor cannot delete it
    // twice.
    QPointer<TFrm_SS_SaleInfo3> window;
};

} // namespace

TEST_F(BatchSlipTest, FivePayeesGetFiveSlipsWithConsecutiveNumbersAndTheTemplatesLines)
{
    open();
    EXPECT_EQ(window->Box_ChargeModal->currentText(), QStringLiteral("房租模板"));
    EXPECT_EQ(window->FDM_Detail1.rowCount(), 2);
    EXPECT_TRUE(listedPayees().isEmpty());

    // A category lists its own payees in use and those of the categories below it.
    clickNode(QStringLiteral("本地供应商"));
    EXPECT_EQ(listedPayees(), (QStringList{QStringLiteral("收款二"), QStringLiteral("收款四")}));
    clickNode(QStringLiteral("供应商"));
    const QStringList payees = {QStringLiteral("收款一"), QStringLiteral("收款二"), QStringLiteral("O'Brien公司"),
                                QStringLiteral("收款四"), QStringLiteral("收款五")};
    ASSERT_EQ(listedPayees(), payees);

    window->Box_ZG->setText(QStringLiteral("王主管"));
    // A cleared box has to reach the slip as NULL; the header query below asks for "skfs_name is
    // null".
    window->Box_SKFS->clear();
    window->cxGrid1->setAllTicked(true);
    DialogScript script;
    EXPECT_TRUE(save(script).isEmpty());
    EXPECT_EQ(script.texts(), (QStringList{SaveQuestion, Saved}));
    // A run without failures locks the save button; the next test shows that it stays enabled
    // after a failure.
    EXPECT_FALSE(window->BitBtn1->isEnabled());

    // Ordering by saleid gives the order of saving, which must be the order of the list.
    EXPECT_EQ(column(QStringLiteral("select kh_name from ss_sale order by saleid")), payees);
    const QStringList codes = column(QStringLiteral("select billcode from ss_sale order by saleid"));
    // The lazy prefix leaves the whole closing run of digits to the second group: "AB0009" gives
    // "AB" and 9, "AB0010" gives "AB" and 10. A greedy prefix would keep all but the last digit
    // and break at that step.
    const QRegularExpression number(QStringLiteral("^(.*?)(\\d+)$"));
    for (int i = 1; i < codes.size(); ++i) {
        const auto previous = number.match(codes.at(i - 1));
        const auto current = number.match(codes.at(i));
        ASSERT_TRUE(previous.hasMatch() && current.hasMatch()) << codes.at(i).toStdString();
        EXPECT_EQ(current.captured(1), previous.captured(1));
        EXPECT_EQ(current.captured(2).toLongLong(), previous.captured(2).toLongLong() + 1);
    }
    EXPECT_EQ(column(QStringLiteral("select bank_name from ss_sale order by saleid")),
              (QStringList{QStringLiteral("银行1"), QStringLiteral("银行2"), QString(), QStringLiteral("银行4"),
                           QStringLiteral("银行5")}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ss_sale where bank_name is null and bank_no is null and tax_no is null"))
                  .toInt(),
              1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ss_sale where zg_name='王主管' and skfs_name is null and billtype=0"
                                    " and op_name='管理员' and totalqty=3 and totalamt=1101 and cnamt<>''"))
                  .toInt(),
              5);
    // Five slips with two lines each make 10. The plain count below it shows that there are no
    // further lines, with or without a slip.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ss_saledetail d join ss_sale s on s.saleid=d.saleid where "
                                    "(d.tablecode='XM1' and d.amt=1000 and d.name='房租') or (d.tablecode='XM2' and "
                                    "d.amt=101 and d.qty=2)"))
                  .toInt(),
              10);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ss_saledetail")).toInt(), 10);
}

TEST_F(BatchSlipTest, AfterAFailedPayeeSavingAgainMakesExactlyOneSlipPerPayee)
{
    open();
    clickNode(QStringLiteral("供应商"));
    window->cxGrid1->setAllTicked(true);
    // Refuses one payee by name, so the insert fails inside the database while the other four go
    // through. The doubled quote is SQL's way to write the one in the name.
    exec(QStringLiteral("create trigger refuse_third before insert on ss_sale when new.kh_name='O''Brien公司' "
                        "begin select raise(abort,'refused'); end"));
    DialogScript script;
    EXPECT_EQ(save(script), QStringList{QStringLiteral("序号3：保存失败！")});
    EXPECT_FALSE(script.texts().contains(Saved));
    EXPECT_TRUE(window->BitBtn1->isEnabled());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ss_sale")).toInt(), 4);
    // The saved payees are unticked; the failed one stays ticked.
    EXPECT_EQ(window->cxGrid1->tickedValues(QStringLiteral("companyid")), QVariantList{3});

    // Ticking everything again still saves only the payee that has no slip yet.
    exec(QStringLiteral("drop trigger refuse_third"));
    // This ticks the four saved payees again. Were they not skipped, the table would hold 4 + 5 =
    // 9 slips instead of 5.
    window->cxGrid1->setAllTicked(true);
    script.clear();
    EXPECT_TRUE(save(script).isEmpty());
    EXPECT_EQ(script.lastText(), Saved);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ss_sale")).toInt(), 5);
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct kh_name) from ss_sale")).toInt(), 5);
    // The set grows over both runs: four payees from the first and one from the second.
    EXPECT_EQ(window->SavedPayees().size(), 5);
}

TEST_F(BatchSlipTest, APayeeDeletedMeanwhileIsListedAndTheOthersAreSaved)
{
    open();
    clickNode(QStringLiteral("本地供应商"));
    window->cxGrid1->setAllTicked(true);
    // Deleted after the list was loaded, so the row is still shown and ticked when saving starts.
    exec(QStringLiteral("delete from aa_company where companyid=4"));
    DialogScript script;
    // The number is the position in the list, not the company id: payee 4 stands in row 2 here.
    EXPECT_EQ(save(script), QStringList{QStringLiteral("序号2：该收款单位已不存在，未保存！")});
    EXPECT_EQ(column(QStringLiteral("select kh_name from ss_sale")), QStringList{QStringLiteral("收款二")});
}

// The cases build on one another: each keeps the state of the one before and changes one thing, so
// their order matters.
TEST_F(BatchSlipTest, ChecksComeInTheirOrderAndNothingIsSaved)
{
    open();
    DialogScript script;
    // The script is cleared after the preparation, so that only texts from the save itself count.
    auto refusal = [&](const std::function<void()> &prepare) {
        prepare();
        script.clear();
        save(script);
        return script.lastText();
    };
    EXPECT_EQ(refusal([] {}), QStringLiteral("收款单位列表不能为空，请查询！"));
    clickNode(QStringLiteral("客户"));
    EXPECT_EQ(refusal([] {}), QStringLiteral("请先勾选收款单位列表！"));
    window->cxGrid1->setAllTicked(true);
    EXPECT_EQ(refusal([this] {
                  window->Box_ChargeModal->setCurrentText(QStringLiteral("空模板"));
                  ASSERT_TRUE(workersDone());
              }),
              QStringLiteral("付款明细不能为空，请选择付款模板！"));
    EXPECT_EQ(refusal([this] {
                  window->Box_ChargeModal->setCurrentText(QStringLiteral("房租模板"));
                  ASSERT_TRUE(workersDone());
                  window->FDM_Detail1.setCurrentRow(0);
                  window->FDM_Detail1.edit();
                  // With quantity 1 the first line comes to -2000; together with the 101 of the
                  // second the total is -1899.
                  window->FDM_Detail1.setFieldValue(QStringLiteral("price"), -2000);
                  window->FDM_Detail1.post();
              }),
              QStringLiteral("总金额不能为负数！"));
    // The total is still negative at this point, so getting the refusal of rights shows that
    // rights are checked ahead of the total.
    folder.setOperator(QStringLiteral("李四"), false);
    EXPECT_EQ(refusal([] {}), RightRefusalText(RefusalPathStaff, QStringLiteral("付款开单"), QStringLiteral("新增")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ss_sale")).toInt(), 0);
}

TEST_F(BatchSlipTest, EnterWalksTheHeaderAndEndsOnSaveOrOnExitWhenSavingIsLocked)
{
    open();
    window->EditOP->setFocus();
    QTest::keyClick(window->EditOP, Qt::Key_Return);
    // The window's own focusWidget() is asked because it also answers when the window is not the
    // active one.
    EXPECT_EQ(window->focusWidget(), window->Box_ZG);
    window->Box_SKFS->setFocus();
    QTest::keyClick(window->Box_SKFS, Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), window->Edit2);
    // The key goes to the inner line edit, which takes the typing, while the focus is reported for
    // Edit2 itself.
    QTest::keyClick(window->Edit2->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), window->BitBtn1);
    // A disabled button cannot take the focus, so Enter has to lead past it to BitBtn3.
    window->BitBtn1->setEnabled(false);
    window->Edit2->setFocus();
    QTest::keyClick(window->Edit2->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), window->BitBtn3);
}
