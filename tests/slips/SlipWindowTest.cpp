#include "SlipFixture.h"
#include "slips/AA_ModalAdd1.h"
#include "slips/AA_ModalEdit1.h"
#include "slips/AmountStrip.h"
#include "slips/PrintBill.h"
#include "slips/SlipForms.h"
#include "core/shell/ModuleRegistry.h"
#include "slips/SS_SaleInfo1.h"
#include "slips/SS_SaleInfo2.h"
#include "core/start/Globals.h"
#include "core/lookup/AA_TwoQuery.h"
#include "platform/db/Connection.h"
#include "core/work/WaitLoading1.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "platform/ui/PopupEdit.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

class SlipWindowTest : public SlipFixture
{
protected:
    SlipWindowTest() { CreateSharedWaitWindow(); }
    ~SlipWindowTest() override
    {
        windows.clear();
        WaitForAllWorkers();
    }

    // Opens the new-slip window of kind and waits until it is ready for typing.
    template <class Frame>
    Frame *OpenNewSlip(int kind)
    {
        auto window = std::make_unique<TFrm_AA_ModalAdd1>(kind);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        auto *frame = qobject_cast<Frame *>(window->Frame());
        EXPECT_TRUE(WaitReady(frame));
        windows.push_back(std::move(window));
        return frame;
    }

    static bool WaitReady(SlipFrame *frame)
    {
        return QTest::qWaitFor([frame] { return !frame->IsResetting() && !HasRunningWorkerWithin(frame); }, 20000);
    }

    // Picks the payee through the payee lookup as an operator does (Down, the name typed, Enter);
    // the payee is listed with its bank first.
    static void FillPayee(SlipFrame *frame, const QString &payee)
    {
        db::Connection(DataConnDefName)
            .exec(QStringLiteral("insert into aa_company(companyid,name,bank_name,bank_no,useflag) "
                                 "select ifnull(max(companyid),0)+1,?,'中国银行杭州分行','6216 6100 0000 1234',0 "
                                 "from aa_company where not exists (select 1 from aa_company where name=?)"),
                  {payee, payee});
        LookupFrame *lookup = frame->Frm_AA_TwoQuery1;
        frame->Box_Company->setFocus();
        QTest::keyClick(frame->Box_Company, Qt::Key_Down);
        ASSERT_TRUE(QTest::qWaitFor([lookup] { return !lookup->isLoading(); }, 20000));
        TypeText(lookup->Edit1, payee);
        ASSERT_TRUE(QTest::qWaitFor([lookup] { return !lookup->isLoading(); }, 20000));
        QTest::keyClick(lookup->Edit1, Qt::Key_Return);
        ASSERT_EQ(frame->Box_Company->text(), payee);
    }

    // Types a line into the grid as an operator does: add, then the cells one after another.
    static void TypeLine(TFrm_SS_SaleInfo1 *frame, const QString &code, const QString &name, const QString &qty,
                         const QString &price)
    {
        QTest::mouseClick(frame->SpBtAdd, Qt::LeftButton);
        grid::DataGrid *grid = frame->cxGrid2;
        const int row = grid->currentSourceRow();
        const QList<QPair<QString, QString>> cells = {{"tablecode", code}, {"name", name}, {"qty", qty}, {"price", price}};
        for (const auto &[field, text] : cells) {
            const QModelIndex index = grid->view()->model()->index(grid->viewRowOfSourceRow(row), grid->columnOfField(field));
            grid->view()->model()->setData(index, text, Qt::EditRole);
        }
    }

    static bool SaveAndWait(SlipFrame *frame)
    {
        QTest::mouseClick(frame->BitBtn1, Qt::LeftButton);
        return WaitReady(frame);
    }

    std::vector<std::unique_ptr<QWidget>> windows;
};

} // namespace

