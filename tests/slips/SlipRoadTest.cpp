/*
 * Drives the real main window with key presses and mouse clicks, from the ribbon to the stored and
 * printed slip. The fixture puts payees and items into the data file and starts the window;
 * helpers then open a slip, pick rows from the lookups and save. Loading and saving run in
 * workers, so a helper waits for them to end before the next step reads a box or the data file.
 * The later tests leave typed slips open and check which questions come, and in what order, when
 * the program is closed or its lock is cancelled.
 */
#include "SlipFixture.h"
#include "tests/support/DataFileAccess.h"
#include "slips/AA_ModalAdd1.h"
#include "slips/AmountStrip.h"
#include "slips/PrintBill.h"
#include "slips/SS_SaleInfo1.h"
#include "slips/SS_SaleInfo2.h"
#include "slips/SS_SaleQuery1.h"
#include "slips/SlipForms.h"
#include "core/data/AmountText.h"
#include "core/lookup/AA_OneQuery.h"
#include "core/lookup/AA_TwoQuery.h"
#include "core/shell/Clt_LoginUser.h"
#include "core/shell/Main.h"
#include "core/shell/MainCommands.h"
#include "core/session/Globals.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/PopupEdit.h"
#include "platform/ui/Worker.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TypeText.h"
#include "tests/support/WaitTimes.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// The road of a slip as an operator walks it: the ribbon of the real main window opens the slip
// window, the header and the lines are filled through the lookups, the slip is saved and printed.
class SlipRoadTest : public SlipFixture
{
protected:
    // Prepares what the main window relies on before it is created: the slip forms, the shared
    // wait window, a login that succeeds without a dialog and the lookup rows. The namecode values
    // are the initials typed by the tests, for example hzxh for HZXHJCYXGS. The item prices 120.5,
    // 300 and 80 add up to the 500.5 that the first test expects.
    SlipRoadTest()
    {
        RegisterSlipForms([] { return SlipKind.load(); });
        CreateSharedWaitWindow();
        TFrm_Main::SetLoginRunner([](int) { return true; });
        exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,namecode,bank_name,bank_no,tax_no,useflag) "
                            "values(1,'DW0001','杭州西湖建材有限公司','HZXHJCYXGS','中国银行杭州分行','6216610000001234',"
                            "'91330100A',0),(2,'DW0002','南方木业','NFMY','建设银行','6217002','91440000B',0)"));
        exec(QStringLiteral("insert into aa_goods(goodsid,tablecode,name,namecode,goodsmodal,unit_name,price,useflag) "
                            "values(1,'XM0001','运输费','YSF','长途','次',120.5,0),(2,'XM0002','装卸费','ZXF','','吨',300,0),"
                            "(3,'XM0003','仓储费','CCF','月结','月',80,0)"));
        main = std::make_unique<TFrm_Main>();
        // Code that reaches the main window through the global pointer must find this one, so it
        // is set before the window is shown.
        Frm_Main = main.get();
        main->show();
        EXPECT_TRUE(workersDone());
    }

    // Workers may still use the window, so they are waited for before it is destroyed. The pointer
    // and the login runner outlive the fixture and are put back for the next test.
    ~SlipRoadTest() override
    {
        WaitForAllWorkers();
        main.reset();
        Frm_Main = nullptr;
        TFrm_Main::SetLoginRunner({});
    }


    // Runs the ribbon command and returns the slip frame of the window it brought to the front.
    template <class Frame>
    Frame *OpenFromRibbon(const QString &caption)
    {
        // The command may create a window or bring an open one forward. Either way the active
        // sub-window is the one asked for, and a null result tells the caller that something else
        // is in front.
        main->RunCommand(caption);
        QMdiSubWindow *active = main->mdiArea()->activeSubWindow();
        auto *window = active ? qobject_cast<TFrm_AA_ModalAdd1 *>(active->widget()) : nullptr;
        EXPECT_TRUE(window) << caption.toStdString();
        if (!window)
            return nullptr;
        auto *frame = qobject_cast<Frame *>(window->Frame());
        EXPECT_TRUE(QTest::qWaitFor([frame] { return !frame->IsResetting() && !HasRunningWorkerWithin(frame); }, kSettleMs));
        return frame;
    }

    // Down in the box drops the list; the typed text searches it and Enter takes the first row.
    static void Pick(LookupFrame *lookup, QWidget *from, const QString &typed, Qt::KeyboardModifiers modifiers = {})
    {
        // The list loads when it drops and again for the typed text, hence the two waits. Enter
        // pressed too early would take a row of the unfiltered list. A failed ASSERT leaves just
        // this helper, so the caller goes on with its own checks.
        QTest::keyClick(from, Qt::Key_Down, modifiers);
        ASSERT_TRUE(lookup->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([lookup] { return !lookup->isLoading(); }, kSettleMs));
        TypeText(lookup->Edit1, typed);
        ASSERT_TRUE(QTest::qWaitFor([lookup] { return !lookup->isLoading(); }, kSettleMs));
        QTest::keyClick(lookup->Edit1, Qt::Key_Return);
    }

    static QLineEdit *OpenCellEditor(grid::DataGrid *grid)
    {
        // Item views keep their editors as children of the viewport, and one that is no longer in
        // use may still be there hidden. Null means that no cell is being edited.
        for (QLineEdit *editor : grid->view()->viewport()->findChildren<QLineEdit *>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }

    // True says that the frame has settled, not that the slip was stored. Callers look at the
    // dialog texts and the data file for that.
    static bool SaveAndWait(SlipFrame *frame)
    {
        QTest::mouseClick(frame->BitBtn1, Qt::LeftButton);
        return QTest::qWaitFor([frame] { return !frame->IsResetting() && !HasRunningWorkerWithin(frame); }, kSettleMs);
    }

    // The slip without lines filled as the operator fills it: payee, item, then the amount typed.
    TFrm_SS_SaleInfo2 *TypedSlipWithoutLines()
    {
        auto *frame = OpenFromRibbon<TFrm_SS_SaleInfo2>(QStringLiteral("无明细付款开单"));
        if (!frame)
            return nullptr;
        frame->Box_Company->setFocus();
        Pick(frame->Frm_AA_TwoQuery1, frame->Box_Company, QStringLiteral("nfmy"));
        frame->Box_Goods->setFocus();
        Pick(frame->Frm_AA_TwoQuery1, frame->Box_Goods, QStringLiteral("zxf"));
        // Picking the item has put its price 300.00 into Edit6. Selecting the text first lets
        // 520.10 replace it, and moving the focus away afterwards ends the entry.
        frame->Edit6->setFocus();
        frame->Edit6->selectAll();
        TypeText(frame->Edit6, QStringLiteral("520.10"));
        frame->Box_Company->setFocus();
        return frame;
    }

    // Same order as TypedWithoutLines, so the two lists can be compared directly.
    static QStringList TypedTexts(TFrm_SS_SaleInfo2 *frame)
    {
        return {frame->Box_Company->text(), frame->Box_Goods->text(), frame->Edit6->text()};
    }

    // Held by pointer so that the destructor can end the window at a chosen moment, while the
    // temporary folder of the base class still exists.
    std::unique_ptr<TFrm_Main> main;
};