TEST_F(SlipWindowTest, ASlipWithLinesIsWrittenSavedAndTheNextOneProposed)
{
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->window()->windowTitle(), QStringLiteral("有明细付款开单"));
    EXPECT_EQ(frame->Edit1->text(), QStringLiteral("FK-20240506-0001"));
    EXPECT_EQ(frame->EditOP->text(), QStringLiteral("管理员"));
    EXPECT_EQ(frame->BoxPrintStyle->currentText(), QStringLiteral("默认样式"));
    EXPECT_EQ(frame->Box_ChargeModal->count(), 1) << "the empty template entry";

    FillPayee(frame, QStringLiteral("杭州西湖建材有限公司"));
    TypeLine(frame, QStringLiteral("XM0001"), QStringLiteral("水泥"), QStringLiteral("2"), QStringLiteral("350.25"));
    TypeLine(frame, QStringLiteral("XM0002"), QStringLiteral("钢筋"), QStringLiteral("1.5"), QStringLiteral("1000"));
    TypeLine(frame, QStringLiteral("XM0003"), QStringLiteral("运费"), QStringLiteral(""), QStringLiteral("80"));
    EXPECT_EQ(frame->FDM_Detail1.rowCount(), 3);
    EXPECT_EQ(frame->LB_FixedAmountStrip->capitalsText(), QStringLiteral("贰仟贰佰元伍角"));
    EXPECT_EQ(frame->LB_FixedAmountStrip->digitTexts().join(QLatin1Char('|')), QStringLiteral("||||¥|2|2|0|0|5|0"));
    EXPECT_EQ(frame->cxGrid2->footerText(frame->cxGrid2->columnOfField(QStringLiteral("amt"))).remove(QLatin1Char(',')),
              QStringLiteral("2200.50"));
    frame->window()->resize(1000, 640);
    frame->window()->grab().save(QDir::temp().filePath(QStringLiteral("paylumo_slip_lines.png")));

    DialogScript script;
    ASSERT_TRUE(SaveAndWait(frame));
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select billcode||'|'||kh_name||'|'||bank_name||'|'||totalqty||'|'||totalamt||'|'||cnamt||'|'||billtype||'|'||s1 from ss_sale")).toString(),
              QStringLiteral("FK-20240506-0001|杭州西湖建材有限公司|中国银行杭州分行|3.5|2200.5|贰仟贰佰元伍角|0|0"));
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(name||':'||ifnull(qty,0)||':'||amt, ',') from "
                                    "(select * from ss_saledetail order by saledetailid)")).toString(),
              QStringLiteral("水泥:2.0:700.5,钢筋:1.5:1500.0,运费:0:0.0"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from xt_log where billcode='FK-20240506-0001'")).toInt(), 1);
    EXPECT_EQ(frame->Edit1->text(), QStringLiteral("FK-20240506-0002"));
    EXPECT_EQ(frame->FDM_Detail1.rowCount(), 0);
    EXPECT_TRUE(frame->Box_Company->text().isEmpty());
}

TEST_F(SlipWindowTest, ASlipThatCannotBeSavedIsRefusedWithTheReason)
{
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    DialogScript script;
    ASSERT_TRUE(SaveAndWait(frame));
    FillPayee(frame, QStringLiteral("甲公司"));
    ASSERT_TRUE(SaveAndWait(frame));
    TypeLine(frame, QString(), QStringLiteral("无编号"), QStringLiteral("1"), QStringLiteral("5"));
    ASSERT_TRUE(SaveAndWait(frame));
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("收款单位不能为空，请重新选择！"),
                                           QStringLiteral("付款明细不能为空，请添加！"),
                                           QStringLiteral("付款明细：第(1)行为空，请删除！")}));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ss_sale")).toInt(), 0);
    EXPECT_EQ(frame->FDM_Detail1.rowCount(), 1) << "the typed line stays";
}

TEST_F(SlipWindowTest, AStoredSlipIsEditedAndItsWindowClosesReportingTheSave)
{
    const qint64 id = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("运费"), 10}});
    TFrm_AA_ModalEdit1 edit;
    edit.BillId = int(id);
    edit.BillType = 0;
    QTimer::singleShot(0, &edit, [&edit] {
        auto *frame = qobject_cast<TFrm_SS_SaleInfo1 *>(edit.Frame());
        if (!frame || !WaitReady(frame))
            return;
        EXPECT_FALSE(frame->BoxPrintStyle->isVisible());
        EXPECT_FALSE(frame->BitBtn4->isVisible());
        frame->Edit2->setEditText(QStringLiteral("改过的备注"));
        QTest::mouseClick(frame->BitBtn1, Qt::LeftButton);
    });
    QTimer::singleShot(20000, &edit, &QDialog::reject);
    edit.exec();
    EXPECT_TRUE(edit.SlipSaved);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("修改单据"));
    EXPECT_EQ(Scalar(QStringLiteral("select m_remark from ss_sale where saleid=?1"), {id}).toString(),
              QStringLiteral("改过的备注"));
}

TEST_F(SlipWindowTest, AnEditWindowWhoseSlipIsGoneSaysSoAndCloses)
{
    DialogScript script;
    TFrm_AA_ModalEdit1 edit;
    edit.BillId = 4711;
    QTimer::singleShot(20000, &edit, &QDialog::reject);
    edit.exec();
    EXPECT_FALSE(edit.SlipSaved);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("单据不存在或已被删除！")});
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ss_sale")).toInt(), 0);
}

TEST_F(SlipWindowTest, ACopiedSlipReplacesWhatWasTypedInTheOpenWindow)
{
    const qint64 id = StoreSlip(QStringLiteral("乙公司"), {{QStringLiteral("水泥"), 100}, {QStringLiteral("运费"), 20}});
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    FillPayee(frame, QStringLiteral("正在输入的单位"));
    CopySourceMasterId = int(id);
    CopySourceDetailId = int(id);
    auto *window = static_cast<TFrm_AA_ModalAdd1 *>(frame->parentWidget());
    window->N1->trigger();
    ASSERT_TRUE(WaitReady(frame));
    EXPECT_EQ(frame->Box_Company->text(), QStringLiteral("乙公司"));
    EXPECT_EQ(frame->Edit5->text(), QStringLiteral("中国工商银行上海分行"));
    EXPECT_EQ(frame->Edit1->text(), QStringLiteral("FK-20240506-0002"));
    EXPECT_EQ(frame->FDM_Detail1.rowCount(), 2);
    EXPECT_EQ(frame->LB_FixedAmountStrip->capitalsText(), QStringLiteral("壹佰贰拾元整"));
    EXPECT_EQ(CopySourceMasterId.load(), 0);
    DialogScript script;
    ASSERT_TRUE(SaveAndWait(frame));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ss_saledetail")).toInt(), 4);
}

TEST_F(SlipWindowTest, ASlipWithoutLinesIsSavedWithItsOneLine)
{
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo2>(1);
    EXPECT_EQ(frame->Edit1->text(), QStringLiteral("FW-20240506-0001"));
    EXPECT_EQ(frame->Edit_CnAmt->text(), QStringLiteral("零元整"));
    FillPayee(frame, QStringLiteral("丙公司"));
    DialogScript script;
    ASSERT_TRUE(SaveAndWait(frame));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("付款项目不能为空，请重新选择！")});
    frame->SetItem(QStringLiteral("XM0009"), QStringLiteral("咨询费"), QString(), QStringLiteral("次"), 100);
    QTest::keyClicks(frame->Edit6, QString());
    frame->Edit6->setText(QStringLiteral("1,234.567"));
    EXPECT_EQ(frame->Edit_CnAmt->text(), QStringLiteral("壹仟贰佰叁拾肆元伍角柒分"));
    frame->window()->resize(1000, 600);
    frame->window()->grab().save(QDir::temp().filePath(QStringLiteral("paylumo_slip_single.png")));
    script.clear();
    ASSERT_TRUE(SaveAndWait(frame));
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select billcode||'|'||billtype||'|'||totalqty||'|'||totalamt||'|'||cnamt from ss_sale")).toString(),
              QStringLiteral("FW-20240506-0001|1|1.0|1234.57|壹仟贰佰叁拾肆元伍角柒分"));
    EXPECT_EQ(Scalar(QStringLiteral("select name||'|'||qty||'|'||price||'|'||amt from ss_saledetail")).toString(),
              QStringLiteral("咨询费|1.0|1234.57|1234.57"));
    EXPECT_EQ(frame->Edit1->text(), QStringLiteral("FW-20240506-0002"));
    EXPECT_EQ(frame->Edit6->text(), QStringLiteral("0"));
}

TEST_F(SlipWindowTest, ASlipIsPrintedAfterTheSaveWhenAsked)
{
    QTemporaryDir out;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath(QStringLiteral("after-save.pdf")));
    SetSlipPrinter(&printer);
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo2>(1);
    FillPayee(frame, QStringLiteral("丁公司"));
    frame->SetItem(QStringLiteral("XM0001"), QStringLiteral("服务费"), QString(), QString(), 88);
    frame->CheckBox1->setChecked(true);
    DialogScript script;
    ASSERT_TRUE(SaveAndWait(frame));
    SetSlipPrinter(nullptr);
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    EXPECT_TRUE(QFileInfo(printer.outputFileName()).size() > 0);
    EXPECT_EQ(Scalar(QStringLiteral("select printqty from ss_sale")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from xt_log where opcontent='【打印】单据【默认样式】'")).toInt(), 1);
}

TEST_F(SlipWindowTest, TheCopyPaymentNoticeGoesToTheClipboard)
{
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    FillPayee(frame, QStringLiteral("甲公司"));
    TypeLine(frame, QStringLiteral("XM1"), QStringLiteral("水泥"), QStringLiteral("2"), QStringLiteral("5"));
    DialogScript script;
    frame->N8->trigger();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("导出成功！")});
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("#1、水泥  X 2 ￥10.00;")));
}