// Asked by a slip window that holds typed work; the next text is the program's own question.
const QString SlipQuestion = QStringLiteral("资料已修改，是否放弃修改并退出？");
const QString ExitQuestion = QStringLiteral("是否确定退出系统？");
const QStringList TypedWithoutLines = {QStringLiteral("南方木业"), QStringLiteral("装卸费"), QStringLiteral("520.10")};

} // namespace

// The whole way in one test: payee, payment way and three items through the lookups, then saving
// and printing in one go. At the end the form must be blank again and carry the next number.
TEST_F(SlipRoadTest, ASlipWithLinesIsWrittenThroughTheLookupsSavedAndPrinted)
{
    auto *frame = OpenFromRibbon<TFrm_SS_SaleInfo1>(QStringLiteral("有明细付款开单"));
    ASSERT_TRUE(frame);
    // The number is built from the prefix, the day of the fixed clock and a counter, so the first
    // slip ends in 0001 and the form shows 0002 after the save.
    EXPECT_EQ(frame->Edit1->text(), QStringLiteral("FK-20240506-0001"));

    frame->Box_Company->setFocus();
    Pick(frame->Frm_AA_TwoQuery1, frame->Box_Company, QStringLiteral("hzxh"));
    EXPECT_EQ(frame->Box_Company->text(), QStringLiteral("杭州西湖建材有限公司"));
    // The tag carries the companyid of the picked row, 1 here, and returns to 0 when the form is
    // emptied.
    EXPECT_EQ(frame->Box_Company->tag(), 1);
    EXPECT_EQ((QStringList{frame->Edit5->text(), frame->Edit3->text(), frame->Edit4->text()}),
              (QStringList{QStringLiteral("中国银行杭州分行"), QStringLiteral("6216610000001234"), QStringLiteral("91330100A")}));

    frame->Box_SKFS->setFocus();
    Pick(frame->Frm_AA_OneQuery1, frame->Box_SKFS, QStringLiteral("xj"));
    EXPECT_EQ(frame->Box_SKFS->text(), QStringLiteral("现金"));

    for (const QString &initials : {QStringLiteral("ysf"), QStringLiteral("zxf"), QStringLiteral("ccf")}) {
        QTest::mouseClick(frame->SpBtAdd, Qt::LeftButton);
        // Looked up anew for each line, because adding a line opens another editor. Inside a cell
        // the list is dropped with Alt and Down.
        QLineEdit *cell = OpenCellEditor(frame->cxGrid2);
        ASSERT_TRUE(cell) << "adding a line opens the item cell";
        Pick(frame->Frm_AA_TwoQuery1, cell, initials, Qt::AltModifier);
        EXPECT_EQ(frame->cxGrid2->currentColumn(), 1) << "the focus moves on from the item cell";
    }
    ASSERT_EQ(frame->FDM_Detail1.rowCount(), 3);
    EXPECT_EQ(frame->FDM_Detail1.value(2, QStringLiteral("unit_name")).toString(), QStringLiteral("月"));
    // 120.5 + 300 + 80 = 500.5, shown in capitals while the slip is still unsaved.
    EXPECT_EQ(frame->LB_FixedAmountStrip->capitalsText(), QStringLiteral("伍佰元伍角"));

    QTemporaryDir out;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath(QStringLiteral("road.pdf")));
    SetSlipPrinter(&printer);
    // With this box ticked the save prints the slip as well. That accounts for the printqty of 1
    // and for the second log row checked below.
    frame->CheckBox1->setChecked(true);
    DialogScript script;
    ASSERT_TRUE(SaveAndWait(frame));
    // The print code must drop the pointer before the local printer goes out of scope.
    SetSlipPrinter(nullptr);
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select billcode||'|'||kh_name||'|'||bank_no||'|'||totalamt||'|'||cnamt||'|'||printqty "
                                    "from ss_sale")).toString(),
              QStringLiteral("FK-20240506-0001|杭州西湖建材有限公司|6216610000001234|500.5|伍佰元伍角|1"));
    // SQLite writes a real number as text with at least one decimal, so 300 reads 300.0. The inner
    // select fixes the order of the lines.
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(tablecode||':'||name||':'||amt, ',') from "
                                    "(select * from ss_saledetail order by saledetailid)")).toString(),
              QStringLiteral("XM0001:运输费:120.5,XM0002:装卸费:300.0,XM0003:仓储费:80.0"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from xt_log where billcode='FK-20240506-0001'")).toInt(), 2)
        << "the save and the print";
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from xt_log where opcontent='【打印】单据【有明细默认样式】'")).toInt(), 1);
    EXPECT_GT(QFileInfo(printer.outputFileName()).size(), 0);
    EXPECT_EQ(frame->Edit1->text(), QStringLiteral("FK-20240506-0002"));
    EXPECT_TRUE(frame->Box_Company->text().isEmpty());
    EXPECT_EQ(frame->Box_Company->tag(), 0);
    EXPECT_EQ(frame->Box_SKFS->text(), QStringLiteral("转账")) << "the default payment way again";
}