TEST_F(SlipWindowTest, ALaterResetWinsOverAnEarlierOneStillLoading)
{
    const qint64 id = StoreSlip(QStringLiteral("乙公司"), {{QStringLiteral("水泥"), 100}});
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    CopySourceMasterId = int(id);
    CopySourceDetailId = int(id);
    frame->ResetSlip();
    frame->ResetSlip();
    ASSERT_TRUE(WaitReady(frame));
    EXPECT_TRUE(frame->Box_Company->text().isEmpty()) << "the copy belonged to the dropped reset";
    EXPECT_EQ(frame->FDM_Detail1.rowCount(), 0);
    EXPECT_EQ(frame->Edit1->text(), QStringLiteral("FK-20240506-0002"));
    EXPECT_TRUE(frame->isEnabled());
}

TEST_F(SlipWindowTest, AVoidedSlipOpensReadOnly)
{
    const qint64 id = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("运费"), 10}});
    Scalar(QStringLiteral("update ss_sale set billstate=2 where saleid=?1"), {id});
    TFrm_AA_ModalEdit1 edit;
    edit.BillId = int(id);
    QTimer::singleShot(0, &edit, [&edit] {
        auto *frame = qobject_cast<TFrm_SS_SaleInfo1 *>(edit.Frame());
        if (frame && WaitReady(frame)) {
            EXPECT_FALSE(frame->BitBtn1->isEnabled());
            EXPECT_FALSE(frame->SpBtAdd->isEnabled());
            EXPECT_FALSE(frame->N13->isEnabled());
            EXPECT_FALSE(frame->cxGrid2->isEditable());
            EXPECT_EQ(frame->FDM_Detail1.rowCount(), 1);
        }
        edit.reject();
    });
    edit.exec();
    EXPECT_FALSE(edit.SlipSaved);
}

TEST_F(SlipWindowTest, WithThePreviewSwitchOnTheSlipIsShownAndCountedOnce)
{
    SessionInfo session = CurrentSession();
    session.PrintPreviewFlag = true;
    PublishSession(session);
    const qint64 id = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("运费"), 10}});
    QString shown;
    QTimer::singleShot(0, [&shown] {
        QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000);
        if (QWidget *preview = QApplication::activeModalWidget()) {
            shown = QString::fromLatin1(preview->metaObject()->className());
            preview->close();
        }
    });
    DialogScript script;
    EXPECT_TRUE(PrintBill(id, nullptr, 0, 1));
    EXPECT_EQ(shown, QStringLiteral("report::PreviewWindow"));
    EXPECT_EQ(Scalar(QStringLiteral("select printqty from ss_sale where saleid=?1"), {id}).toInt(), 1);
}

TEST_F(SlipWindowTest, EnterWalksTheHeaderAndEndsOnSave)
{
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    frame->Edit4->setFocus();
    QTest::keyClick(frame->Edit4, Qt::Key_Return);
    EXPECT_EQ(frame->window()->focusWidget(), frame->Box_ZG);
    frame->Edit2->setFocus();
    QTest::keyClick(frame->Edit2->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(frame->window()->focusWidget(), frame->BitBtn1);
}

TEST_F(SlipWindowTest, TheRegistryMakesTheWindowOfTheKindAskedFor)
{
    int kind = 1;
    RegisterSlipForms([&kind] { return kind; });
    std::unique_ptr<QWidget> single(CreateRegisteredForm(QStringLiteral("TFrm_AA_ModalAdd1"), nullptr));
    kind = 0;
    std::unique_ptr<QWidget> lines(CreateRegisteredForm(QStringLiteral("TFrm_AA_ModalAdd1"), nullptr));
    ASSERT_TRUE(single && lines);
    EXPECT_EQ(single->windowTitle(), QStringLiteral("无明细付款开单"));
    EXPECT_TRUE(qobject_cast<TFrm_SS_SaleInfo2 *>(static_cast<TFrm_AA_ModalAdd1 *>(single.get())->Frame()));
    EXPECT_EQ(lines->windowTitle(), QStringLiteral("有明细付款开单"));
    std::unique_ptr<QWidget> edit(CreateRegisteredForm(QStringLiteral("TFrm_AA_ModalEdit1"), nullptr));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->setProperty("BillId", 5));
    EXPECT_EQ(static_cast<TFrm_AA_ModalEdit1 *>(edit.get())->BillId, 5);
}