// This kind of slip counts in its own series, FW instead of FK. The picked item supplies both its
// price and the capitals for it.
TEST_F(SlipRoadTest, ASlipWithoutLinesTakesItsItemAndAmountFromTheLookup)
{
    auto *frame = OpenFromRibbon<TFrm_SS_SaleInfo2>(QStringLiteral("无明细付款开单"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Edit1->text(), QStringLiteral("FW-20240506-0001"));
    frame->Box_Company->setFocus();
    Pick(frame->Frm_AA_TwoQuery1, frame->Box_Company, QStringLiteral("nfmy"));
    EXPECT_EQ(frame->Edit5->text(), QStringLiteral("建设银行"));
    frame->Box_Goods->setFocus();
    Pick(frame->Frm_AA_TwoQuery1, frame->Box_Goods, QStringLiteral("zxf"));
    EXPECT_EQ(frame->Box_Goods->text(), QStringLiteral("装卸费"));
    EXPECT_EQ(frame->Edit6->text(), QStringLiteral("300.00"));
    EXPECT_EQ(frame->Edit_CnAmt->text(), AmountToCapitals(300));

    DialogScript script;
    ASSERT_TRUE(SaveAndWait(frame));
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select billcode||'|'||kh_name||'|'||totalamt from ss_sale")).toString(),
              QStringLiteral("FW-20240506-0001|南方木业|300.0"));
    // The form has no grid, yet its item is stored as one row of ss_saledetail with the code and
    // unit taken from the lookup.
    EXPECT_EQ(Scalar(QStringLiteral("select tablecode||'|'||unit_name||'|'||amt from ss_saledetail")).toString(),
              QStringLiteral("XM0002|吨|300.0"));
    EXPECT_EQ(frame->Edit1->text(), QStringLiteral("FW-20240506-0002"));
}

// A staff pick fills only its own box; a cleared payee takes its bank data along.
TEST_F(SlipRoadTest, StaffPicksLeaveTheBankBoxesAndAClearedPayeeEmptiesThem)
{
    exec(QStringLiteral("insert into aa_staff(staffid,tablecode,name,namecode,department_name,kj_flag,useflag) "
                        "values(501,'YG0501','钱会计','QKJ','财务部',1,0)"));
    auto *frame = OpenFromRibbon<TFrm_SS_SaleInfo1>(QStringLiteral("有明细付款开单"));
    ASSERT_TRUE(frame);
    frame->Box_Company->setFocus();
    Pick(frame->Frm_AA_TwoQuery1, frame->Box_Company, QStringLiteral("nfmy"));
    // Payee and staff boxes share one lookup frame, so the pick must go to the box that opened it.
    // The bank name checked afterwards still belongs to the payee.
    frame->Box_KJ->setFocus();
    Pick(frame->Frm_AA_TwoQuery1, frame->Box_KJ, QStringLiteral("qkj"));
    EXPECT_EQ(frame->Box_KJ->text(), QStringLiteral("钱会计"));
    EXPECT_EQ(frame->Edit5->text(), QStringLiteral("建设银行"));

    frame->Box_Company->setFocus();
    // Pick is not used here because the list is left through its clear button and not by taking a
    // row.
    QTest::keyClick(frame->Box_Company, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([frame] { return !frame->Frm_AA_TwoQuery1->isLoading(); }, kSettleMs));
    QTest::mouseClick(frame->Frm_AA_TwoQuery1->SpBtClear, Qt::LeftButton);
    EXPECT_TRUE(frame->Box_Company->text().isEmpty());
    EXPECT_EQ((QStringList{frame->Edit5->text(), frame->Edit3->text(), frame->Edit4->text()}),
              (QStringList{QString(), QString(), QString()}));
}

// The returned frame must be the very same object, and its caption must occur once among the child
// windows. A second window would show an empty payee.
TEST_F(SlipRoadTest, ASecondRibbonCommandBringsBackTheOpenWindowWithItsTypedContents)
{
    auto *frame = OpenFromRibbon<TFrm_SS_SaleInfo1>(QStringLiteral("有明细付款开单"));
    ASSERT_TRUE(frame);
    frame->Box_Company->setFocus();
    Pick(frame->Frm_AA_TwoQuery1, frame->Box_Company, QStringLiteral("nfmy"));
    ASSERT_TRUE(OpenFromRibbon<TFrm_SS_SaleInfo2>(QStringLiteral("无明细付款开单")));
    EXPECT_EQ(OpenFromRibbon<TFrm_SS_SaleInfo1>(QStringLiteral("有明细付款开单")), frame);
    EXPECT_EQ(frame->Box_Company->text(), QStringLiteral("南方木业"));
    EXPECT_EQ(main->childCaptions().count(QStringLiteral("有明细付款开单")), 1);
}

TEST_F(SlipRoadTest, EscInALookupClosesTheListButNeverTheSlip)
{
    auto *frame = OpenFromRibbon<TFrm_SS_SaleInfo1>(QStringLiteral("有明细付款开单"));
    ASSERT_TRUE(frame);
    frame->Box_Company->setFocus();
    Pick(frame->Frm_AA_TwoQuery1, frame->Box_Company, QStringLiteral("nfmy"));
    QTest::keyClick(frame->Box_Company, Qt::Key_Down);
    ASSERT_TRUE(frame->PL_TwoQuery->isVisible());
    // The key goes to the search box of the lookup. It may close the list, but must not travel on
    // to the slip window or change the payee picked before.
    QTest::keyClick(frame->Frm_AA_TwoQuery1->Edit1, Qt::Key_Escape);
    EXPECT_FALSE(frame->PL_TwoQuery->isVisible());
    EXPECT_TRUE(main->childCaptions().contains(QStringLiteral("有明细付款开单")));
    EXPECT_EQ(frame->Box_Company->text(), QStringLiteral("南方木业"));
}

// Closing the program never drops a typed slip unasked: each window holding typed work comes to
// the front and asks its own question before the program's; the first one kept stops the end.
TEST_F(SlipRoadTest, ClosingTheProgramAsksEveryTypedSlipFirstAndEndsOnlyWhenAllLetGo)
{
    auto *lines = OpenFromRibbon<TFrm_SS_SaleInfo1>(QStringLiteral("有明细付款开单"));
    ASSERT_TRUE(lines);
    lines->Box_Company->setFocus();
    Pick(lines->Frm_AA_TwoQuery1, lines->Box_Company, QStringLiteral("hzxh"));
    auto *single = TypedSlipWithoutLines();
    ASSERT_TRUE(single);
    ASSERT_EQ(TypedTexts(single), TypedWithoutLines);
    RegisterSaleQuery();
    // Opened last, so a window without typed work is in front when the closing starts.
    main->RunCommand(QStringLiteral("单据查询"));  // nothing typed there: it is never asked
    WaitForAllWorkers();

    struct Case {
        QList<bool> answers;
        QStringList asked;
        QString inFront;
    };
    // The slip with lines was opened first and is asked first. One no ends the round: in the first
    // case the second slip is never asked. In the third both slips are let go and the program's
    // own question is refused, so the window asked last stays in front.
    const QList<Case> cases = {
        {{false}, {SlipQuestion}, QStringLiteral("有明细付款开单")},
        {{true, false}, {SlipQuestion, SlipQuestion}, QStringLiteral("无明细付款开单")},
        {{true, true, false}, {SlipQuestion, SlipQuestion, ExitQuestion}, QStringLiteral("无明细付款开单")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked.size());
        DialogScript script;
        for (const bool yes : c.answers)
            yes ? script.answerYes() : script.answerNo();
        main->close();
        EXPECT_EQ(script.texts(), c.asked);
        EXPECT_FALSE(main->shuttingDown());
        // A refused close must leave the idle lock running, otherwise the session would stay open
        // without it.
        EXPECT_TRUE(main->lockTimer()->isActive());
        QMdiSubWindow *active = main->mdiArea()->activeSubWindow();
        ASSERT_TRUE(active && active->widget());
        EXPECT_EQ(active->widget()->windowTitle(), c.inFront);
        EXPECT_TRUE(active->isVisible());
        // The tab strip has to follow the window brought forward, so both are compared with the
        // same caption.
        EXPECT_EQ(main->tabStrip()->tabText(main->tabStrip()->currentIndex()), c.inFront);
        // Whatever was answered, a program that goes on keeps every typed slip.
        EXPECT_EQ(TypedTexts(single), TypedWithoutLines);
        // Even a slip answered with yes still holds its text here. Nothing may be thrown away
        // until the program really ends.
        EXPECT_EQ(lines->Box_Company->text(), QStringLiteral("杭州西湖建材有限公司"));
        // Three of these windows were opened above; the main window counts one more of its own.
        EXPECT_EQ(main->childCaptions().size(), 4);
    }
    main->grab().save(QDir::temp().filePath(QStringLiteral("paylumo_close_kept_slip.png")));

    DialogScript script;
    for (int i = 0; i < 3; ++i)
        script.answerYes();
    // The close has to happen inside the running event loop, since a quit requested before exec()
    // has no effect. The second timer ends the loop with 1 after 20 seconds, so a shut-down that
    // does not come fails the test instead of hanging it.
    QTimer::singleShot(0, main.get(), [this] { main->close(); });
    QTimer::singleShot(20000, main.get(), [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the shut-down ends the program";
    EXPECT_TRUE(main->shuttingDown());
    EXPECT_EQ(script.texts(), (QStringList{SlipQuestion, SlipQuestion, ExitQuestion}));
    // Letting go of the slips must not store them.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ss_sale")).toInt(), 0);
}

// Leaving the lock by cancelling ends the program the same way; a slip the operator keeps stays,
// and so does the lock over it: only a login opens the session again.
TEST_F(SlipRoadTest, CancellingTheLockAsksTheTypedSlipAndAKeptSlipStaysUnderTheLock)
{
    // Takes away the fixture's automatic login, which would pass the lock without showing its
    // window.
    TFrm_Main::SetLoginRunner({});
    auto *single = TypedSlipWithoutLines();
    ASSERT_TRUE(single);
    DialogScript script;
    script.answerYes();  // the lock's own "是否确定退出系统？"
    script.answerNo();   // the slip is kept
    // Both watchers are set up before the command, because it does not return while the lock is
    // open. This one cancels the lock when it first appears and no worker is running.
    const ModalWatcher<TFrm_Clt_LoginUser> cancel(
        [](TFrm_Clt_LoginUser *lock) { QTest::mouseClick(lock->BitBtn2, Qt::LeftButton); },
        &ModalWatcher<TFrm_Clt_LoginUser>::NoWorkerRuns);
    int locksAfterTheQuestion = 0;
    // Waits until both questions have been asked, so it acts on the lock that is there after the
    // slip was kept. The counter shows that this lock is met once and that a login ends it.
    const ModalWatcher<TFrm_Clt_LoginUser> login(
        [&](TFrm_Clt_LoginUser *lock) {
            ++locksAfterTheQuestion;
            EXPECT_EQ(lock->Mode, 3);
            QTest::mouseClick(lock->BitBtn1, Qt::LeftButton);
        },
        [&] { return script.texts().size() >= 2 && ModalWatcher<TFrm_Clt_LoginUser>::NoWorkerRuns(); });

    main->RunCommand(QStringLiteral("离开锁定"));
    WaitForAllWorkers();

    EXPECT_TRUE(cancel.answered());
    EXPECT_EQ(locksAfterTheQuestion, 1);
    // The lock asks about leaving first and the slip second, the reverse of closing the main
    // window, where the program's question comes last.
    EXPECT_EQ(script.texts(), (QStringList{ExitQuestion, SlipQuestion}));
    EXPECT_FALSE(main->shuttingDown());
    EXPECT_EQ(TypedTexts(single), TypedWithoutLines);
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget()->windowTitle(), QStringLiteral("无明细付款开单"));
}
