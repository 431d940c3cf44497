/*
 * Drives the slip windows as an operator would, by key, click and menu, and checks the result in
 * the window, the database, the clipboard and printed PDF files. New-slip windows are kept by the
 * fixture, and WaitReady has to succeed before a window is used again, because resets and saves
 * finish on workers. Edit windows run modally, so their steps are queued with a timer before
 * exec() and a second timer usually ends a window that does not close. DialogScript supplies the
 * answers to questions and collects the texts shown, which stay in its list until it is cleared.
 */
#include "SlipFixture.h"
#include "slips/AA_ModalAdd1.h"
#include "slips/AA_ModalEdit1.h"
#include "slips/AmountStrip.h"
#include "slips/PrintBill.h"
#include "slips/SlipForms.h"
#include "core/shell/ModuleRegistry.h"
#include "slips/SS_SaleInfo1.h"
#include "slips/SS_SaleInfo2.h"
#include "slips/SlipSave.h"
#include "core/session/Globals.h"
#include "core/lookup/AA_TwoQuery.h"
#include "platform/db/Connection.h"
#include "core/work/WaitLoading1.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "platform/ui/PopupEdit.h"
#include "platform/report/Export.h"
#include "tests/reportout/OutputCheck.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TypeText.h"
#include "tests/support/WaitTimes.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Shared base of the window tests: it owns the new-slip windows and offers the typing, saving and
// print-reading steps. Several helpers use ASSERT checks, which leave only the helper itself; the
// calling test goes on after a failure there.
class SlipWindowTest : public SlipFixture
{
protected:
    SlipWindowTest() { CreateSharedWaitWindow(); }
    ~SlipWindowTest() override
    {
        // The windows go first and the workers they started are waited for afterwards. Both happen
        // in this body, so they are done before the base fixture's destructor runs.
        windows.clear();
        WaitForAllWorkers();
    }

    // Opens the new-slip window of kind and waits until it is ready for typing.
    template <class Frame>
    Frame *OpenNewSlip(int kind)
    {
        // The result is null when the window of this kind holds another frame type. The window
        // belongs to the windows list, so the returned frame must not be deleted and is valid only
        // as long as that list keeps it.
        return qobject_cast<Frame *>(OpenNewSlipWindow(kind, windows));
    }

    static bool WaitReady(SlipFrame *frame)
    {
        // Both conditions are needed: a frame may have ended its reset while a lookup or template
        // list inside it still loads. False means that the time limit passed first.
        return QTest::qWaitFor([frame] { return !frame->IsResetting() && !HasRunningWorkerWithin(frame); }, kSettleMs);
    }

    // Picks the payee through the payee lookup as an operator does (Down, the name typed, Enter);
    // the payee is listed with its bank first.
    static void FillPayee(SlipFrame *frame, const QString &payee)
    {
        // The company is inserted only if no row has that name, so a test may pick the same payee
        // repeatedly without making duplicates. The new id is the highest one plus 1, and 1 in an
        // empty table.
        db::Connection(DataConnDefName)
            .exec(QStringLiteral("insert into aa_company(companyid,name,bank_name,bank_no,useflag) "
                                 "select (select ifnull(max(companyid),0)+1 from aa_company),?,'中国银行杭州分行',"
                                 "'6216 6100 0000 1234',0 where not exists (select 1 from aa_company where name=?)"),
                  {payee, payee});
        LookupFrame *lookup = frame->Frm_AA_TwoQuery1;
        frame->Box_Company->setFocus();
        QTest::keyClick(frame->Box_Company, Qt::Key_Down);
        // The list loads once when it opens and again for the typed name. Enter waits for both,
        // since it would otherwise pick from a list that is not yet narrowed to the payee.
        ASSERT_TRUE(QTest::qWaitFor([lookup] { return !lookup->isLoading(); }, kSettleMs));
        TypeText(lookup->Edit1, payee);
        ASSERT_TRUE(QTest::qWaitFor([lookup] { return !lookup->isLoading(); }, kSettleMs));
        QTest::keyClick(lookup->Edit1, Qt::Key_Return);
        ASSERT_EQ(frame->Box_Company->text(), payee);
    }

    // Whether a cell editor of the grid is open.
    static bool EditorOpen(QTableView *view)
    {
        // An item view places its cell editors directly in the viewport. Only visible children
        // count, because an editor that was closed may exist a little longer until it is deleted.
        for (QWidget *child : view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                return true;
        return false;
    }

    // Types a line into the grid as an operator does: add, then the cells one after another.
    static void TypeLine(TFrm_SS_SaleInfo1 *frame, const QString &code, const QString &name, const QString &qty,
                         const QString &price)
    {
        QTest::mouseClick(frame->SpBtAdd, Qt::LeftButton);
        grid::DataGrid *grid = frame->cxGrid2;
        // Adding a line makes it the current one. The row is remembered as a source row and
        // translated to a view row for every cell, since the view may order its rows differently
        // from the table.
        const int row = grid->currentSourceRow();
        const QList<QPair<QString, QString>> cells = {{"tablecode", code}, {"name", name}, {"qty", qty}, {"price", price}};
        for (const auto &[field, text] : cells) {
            const QModelIndex index = grid->view()->model()->index(grid->viewRowOfSourceRow(row), grid->columnOfField(field));
            // The text goes through the view's model in the edit role, so the grid handles it as
            // an edit and updates amount and totals, but no cell editor is opened. An empty text
            // is a legal input and leaves the quantity empty.
            grid->view()->model()->setData(index, text, Qt::EditRole);
        }
    }

    // True says only that the window has settled again, not that the slip was stored: a refused
    // save settles as well. Callers therefore look at the dialog texts or at the database
    // afterwards.
    static bool SaveAndWait(SlipFrame *frame)
    {
        QTest::mouseClick(frame->BitBtn1, Qt::LeftButton);
        return WaitReady(frame);
    }

    // What a printed slip shows as a user reads it.
    struct PrintedSlip {
        QStringList figures;  // the numbers with decimals, sorted, without a currency sign in front
        QString capitals;     // after "人民币（大写）："
        QString digitBoxes;   // the characters of the amount's boxes, left to right
    };

    // The shipped forms draw the amount's boxes from 亿 down to 分.
    static constexpr int FormDigitBoxes = 11;

    // A stored slip printed through a style into a PDF file and read back from it.
    static PrintedSlip PrintToPdf(int styleId, qint64 billId, const QString &file)
    {
        // The file is read in two ways. The words with their positions give the figures and the
        // digit boxes, and the plain text of the page gives the capitals, which may be broken over
        // several lines.
        PrintedSlip slip;
        const PreparedSlips job = PrepareSlipPrint(styleId, {billId});
        EXPECT_EQ(job.failure, QString());
        EXPECT_EQ(report::ExportReport(job.pages, report::ExportFormat::Pdf, file), QString());
        const QList<reportout::PdfWord> words = reportout::PdfWords(file);
        // A figure must have a decimal point, which keeps bill numbers, dates and whole quantities
        // out. The currency sign is matched outside the group, so "￥4.11" and "4.11" both give
        // "4.11"; thousands commas stay in the text.
        static const QRegularExpression figure(QStringLiteral("^[￥¥]?(-?[0-9][0-9,]*\\.[0-9]+)$"));
        QRectF highestLabel;
        QRectF lowestLabel;
        for (const reportout::PdfWord &word : words) {
            const QRegularExpressionMatch match = figure.match(word.text);
            if (match.hasMatch())
                slip.figures << match.captured(1);
            if (word.text == QStringLiteral("亿"))
                highestLabel = word.boxMm;
            if (word.text == QStringLiteral("分"))
                lowestLabel = word.boxMm;
        }
        // This sorts as text, not by value, so a test with several figures has to sort its
        // expected list in the same way.
        slip.figures.sort();
        // The boxes' characters stand in the row under their labels.
        QList<reportout::PdfWord> boxes;
        // A box character is a single digit, sign or minus whose centre lies between the 亿 and the
        // 分 label, with 1 mm to spare on both sides, and at most 10 mm below the labels. The
        // limits keep out single digits printed elsewhere, such as a quantity of 1 in a line.
        for (const reportout::PdfWord &word : words) {
            const QPointF centre = word.boxMm.center();
            if (word.text.size() == 1 && QStringLiteral("0123456789¥-").contains(word.text)
                && centre.x() > highestLabel.left() - 1 && centre.x() < lowestLabel.right() + 1
                && centre.y() > lowestLabel.bottom() && centre.y() < lowestLabel.bottom() + 10)
                boxes << word;
        }
        // Words come in the order of the PDF, which need not be the order on the page, so the left
        // edge decides.
        std::sort(boxes.begin(), boxes.end(), [](const reportout::PdfWord &a, const reportout::PdfWord &b) {
            return a.boxMm.left() < b.boxMm.left();
        });
        for (const reportout::PdfWord &box : boxes)
            slip.digitBoxes += box.text;
        // The capitals as the page reads, whatever line breaks the memo made.
        QString text = ExternalToolText(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        const QString label = QStringLiteral("人民币（大写）：");
        const qsizetype at = text.indexOf(label);
        // Reading stops at the first character that cannot be part of an amount in capitals. If
        // the label was not found, the loop starts at the end of the text and the capitals stay
        // empty.
        for (qsizetype i = at < 0 ? text.size() : at + label.size();
             i < text.size() && QStringLiteral("负零壹贰叁肆伍陆柒捌玖拾佰仟万亿元角分整").contains(text.at(i)); ++i)
            slip.capitals += text.at(i);
        return slip;
    }

    // Owner of the windows that OpenNewSlip hands out frames of; they stay open side by side until
    // the fixture is destroyed.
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
    EXPECT_EQ(frame->BoxPrintStyle->currentText(), QStringLiteral("有明细默认样式"));
    EXPECT_EQ(frame->Box_ChargeModal->count(), 1) << "the empty template entry";

    FillPayee(frame, QStringLiteral("杭州西湖建材有限公司"));
    // The three lines give 2 × 350.25 = 700.50, 1.5 × 1000 = 1500 and, with no quantity, 0. That
    // makes 2200.50 in total and a quantity of 3.5, which the strip, the footer and the stored row
    // must all show.
    TypeLine(frame, QStringLiteral("XM0001"), QStringLiteral("水泥"), QStringLiteral("2"), QStringLiteral("350.25"));
    TypeLine(frame, QStringLiteral("XM0002"), QStringLiteral("钢筋"), QStringLiteral("1.5"), QStringLiteral("1000"));
    TypeLine(frame, QStringLiteral("XM0003"), QStringLiteral("运费"), QStringLiteral(""), QStringLiteral("80"));
    EXPECT_EQ(frame->FDM_Detail1.rowCount(), 3);
    EXPECT_EQ(frame->LB_FixedAmountStrip->capitalsText(), QStringLiteral("贰仟贰佰元伍角"));
    // Eleven boxes from 亿 to 分: 2200.50 fills the last six, the unit sign stands right before them
    // and the four on the left stay empty.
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
    // The inner select sorts by id so that the joined text follows the order of typing. The third
    // line is stored with its quantity empty and its amount 0.
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(name||':'||ifnull(qty,0)||':'||amt, ',') from "
                                    "(select * from ss_saledetail order by saledetailid)")).toString(),
              QStringLiteral("水泥:2.0:700.5,钢筋:1.5:1500.0,运费:0:0.0"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from xt_log where billcode='FK-20240506-0001'")).toInt(), 1);
    // After a successful save the same window starts over: the next number, no lines and no payee.
    EXPECT_EQ(frame->Edit1->text(), QStringLiteral("FK-20240506-0002"));
    EXPECT_EQ(frame->FDM_Detail1.rowCount(), 0);
    EXPECT_TRUE(frame->Box_Company->text().isEmpty());
}

TEST_F(SlipWindowTest, EnterOrTabPastTheLastCellGoesOnIntoANewLine)
{
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    TypeLine(frame, QStringLiteral("XM0001"), QStringLiteral("水泥"), QStringLiteral("2"), QStringLiteral("10"));
    grid::DataGrid *grid = frame->cxGrid2;
    QTableView *view = grid->view();
    int lines = 1;
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        view->setFocus();
        // The last column may be hidden, and leaving a hidden cell is not what an operator can do,
        // so the search walks back to the last visible one.
        int lastColumn = view->model()->columnCount() - 1;
        while (lastColumn > 0 && view->isColumnHidden(lastColumn))
            --lastColumn;
        view->setCurrentIndex(view->model()->index(grid->viewRowOfSourceRow(frame->FDM_Detail1.rowCount() - 1), lastColumn));
        QTest::keyClick(view, key);
        ++lines;
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->FDM_Detail1.rowCount() == lines; }, kSettleMs)) << key;
        EXPECT_EQ(grid->currentSourceRow(), lines - 1);
        // Position 0 of the header gives the leftmost column as displayed, which need not be the
        // model's column 0 when columns are moved or hidden.
        EXPECT_EQ(view->currentIndex().column(), view->horizontalHeader()->logicalIndexAt(0));
        EXPECT_TRUE(EditorOpen(view)) << "the new line's first cell is open";
        // The added line starts with a quantity of 1 before anything is typed.
        EXPECT_EQ(frame->FDM_Detail1.value(lines - 1, QStringLiteral("qty")).toDouble(), 1.0);
    }
}

TEST_F(SlipWindowTest, ATemplateLoadOvertakenByANewSlipIsDropped)
{
    // A long template: its load is still on its way when the new slip is ready.
    db::Connection connection(DataConnDefName);
    connection.exec(QStringLiteral("insert into aa_chargemodal(chargemodalid,name,useflag) values(1,'月租',0)"));
    // The recursive query counts from 1 to 200 and makes one template line for each number; the
    // size keeps the load busy while the window resets.
    connection.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<200) "
                                   "insert into aa_chargemodaldetail(chargemodaldetailid,chargemodalid,tablecode,name,qty,price) "
                                   "select i,1,'XM'||i,'房租'||i,1,10 from n"));
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    ASSERT_EQ(frame->Box_ChargeModal->count(), 2);

    DialogScript script;
    // The answer has to be ready before the click handler runs, because the question comes up
    // inside it.
    script.answerYes();
    // Choosing the entry starts the load, and the restart on the next line overtakes it before its
    // lines can arrive.
    frame->Box_ChargeModal->setCurrentIndex(1);
    frame->BitBtn4Click();
    ASSERT_TRUE(WaitReady(frame));
    // WaitReady covers what still runs within the frame. Waiting for all workers too gives an
    // overtaken load every chance to deliver, so the zero lines below show that it was dropped and
    // not just late.
    WaitForAllWorkers();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否重新开单？")});
    EXPECT_EQ(frame->FDM_Detail1.rowCount(), 0) << "the new slip starts without the template's lines";
    EXPECT_EQ(frame->Box_ChargeModal->currentIndex(), 0);

    // Chosen in the new slip, the template fills it.
    frame->Box_ChargeModal->setCurrentIndex(1);
    // The reset put the box back to entry 0, so choosing entry 1 is a change again and starts a
    // new load. All 200 lines arriving shows that dropping the first load does not block later
    // ones.
    ASSERT_TRUE(WaitReady(frame));
    EXPECT_EQ(frame->FDM_Detail1.rowCount(), 200);
}

TEST_F(SlipWindowTest, EscClosesAnOpenListOnlyAndATypedSlipIsNeverDroppedUnasked)
{
    const QString question = QStringLiteral("资料已修改，是否放弃修改并退出？");
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    QWidget *window = frame->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, kSettleMs));
    // The payee makes this a typed slip, so any closing from here on has something to lose and
    // must ask.
    FillPayee(frame, QStringLiteral("甲公司"));
    DialogScript script;

    // The print-style list and the date calendar: Esc closes the pop-up, nothing else.
    const auto escInPopup = [&](const std::function<void()> &open, const char *what) {
        open();
        QWidget *popup = QApplication::activePopupWidget();
        ASSERT_TRUE(popup) << what;
        // The key goes to the part of the pop-up that has the focus, if there is one, as a real
        // key press would. Sent to the slip window instead, it would test the closing of the
        // window.
        QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, kSettleMs)) << what;
        EXPECT_TRUE(window->isVisible()) << what;
    };
    escInPopup([frame] { frame->BoxPrintStyle->showPopup(); }, "style list");
    escInPopup([frame] {
        QDateEdit *picker = frame->DateTimePicker1;
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_F4);
        // F4 does not open the calendar under every style. The fallback clicks 6 pixels inside the
        // right edge, where the arrow of the date box is.
        if (!QApplication::activePopupWidget())
            QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
    }, "calendar");

    // Esc in a cell editor cancels the edit only.
    TypeLine(frame, QStringLiteral("XM0001"), QStringLiteral("水泥"), QStringLiteral("2"), QStringLiteral("10"));
    QTableView *view = frame->cxGrid2->view();
    const QModelIndex cell = view->model()->index(0, frame->cxGrid2->columnOfField(QStringLiteral("name")));
    view->setFocus();
    view->setCurrentIndex(cell);
    view->edit(cell);
    ASSERT_TRUE(EditorOpen(view));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(EditorOpen(view));
    EXPECT_TRUE(window->isVisible());
    // Three Esc presses so far, in the list, the calendar and the cell, and none of them may have
    // reached the window's own closing question.
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();

    // The window itself: Esc, the close box and "退出(&C)" ask; only Yes lets the typed slip go.
    // The lists the editors opened load on; a close asked for meanwhile would come once they are in.
    ASSERT_TRUE(WaitReady(frame));
    // Each answer is queued right before the action that asks. With No the window must stay after
    // all three ways out, and the collected texts hold the same question three times.
    script.answerNo();
    QTest::keyClick(frame->Edit5, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    script.answerNo();
    window->close();
    EXPECT_TRUE(window->isVisible());
    script.answerNo();
    QTest::mouseClick(frame->BitBtn3, Qt::LeftButton);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(script.texts(), QStringList(3, question));
    script.answerYes();
    window->close();
    EXPECT_FALSE(window->isVisible());

    // Nothing typed: Esc closes without a question.
    script.clear();
    auto *untouched = OpenNewSlip<TFrm_SS_SaleInfo2>(1);
    untouched->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(untouched->window(), kSettleMs));
    QTest::keyClick(untouched->Edit5, Qt::Key_Escape);
    EXPECT_FALSE(untouched->window()->isVisible());
    EXPECT_TRUE(script.texts().isEmpty());
}

TEST_F(SlipWindowTest, TheEditWindowAsksBeforeDroppingAChange)
{
    const qint64 id = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("运费"), 10}});
    TFrm_AA_ModalEdit1 edit;
    edit.BillId = int(id);
    edit.BillType = 0;
    DialogScript script;
    bool stayedAfterNo = false;
    // exec() blocks until the window closes, so the steps are queued before it and run inside its
    // event loop. If the frame is missing or never gets ready, they return early and the timer
    // below ends the test.
    QTimer::singleShot(0, &edit, [&] {
        auto *frame = qobject_cast<TFrm_SS_SaleInfo1 *>(edit.Frame());
        if (!frame || !WaitReady(frame))
            return;
        frame->Edit2->setEditText(QStringLiteral("不要的备注"));
        script.answerNo();
        QTest::keyClick(frame->Edit5, Qt::Key_Escape);
        stayedAfterNo = edit.isVisible();
        script.answerYes();
        edit.close();
    });
    // Ends a window that is still open after 20 seconds. Yes is queued first, since the question
    // about unsaved changes would otherwise hold up the rejection.
    QTimer::singleShot(20000, &edit, [&] {
        script.answerYes();
        edit.reject();
    });
    edit.exec();
    EXPECT_TRUE(stayedAfterNo);
    // One question for Esc, answered No, and one for closing, answered Yes.
    EXPECT_EQ(script.texts(), QStringList(2, QStringLiteral("资料已修改，是否放弃修改并退出？")));
    EXPECT_FALSE(edit.SlipSaved);
    EXPECT_EQ(Scalar(QStringLiteral("select ifnull(m_remark,'') from ss_sale where saleid=?1"), {id}).toString(), QString());
}

TEST_F(SlipWindowTest, ASlipThatCannotBeSavedIsRefusedWithTheReason)
{
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    DialogScript script;
    // Nothing is filled in yet. Each following save repairs the fault named before, so the three
    // messages come in the order payee, missing lines, line without a code, and the script
    // collects them in one list.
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
        // A stored slip is edited without the print style and without the button for starting a
        // new slip.
        EXPECT_FALSE(frame->BoxPrintStyle->isVisible());
        EXPECT_FALSE(frame->BitBtn4->isVisible());
        frame->Edit2->setEditText(QStringLiteral("改过的备注"));
        // A successful save closes the edit window by itself, which lets exec() return; the
        // 20-second timer matters only if that does not happen.
        QTest::mouseClick(frame->BitBtn1, Qt::LeftButton);
    });
    QTimer::singleShot(20000, &edit, &QDialog::reject);
    edit.exec();
    EXPECT_TRUE(edit.SlipSaved);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("修改单据"));
    EXPECT_EQ(Scalar(QStringLiteral("select m_remark from ss_sale where saleid=?1"), {id}).toString(),
              QStringLiteral("改过的备注"));
}

TEST_F(SlipWindowTest, AnEditedSlipNeverTakesTheLinesOfACopyLeftPending)
{
    const qint64 a = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("水泥"), 100}, {QStringLiteral("运费"), 20}});
    const qint64 b = StoreSlip(QStringLiteral("乙公司"), {{QStringLiteral("钢筋"), 50}});
    // These globals name the slip that the next new slip is to be copied from. They are left
    // pending here on purpose: the edit window of slip b must neither show nor save the lines of
    // slip a.
    CopySourceMasterId = int(a);
    CopySourceDetailId = int(a);
    TFrm_AA_ModalEdit1 edit;
    edit.BillId = int(b);
    edit.BillType = 0;
    QStringList shownLines;
    QTimer::singleShot(0, &edit, [&edit, &shownLines] {
        auto *frame = qobject_cast<TFrm_SS_SaleInfo1 *>(edit.Frame());
        if (!frame || !WaitReady(frame))
            return;
        // The names are noted before the save, so that the check covers what the operator saw as
        // well as what was stored.
        for (int row = 0; row < frame->FDM_Detail1.rowCount(); ++row)
            shownLines << frame->FDM_Detail1.value(row, QStringLiteral("name")).toString();
        frame->Edit2->setEditText(QStringLiteral("只改备注"));
        QTest::mouseClick(frame->BitBtn1, Qt::LeftButton);
    });
    QTimer::singleShot(20000, &edit, [&edit] {
        DialogScript giveUp;
        giveUp.answerYes();
        edit.reject();
    });
    edit.exec();
    // Background work of the window may outlast it, so it is waited for before the rows are read.
    WaitForAllWorkers();
    EXPECT_EQ(shownLines, QStringList{QStringLiteral("钢筋")});
    EXPECT_TRUE(edit.SlipSaved);
    EXPECT_EQ(Scalar(QStringLiteral("select kh_name||'|'||totalamt||'|'||m_remark from ss_sale where saleid=?1"), {b}).toString(),
              QStringLiteral("乙公司|50.0|只改备注"));
    // Slip b keeps its one line and slip a its two; neither gained or lost lines through the
    // pending copy.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ss_saledetail where saleid=?1"), {b}).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ss_saledetail where saleid=?1"), {a}).toInt(), 2);
}

TEST_F(SlipWindowTest, AnEditWindowWhoseSlipIsGoneSaysSoAndCloses)
{
    DialogScript script;
    TFrm_AA_ModalEdit1 edit;
    // No slip is stored in this test, so the id finds nothing. The window has to report that and
    // close on its own; the timer is there only in case it stays open.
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
    // Master and lines have separate sources, and both must be set for a full copy. The menu
    // action then starts the slip anew from them.
    CopySourceMasterId = int(id);
    CopySourceDetailId = int(id);
    auto *window = static_cast<TFrm_AA_ModalAdd1 *>(frame->parentWidget());
    window->N1->trigger();
    ASSERT_TRUE(WaitReady(frame));
    EXPECT_EQ(frame->Box_Company->text(), QStringLiteral("乙公司"));
    EXPECT_EQ(frame->Edit5->text(), QStringLiteral("中国工商银行上海分行"));
    // The copy takes over the payee, the bank and the lines but gets a number of its own: 0001
    // belongs to the source slip, so 0002 is proposed.
    EXPECT_EQ(frame->Edit1->text(), QStringLiteral("FK-20240506-0002"));
    EXPECT_EQ(frame->FDM_Detail1.rowCount(), 2);
    EXPECT_EQ(frame->LB_FixedAmountStrip->capitalsText(), QStringLiteral("壹佰贰拾元整"));
    // Taking the copy clears the source; otherwise the reset after the next save would copy the
    // slip again.
    EXPECT_EQ(CopySourceMasterId.load(), 0);
    DialogScript script;
    ASSERT_TRUE(SaveAndWait(frame));
    // Two lines of the source and two of the saved copy.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ss_saledetail")).toInt(), 4);
}

TEST_F(SlipWindowTest, ASlipWithoutLinesIsSavedWithItsOneLine)
{
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo2>(1);
    // Slips without lines are numbered in a series of their own with the prefix FW, starting at
    // 0001 independently of the FK numbers.
    EXPECT_EQ(frame->Edit1->text(), QStringLiteral("FW-20240506-0001"));
    EXPECT_EQ(frame->Edit_CnAmt->text(), QStringLiteral("零元整"));
    FillPayee(frame, QStringLiteral("丙公司"));
    DialogScript script;
    ASSERT_TRUE(SaveAndWait(frame));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("付款项目不能为空，请重新选择！")});
    frame->SetItem(QStringLiteral("XM0009"), QStringLiteral("咨询费"), QString(), QStringLiteral("次"), 100);
    QTest::keyClicks(frame->Edit6, QString());
    // The comma is accepted as a thousands separator, and 1234.567 is rounded to 1234.57 for the
    // capitals. The one stored line gets quantity 1, so its price equals its amount.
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
    // After the save the amount box is reset to zero, like the other boxes, and shows it with two
    // decimals.
    EXPECT_EQ(frame->Edit6->text(), QStringLiteral("0.00"));
}

TEST_F(SlipWindowTest, AStoredAmountIsKeptUnlessItsBoxIsEdited)
{
    const qint64 id = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("咨询费"), 1234.56}}, 1);
    SystemSettings settings = CurrentSettings();
    // The slip was stored with two decimals and is now opened with none. Anything that recomputed
    // the stored 1234.56 would turn it into 1235, so an unwanted rewrite becomes visible.
    settings.AmountDecimals = 0;
    settings.AmountThousandsFlag = 1;
    PublishSettings(settings);
    // Opens the slip for editing, applies the change, saves and tells whether the slip was stored.
    // The queued step may hold change and the window by reference, because exec() does not return
    // before the window is closed.
    const auto edit = [id](const std::function<void(TFrm_SS_SaleInfo2 *)> &change) {
        TFrm_AA_ModalEdit1 window;
        window.BillId = int(id);
        window.BillType = 1;
        QTimer::singleShot(0, &window, [&window, &change] {
            auto *frame = qobject_cast<TFrm_SS_SaleInfo2 *>(window.Frame());
            if (!frame || !WaitReady(frame))
                return;
            change(frame);
            QTest::mouseClick(frame->BitBtn1, Qt::LeftButton);
        });
        QTimer::singleShot(20000, &window, [&window] {
            DialogScript giveUp;
            giveUp.answerYes();
            window.reject();
        });
        window.exec();
        WaitForAllWorkers();
        return window.SlipSaved;
    };
    // The digit columns are joined from the highest, qy1, down to the lowest, f1, so the text
    // reads like the amount: "¥123456" for 1234.56. Empty columns on the left add nothing.
    const QString stored = QStringLiteral("select totalamt||'|'||cnamt||'|'||m_remark||'|'||qy1||by1||sy1||yy1||qw1||bw1||sw1||w1||q1||b1||s1||y1||j1||f1 "
                                          "from ss_sale where saleid=?1");
    const QString line = QStringLiteral("select price||'|'||amt from ss_saledetail where saleid=?1");

    // Only the remark changes: amount, capitals, digits and the line stay as they were stored.
    QString shownAmount;
    EXPECT_TRUE(edit([&shownAmount](TFrm_SS_SaleInfo2 *frame) {
        shownAmount = frame->Edit6->text();
        frame->Edit2->setEditText(QStringLiteral("只改备注"));
    }));
    EXPECT_EQ(shownAmount, QStringLiteral("1,234.56")) << "the amount box shows its display format";
    EXPECT_EQ(Scalar(stored, {id}).toString(), QStringLiteral("1234.56|壹仟贰佰叁拾肆元伍角陆分|只改备注|¥123456"));
    EXPECT_EQ(Scalar(line, {id}).toString(), QStringLiteral("1234.56|1234.56"));

    // The amount typed anew: stored in today's decimals, with its capitals and digits rewritten.
    EXPECT_TRUE(edit([](TFrm_SS_SaleInfo2 *frame) {
        // Selecting everything first makes the keys replace the old amount. With no decimals 56.78
        // is stored as 57, and the two lowest digit columns become zeros: "¥5700".
        frame->Edit6->setFocus();
        frame->Edit6->selectAll();
        QTest::keyClicks(frame->Edit6, QStringLiteral("56.78"));
    }));
    EXPECT_EQ(Scalar(stored, {id}).toString(), QStringLiteral("57.0|伍拾柒元整|只改备注|¥5700"));
    EXPECT_EQ(Scalar(line, {id}).toString(), QStringLiteral("57.0|57.0"));
}

TEST_F(SlipWindowTest, AmountsBeyondTheDigitColumnsAreRefusedOnBothKinds)
{
    const QString refusal = QStringLiteral("总金额不能超过999,999,999,999.99！");
    auto *single = OpenNewSlip<TFrm_SS_SaleInfo2>(1);
    FillPayee(single, QStringLiteral("甲公司"));
    single->SetItem(QStringLiteral("XM0001"), QStringLiteral("设备款"), QString(), QString(), 100);
    single->Edit6->setFocus();
    single->Edit6->selectAll();
    // Fourteen digits, while the digit columns end after twelve digits before the decimal point.
    QTest::keyClicks(single->Edit6, QStringLiteral("99999999999999"));
    DialogScript script;
    ASSERT_TRUE(SaveAndWait(single));
    EXPECT_EQ(script.texts(), QStringList{refusal});

    auto *lines = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    FillPayee(lines, QStringLiteral("乙公司"));
    // 1 × 1000000000000 is the smallest whole amount beyond the limit, and here it comes from a
    // line instead of the amount box.
    TypeLine(lines, QStringLiteral("XM0001"), QStringLiteral("设备款"), QStringLiteral("1"), QStringLiteral("1000000000000"));
    script.clear();
    ASSERT_TRUE(SaveAndWait(lines));
    EXPECT_EQ(script.texts(), QStringList{refusal});
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ss_sale")).toInt(), 0);

    // The largest amount the columns hold is taken.
    single->Edit6->selectAll();
    QTest::keyClicks(single->Edit6, QStringLiteral("999999999999.99"));
    script.clear();
    ASSERT_TRUE(SaveAndWait(single));
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    // Every box holds a digit; the highest one also keeps the unit sign, which has no box of its own left.
    EXPECT_EQ(Scalar(QStringLiteral("select qy1||by1||y1||j1||f1 from ss_sale")).toString(),
              CurrentSettings().AmountUnitText + QStringLiteral("99999"));
}

TEST_F(SlipWindowTest, TheDigitBoxesShowTheWholeAmountTyped)
{
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    ASSERT_TRUE(frame);
    TypeLine(frame, QStringLiteral("XM0001"), QStringLiteral("设备款"), QStringLiteral("1"), QStringLiteral("0"));
    grid::DataGrid *grid = frame->cxGrid2;
    // The quantity is 1, so the amount equals the price and typing into this one cell is enough.
    // The index serves all cases because no line is added or removed in between.
    const QModelIndex price =
        grid->view()->model()->index(grid->viewRowOfSourceRow(grid->currentSourceRow()), grid->columnOfField(QStringLiteral("price")));
    // From 亿 down to 分; the 亿 box holds whatever lies left of it.
    const struct {
        // With 123.45 the five digits and the sign leave five boxes empty. 99999999.99 needs ten
        // boxes and leaves the first to the sign. From nine digits before the point on, the first
        // box holds the sign and the remaining leading digits, "¥12" for 1234567890.12.
        QString typed;
        QString boxes;
    } cases[] = {
        {QStringLiteral("123.45"), QStringLiteral("|||||¥|1|2|3|4|5")},
        {QStringLiteral("99999999.99"), QStringLiteral("¥|9|9|9|9|9|9|9|9|9|9")},
        {QStringLiteral("123456789.5"), QStringLiteral("¥1|2|3|4|5|6|7|8|9|5|0")},
        {QStringLiteral("1234567890.12"), QStringLiteral("¥12|3|4|5|6|7|8|9|0|1|2")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        grid->view()->model()->setData(price, c.typed, Qt::EditRole);
        EXPECT_EQ(frame->LB_FixedAmountStrip->digitTexts().join(u'|'), c.boxes);
    }
    frame->window()->resize(1000, 640);
    frame->window()->grab().save(QDir::temp().filePath(QStringLiteral("paylumo_slip_digit_boxes.png")));
}

TEST_F(SlipWindowTest, ASlipIsPrintedAfterTheSaveWhenAsked)
{
    QTemporaryDir out;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath(QStringLiteral("after-save.pdf")));
    // Sends the print to a PDF file, so the test needs no real printer and can check that
    // something was written.
    SetSlipPrinter(&printer);
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo2>(1);
    FillPayee(frame, QStringLiteral("丁公司"));
    frame->SetItem(QStringLiteral("XM0001"), QStringLiteral("服务费"), QString(), QString(), 88);
    frame->CheckBox1->setChecked(true);
    DialogScript script;
    ASSERT_TRUE(SaveAndWait(frame));
    // The printer is a local object, so its address is withdrawn as soon as the save has printed.
    SetSlipPrinter(nullptr);
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    EXPECT_TRUE(QFileInfo(printer.outputFileName()).size() > 0);
    // One print raises the slip's print count to 1 and leaves one log entry that names the style
    // used.
    EXPECT_EQ(Scalar(QStringLiteral("select printqty from ss_sale")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from xt_log where opcontent='【打印】单据【无明细默认样式】'")).toInt(), 1);
}

TEST_F(SlipWindowTest, TheCopyPaymentNoticeGoesToTheClipboard)
{
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    FillPayee(frame, QStringLiteral("甲公司"));
    TypeLine(frame, QStringLiteral("XM1"), QStringLiteral("水泥"), QStringLiteral("2"), QStringLiteral("5"));
    DialogScript script;
    // The notice is made from the open window; the slip need not be saved. The empty model leaves
    // two blanks after the name, and 2 × 5 gives 10.00.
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
    // The first reset takes the pending copy with it and the second one finds none. As the second
    // overtakes the first, the copied payee and lines must not appear when the first load comes
    // in.
    frame->ResetSlip();
    frame->ResetSlip();
    ASSERT_TRUE(WaitReady(frame));
    EXPECT_TRUE(frame->Box_Company->text().isEmpty()) << "the copy belonged to the dropped reset";
    EXPECT_EQ(frame->FDM_Detail1.rowCount(), 0);
    EXPECT_EQ(frame->Edit1->text(), QStringLiteral("FK-20240506-0002"));
    // The frame has to be usable again although two resets were started and only one of them was
    // carried through.
    EXPECT_TRUE(frame->isEnabled());
}

TEST_F(SlipWindowTest, AVoidedSlipOpensReadOnly)
{
    const qint64 id = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("运费"), 10}});
    // Scalar serves here to run an update; bill state 2 is what the window treats as voided.
    Scalar(QStringLiteral("update ss_sale set billstate=2 where saleid=?1"), {id});
    TFrm_AA_ModalEdit1 edit;
    edit.BillId = int(id);
    QTimer::singleShot(0, &edit, [&edit] {
        auto *frame = qobject_cast<TFrm_SS_SaleInfo1 *>(edit.Frame());
        if (frame && WaitReady(frame)) {
            // Saving, adding a line, the menu entry and typing in the grid are all switched off,
            // while the slip's line is still shown for reading.
            EXPECT_FALSE(frame->BitBtn1->isEnabled());
            EXPECT_FALSE(frame->SpBtAdd->isEnabled());
            EXPECT_FALSE(frame->N13->isEnabled());
            EXPECT_FALSE(frame->cxGrid2->isEditable());
            EXPECT_EQ(frame->FDM_Detail1.rowCount(), 1);
        }
        // Nothing could be changed, so the window closes without a question.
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
    // Queued before the call because PrintBill does not return while the preview is open. The step
    // waits for the modal window, notes its class and closes it.
    QTimer::singleShot(0, [&shown] {
        (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, kSettleMs);
        if (QWidget *preview = QApplication::activeModalWidget()) {
            shown = QString::fromLatin1(preview->metaObject()->className());
            preview->close();
        }
    });
    DialogScript script;
    EXPECT_TRUE(PrintBill(id, nullptr, 0, 1));
    EXPECT_EQ(shown, QStringLiteral("report::PreviewWindow"));
    // The count goes up by exactly 1, although the preview was only closed again.
    EXPECT_EQ(Scalar(QStringLiteral("select printqty from ss_sale where saleid=?1"), {id}).toInt(), 1);
}

TEST_F(SlipWindowTest, EnterWalksTheHeaderAndEndsOnSave)
{
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    frame->Edit4->setFocus();
    QTest::keyClick(frame->Edit4, Qt::Key_Return);
    // The window's own focus widget is asked for, not the application's, so the check also holds
    // when the window is not the active one.
    EXPECT_EQ(frame->window()->focusWidget(), frame->Box_ZG);
    frame->Edit2->setFocus();
    // The remark is an editable combo box, and the keys go to the line edit inside it. It is the
    // last stop before the save button.
    QTest::keyClick(frame->Edit2->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(frame->window()->focusWidget(), frame->BitBtn1);
}

TEST_F(SlipWindowTest, TheRegistryMakesTheWindowOfTheKindAskedFor)
{
    int kind = 1;
    // The registry keeps the function, not its result, and asks it when a window is made. Changing
    // kind between the two calls therefore changes which window comes out.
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
    // setProperty returns true only for a property the class declares, so this shows that the
    // registry's users can set the slip id by name, without knowing the type.
    EXPECT_TRUE(edit->setProperty("BillId", 5));
    EXPECT_EQ(static_cast<TFrm_AA_ModalEdit1 *>(edit.get())->BillId, 5);
}

namespace {

// Ways another save takes a number while a slip window is open: a second slip window, the batch
// slips (numbered by the engine, as the slip import without numbers is too), and a second copy of
// the program saving the same number on its own connection.
enum class Meanwhile { OtherWindow, BatchSlips, OtherProgram };

// One way of losing the number combined with one way of having got it; name becomes the last part
// of the test's name.
struct NumberTakenCase {
    const char *name;
    Meanwhile way;
    bool typed;  // the operator typed the number instead of keeping the proposed one
};

class SlipNumberWindowTest : public SlipWindowTest, public ::testing::WithParamInterface<NumberTakenCase>
{
protected:
    static bool Stored(const QString &code)
    {
        return Scalar(QStringLiteral("select count(*) from ss_sale where billcode=?1"), {code}).toInt() > 0;
    }

    // Makes another save take exactly this number, whatever way is chosen. The check at the end
    // guards the test itself: without the number in the database the conflict would never arise.
    void Take(Meanwhile way, const QString &code)
    {
        switch (way) {
        case Meanwhile::OtherWindow: {
            auto *other = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
            other->Edit1->setText(code);
            FillPayee(other, QStringLiteral("乙公司"));
            TypeLine(other, QStringLiteral("XM0001"), QStringLiteral("运费"), QStringLiteral("1"), QStringLiteral("10"));
            // A script of its own keeps the texts of this save apart from those of the window
            // under test.
            DialogScript script;
            ASSERT_TRUE(SaveAndWait(other));
            ASSERT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
            break;
        }
        case Meanwhile::BatchSlips:
            // These slips carry no number, so the engine hands out the next ones. For 0001 one
            // slip is enough; for a typed 0002 the first slip takes 0001 and the second 0002. The
            // limit of three ends the loop if the number never comes.
            for (int slips = 0; slips < 3 && !Stored(code); ++slips) {
                SlipSnapshot slip;
                slip.billDate = QDate(2024, 5, 6);
                slip.boxTexts = QStringList(SlipBoxColumns().size());
                slip.boxTexts[0] = QStringLiteral("批量收款单位");
                slip.totalAmt = 10;
                slip.capitals = QStringLiteral("壹拾元整");
                qint64 id = 0;
                ASSERT_EQ(SaveSlip(slip, id), QString());
            }
            break;
        case Meanwhile::OtherProgram: {
            SlipSnapshot slip;
            slip.billDate = QDate(2024, 5, 6);
            slip.billCode = code;
            // Marked as proposed, the slip could be given another number if this one were taken;
            // here it is free, so the number asked for is the one stored.
            slip.billCodeProposed = true;
            slip.boxTexts = QStringList(SlipBoxColumns().size());
            slip.boxTexts[0] = QStringLiteral("另一台电脑的收款单位");
            slip.capitals = QStringLiteral("零元整");
            // A text that is not empty, so the check below fails unless the thread really wrote an
            // answer.
            QString message = QStringLiteral("not run");
            std::thread other([&slip, &message] {
                qint64 id = 0;
                message = SaveSlip(slip, id);
            });
            // The thread must be finished before its answer is read.
            other.join();
            ASSERT_EQ(message, QString());
            break;
        }
        }
        ASSERT_TRUE(Stored(code));
    }
};

} // namespace

// The number a slip is filed under is its own, however another save took the one shown meanwhile:
// a proposed number is made anew and the window says under which the slip was stored; a typed
// number is refused and the slip stays in the window as typed.
TEST_P(SlipNumberWindowTest, ASlipNeverSharesItsNumber)
{
    const NumberTakenCase c = GetParam();
    SystemSettings settings = CurrentSettings();
    // The setting that opens the number box for typing; the cases with a typed number need it.
    settings.EditBillCodeFlag = true;
    PublishSettings(settings);
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    ASSERT_EQ(frame->Edit1->text(), QStringLiteral("FK-20240506-0001"));
    // The typed number differs from the proposed one, so the window cannot take it for its own
    // proposal.
    const QString shown = c.typed ? QStringLiteral("FK-20240506-0002") : QStringLiteral("FK-20240506-0001");
    if (c.typed) {
        frame->Edit1->setFocus();
        frame->Edit1->selectAll();
        QTest::keyClicks(frame->Edit1, shown);
    }
    FillPayee(frame, QStringLiteral("甲公司"));
    TypeLine(frame, QStringLiteral("XM0002"), QStringLiteral("水泥"), QStringLiteral("2"), QStringLiteral("350"));

    // The number is taken after the slip is filled in and before it is saved, so the window still
    // shows a number that was free when it opened.
    Take(c.way, shown);
    DialogScript script;
    QTest::mouseClick(frame->BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(WaitReady(frame));

    // The number of slips less the number of different bill numbers is 0 only if no number occurs
    // twice.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*)-count(distinct billcode) from ss_sale")).toInt(), 0);
    if (c.typed) {
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("单据编号重复！")});
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ss_sale where kh_name='甲公司'")).toInt(), 0);
        EXPECT_EQ(frame->Edit1->text(), shown) << "the typed slip stays for another number";
        EXPECT_EQ(frame->Box_Company->text(), QStringLiteral("甲公司"));
        EXPECT_EQ(frame->FDM_Detail1.rowCount(), 1);
        return;
    }
    const QString stored =
        Scalar(QStringLiteral("select billcode from ss_sale where kh_name='甲公司'")).toString();
    // The other save holds 0001, so this slip moves on to 0002, the message names both numbers,
    // and the log entry carries the one finally used.
    EXPECT_EQ(stored, QStringLiteral("FK-20240506-0002"));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("单据编号【FK-20240506-0001】已被其它单据使用，本单已保存为【FK-20240506-0002】！")});
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from xt_log where billcode=?1 and opcontent='【新增】单据'"), {stored}).toInt(), 1);
    EXPECT_EQ(frame->Edit1->text(), QStringLiteral("FK-20240506-0003")) << "the next slip is proposed the next free number";
}

// Three ways times proposed or typed gives six tests. GoogleTest takes only letters and digits in
// such names, which is why the names are written without blanks.
INSTANTIATE_TEST_SUITE_P(
    Ways, SlipNumberWindowTest,
    ::testing::Values(NumberTakenCase{"ProposedTakenByAnotherWindow", Meanwhile::OtherWindow, false},
                      NumberTakenCase{"ProposedTakenByBatchSlips", Meanwhile::BatchSlips, false},
                      NumberTakenCase{"ProposedTakenByAnotherProgram", Meanwhile::OtherProgram, false},
                      NumberTakenCase{"TypedTakenByAnotherWindow", Meanwhile::OtherWindow, true},
                      NumberTakenCase{"TypedTakenByBatchSlips", Meanwhile::BatchSlips, true},
                      NumberTakenCase{"TypedTakenByAnotherProgram", Meanwhile::OtherProgram, true}),
    [](const ::testing::TestParamInfo<NumberTakenCase> &info) { return std::string(info.param.name); });

// A typed number is checked and stored in plain form: without the blanks around it, full-width
// characters as their ASCII forms, zero-width ones left out; one that differs from a stored number
// only by such characters or by letter case is refused, whichever holds the blanks; a number whose
// running part is longer than the rule's width is stored, and the rule goes on in its width. Quotes
// are kept as typed.
TEST_F(SlipWindowTest, TypedNumbersLoseTheirBlanksAndLookAlikesAreRefused)
{
    SystemSettings settings = CurrentSettings();
    settings.EditBillCodeFlag = true;
    PublishSettings(settings);
    StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("运费"), 10}});
    const qint64 old = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("运费"), 10}});
    // An older file's number with a blank after it.
    db::Connection(DataConnDefName).exec(QStringLiteral("update ss_sale set billcode='FK-20240506-0002 ' where saleid=?1"), {old});
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
    ASSERT_EQ(frame->Edit1->text(), QStringLiteral("FK-20240506-0003")) << "the number with a blank after it holds 0002";
    // The order of the rows matters, since each stored number stays for those after it. 0003 moves
    // the proposal to 0004, the nineteen-digit running number leaves it there, and FK''01 must be
    // stored before its full-width twin can be refused. A blank inside a number is kept: the
    // full-width one between ＦＫ and the date becomes an ordinary blank.
    const struct {
        QString typed;
        QString stored;    // empty: refused
        QString proposed;  // the next number the window shows after a save
    } cases[] = {
        {QStringLiteral("FK-20240506-0001 "), QString(), QString()},
        {QStringLiteral("\tFK-20240506-0001"), QString(), QString()},
        {QStringLiteral("FK-20240506-0001　"), QString(), QString()},
        {QStringLiteral("fk-20240506-0001"), QString(), QString()},
        // What an input method in full-width mode gives, and invisible characters from a paste.
        {QStringLiteral("ＦＫ-20240506-0001"), QString(), QString()},
        {QStringLiteral("ＦＫ－２０２４０５０６－０００１"), QString(), QString()},
        {QStringLiteral("ｆk－20240506-0001　"), QString(), QString()},
        {QStringLiteral("FK-20240506-0001\u200b"), QString(), QString()},
        {QStringLiteral("FK-2024\u200c0506-0001"), QString(), QString()},
        {QStringLiteral("\u200dFK-20240506-0001"), QString(), QString()},
        {QStringLiteral("FK\u2060-20240506-0001"), QString(), QString()},
        {QStringLiteral("\ufeffFK-20240506-0002"), QString(), QString()},
        {QStringLiteral("FK-20240506-0002"), QString(), QString()},
        {QStringLiteral(" FK-20240506-0003　"), QStringLiteral("FK-20240506-0003"), QStringLiteral("FK-20240506-0004")},
        {QStringLiteral("FK-20240506-1000000000000000000"), QStringLiteral("FK-20240506-1000000000000000000"),
         QStringLiteral("FK-20240506-0004")},
        {QStringLiteral("FK-20240506-0004"), QStringLiteral("FK-20240506-0004"), QStringLiteral("FK-20240506-0005")},
        // A new number typed so is stored plain and moves the numbering as if typed plain.
        {QStringLiteral("ＦＫ－２０２４０５０６－０００５"), QStringLiteral("FK-20240506-0005"), QStringLiteral("FK-20240506-0006")},
        {QStringLiteral("\ufeffFK-20240506-00\u200b06　"), QStringLiteral("FK-20240506-0006"), QStringLiteral("FK-20240506-0007")},
        {QStringLiteral("ＦＫ　２０２４０５０６"), QStringLiteral("FK 20240506"), QStringLiteral("FK-20240506-0007")},
        // Quotes are kept, every one; the look-alike with full-width quotes is the same number.
        {QStringLiteral("FK''01"), QStringLiteral("FK''01"), QStringLiteral("FK-20240506-0007")},
        {QStringLiteral("FK＇＇01"), QString(), QString()},
        {QStringLiteral("FK'01"), QStringLiteral("FK'01"), QStringLiteral("FK-20240506-0007")},
        {QStringLiteral("O''B-04"), QStringLiteral("O''B-04"), QStringLiteral("FK-20240506-0007")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A refused slip stays in the window and is reused with the next number; only after a
        // save, when the lines are gone, is a new one filled in.
        if (frame->FDM_Detail1.rowCount() == 0) {
            FillPayee(frame, QStringLiteral("乙公司"));
            TypeLine(frame, QStringLiteral("XM0001"), QStringLiteral("运费"), QStringLiteral("1"), QStringLiteral("10"));
        }
        frame->Edit1->setText(c.typed);
        const int slipsBefore = Scalar(QStringLiteral("select count(*) from ss_sale")).toInt();
        DialogScript script;
        ASSERT_TRUE(SaveAndWait(frame));
        if (c.stored.isEmpty()) {
            EXPECT_EQ(script.texts(), QStringList{QStringLiteral("单据编号重复！")});
            // A refusal must leave the number of slips as it was.
            EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ss_sale")).toInt(), slipsBefore);
            continue;
        }
        EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ss_sale where billcode=?1 and kh_name='乙公司'"), {c.stored}).toInt(), 1);
        // Numbers outside the daily pattern, such as FK'01, are stored but do not move the
        // proposal.
        EXPECT_EQ(frame->Edit1->text(), c.proposed);
    }
    // The proposed number is saved as proposed.
    FillPayee(frame, QStringLiteral("乙公司"));
    TypeLine(frame, QStringLiteral("XM0001"), QStringLiteral("运费"), QStringLiteral("1"), QStringLiteral("10"));
    DialogScript script;
    ASSERT_TRUE(SaveAndWait(frame));
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ss_sale where billcode='FK-20240506-0007'")).toInt(), 1);
}

// An edit changes only what the operator changed: a number, bank name, account and tax number
// stored longer than their boxes allow (by an import or an older program) are shown whole and kept
// by a save of the remark, on both kinds of slip, also when another slip holds the number cut to
// the box's length.
TEST_F(SlipWindowTest, ARemarkEditKeepsStoredValuesLongerThanTheirBoxes)
{
    // 3 + 55 = 58 characters, more than the 50 that the update below cuts the other slip's number
    // to.
    const QString number = QStringLiteral("FK-") + QString(55, u'8');
    const QString bank = QString(70, u'行');
    const QString account = QString(120, u'6');
    const QString tax = QString(110, u'T');
    for (const int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        // Both kinds use the same long number, so the slips of the first round must go before the
        // second.
        db::Connection(DataConnDefName).exec(QStringLiteral("delete from ss_sale"));
        const qint64 id = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("运费"), 10}}, kind);
        StoreSlip(QStringLiteral("乙公司"), {{QStringLiteral("运费"), 10}}, kind);
        // The first slip gets the whole number and the other one its first 50 characters. If the
        // box shortened the number and the save took it over, it would collide with that other
        // slip.
        db::Connection(DataConnDefName)
            .exec(QStringLiteral("update ss_sale set billcode=case when saleid=?1 then ?2 else substr(?2,1,50) end,"
                                 "bank_name=?3,bank_no=?4,tax_no=?5"),
                  {id, number, bank, account, tax});
        // All the values the edit must leave alone, joined into one text and compared again after
        // the save.
        const QString storedBefore = Scalar(QStringLiteral("select billcode||bank_name||bank_no||tax_no||totalamt||cnamt "
                                                           "from ss_sale where saleid=?1"),
                                            {id})
                                         .toString();
        TFrm_AA_ModalEdit1 edit;
        edit.BillId = int(id);
        edit.BillType = kind;
        QTimer::singleShot(0, &edit, [&edit, &number] {
            // The base frame is enough here, since the boxes used exist on both kinds of slip.
            SlipFrame *frame = edit.Frame();
            if (!frame || !WaitReady(frame))
                return;
            EXPECT_EQ(frame->Edit1->text(), number);
            edit.resize(1100, 600);
            edit.grab().save(QDir::temp().filePath(QStringLiteral("paylumo_slip_long_values.png")));
            frame->Edit2->setEditText(QStringLiteral("只改备注"));
            QTest::mouseClick(frame->BitBtn1, Qt::LeftButton);
        });
        QTimer::singleShot(20000, &edit, &QDialog::reject);
        DialogScript script;
        edit.exec();
        EXPECT_TRUE(edit.SlipSaved);
        EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
        EXPECT_EQ(Scalar(QStringLiteral("select billcode||bank_name||bank_no||tax_no||totalamt||cnamt from ss_sale "
                                        "where saleid=?1"),
                         {id})
                      .toString(),
                  storedBefore);
        EXPECT_EQ(Scalar(QStringLiteral("select m_remark from ss_sale where saleid=?1"), {id}).toString(),
                  QStringLiteral("只改备注"));
    }
}

// A typed amount is rounded half away from zero on the digits typed, at every size and every count
// of amount decimals: what the box shows once left (in the amounts' display format) is what is
// saved, and the capitals, the digit columns, the payment notice and the printed slip (two decimals
// there) round it alike.
TEST_F(SlipWindowTest, ATypedAmountIsShownSavedAndPrintedAsRounded)
{
    // The negative amounts among the cases can be saved only with these settings.
    UseAmountSettings(true);
    const QString capitals1234567_35 = QStringLiteral("壹佰贰拾叁万肆仟伍佰陆拾柒元叁角伍分");
    // As binary numbers 1.005 and 2.675 lie just below the written value, so plain rounding would
    // give 1.00 and 2.67. With three or four decimals the amount is stored unrounded, while
    // capitals, digits and print still go to two: 1.005 is kept and printed as 1.01. The cases
    // ending in 9.995 carry through every digit, and in negative ones the minus stands between the
    // sign and the digits.
    const struct {
        int decimals;
        QString typed;
        QString shown;
        QString capitals;
        double stored;
        QString digits;   // qy1 ... f1
        QString printed;  // through the style's "#,##0.00"
    } cases[] = {
        {2, QStringLiteral("1.005"), QStringLiteral("1.01"), QStringLiteral("壹元零壹分"), 1.01, QStringLiteral("¥101"),
         QStringLiteral("1.01")},
        {2, QStringLiteral("2.675"), QStringLiteral("2.68"), QStringLiteral("贰元陆角捌分"), 2.68, QStringLiteral("¥268"),
         QStringLiteral("2.68")},
        {2, QStringLiteral("-2.675"), QStringLiteral("-2.68"), QStringLiteral("负贰元陆角捌分"), -2.68,
         QStringLiteral("¥-268"), QStringLiteral("-2.68")},
        {2, QStringLiteral("10000.005"), QStringLiteral("10,000.01"), QStringLiteral("壹万元零壹分"), 10000.01,
         QStringLiteral("¥1000001"), QStringLiteral("10,000.01")},
        {2, QStringLiteral("1234567.345"), QStringLiteral("1,234,567.35"), capitals1234567_35, 1234567.35,
         QStringLiteral("¥123456735"), QStringLiteral("1,234,567.35")},
        {2, QStringLiteral("1234567.355"), QStringLiteral("1,234,567.36"),
         QStringLiteral("壹佰贰拾叁万肆仟伍佰陆拾柒元叁角陆分"), 1234567.36, QStringLiteral("¥123456736"),
         QStringLiteral("1,234,567.36")},
        {2, QStringLiteral("9999999.995"), QStringLiteral("10,000,000.00"), QStringLiteral("壹仟万元整"), 10000000,
         QStringLiteral("¥1000000000"), QStringLiteral("10,000,000.00")},
        {2, QStringLiteral("99999999.995"), QStringLiteral("100,000,000.00"), QStringLiteral("壹亿元整"), 100000000,
         QStringLiteral("¥10000000000"), QStringLiteral("100,000,000.00")},
        {0, QStringLiteral("0.4"), QStringLiteral("0"), QStringLiteral("零元整"), 0, QStringLiteral("¥000"),
         QStringLiteral("0.00")},
        {3, QStringLiteral("1.005"), QStringLiteral("1.005"), QStringLiteral("壹元零壹分"), 1.005, QStringLiteral("¥101"),
         QStringLiteral("1.01")},
        {3, QStringLiteral("2.675"), QStringLiteral("2.675"), QStringLiteral("贰元陆角捌分"), 2.675,
         QStringLiteral("¥268"), QStringLiteral("2.68")},
        {3, QStringLiteral("-2.675"), QStringLiteral("-2.675"), QStringLiteral("负贰元陆角捌分"), -2.675,
         QStringLiteral("¥-268"), QStringLiteral("-2.68")},
        {3, QStringLiteral("1234567.345"), QStringLiteral("1,234,567.345"), capitals1234567_35, 1234567.345,
         QStringLiteral("¥123456735"), QStringLiteral("1,234,567.35")},
        {3, QStringLiteral("9999999.995"), QStringLiteral("9,999,999.995"), QStringLiteral("壹仟万元整"), 9999999.995,
         QStringLiteral("¥1000000000"), QStringLiteral("10,000,000.00")},
        {4, QStringLiteral("1.005"), QStringLiteral("1.0050"), QStringLiteral("壹元零壹分"), 1.005,
         QStringLiteral("¥101"), QStringLiteral("1.01")},
        {4, QStringLiteral("2.675"), QStringLiteral("2.6750"), QStringLiteral("贰元陆角捌分"), 2.675,
         QStringLiteral("¥268"), QStringLiteral("2.68")},
        {4, QStringLiteral("-2.675"), QStringLiteral("-2.6750"), QStringLiteral("负贰元陆角捌分"), -2.675,
         QStringLiteral("¥-268"), QStringLiteral("-2.68")},
        {4, QStringLiteral("1234567.345"), QStringLiteral("1,234,567.3450"), capitals1234567_35, 1234567.345,
         QStringLiteral("¥123456735"), QStringLiteral("1,234,567.35")},
        {4, QStringLiteral("9999999.995"), QStringLiteral("9,999,999.9950"), QStringLiteral("壹仟万元整"), 9999999.995,
         QStringLiteral("¥1000000000"), QStringLiteral("10,000,000.00")},
    };
    QTemporaryDir out;
    const QDir pictures(reportout::PictureFolder(out.path()));
    // One window serves all cases: its amount box follows the published decimals without being
    // opened again, and each save empties it for the next amount.
    auto *frame = OpenNewSlip<TFrm_SS_SaleInfo2>(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 at %2 decimals").arg(c.typed).arg(c.decimals).toStdString());
        SystemSettings settings = CurrentSettings();
        settings.AmountDecimals = c.decimals;
        PublishSettings(settings);
        FillPayee(frame, QStringLiteral("丙公司"));
        frame->SetItem(QStringLiteral("XM0009"), QStringLiteral("咨询费"), QString(), QStringLiteral("次"), 1);
        // The offscreen platform activates every window it shows, the save's wait display too, and
        // leaves none active when that hides; on a desktop the window stays active.
        QApplication::setActiveWindow(frame->window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->window(), kSettleMs));
        frame->Edit6->setFocus();
        frame->Edit6->selectAll();
        QTest::keyClicks(frame->Edit6, c.typed);
        // Enter leaves the box, and only then is the typed text replaced by the rounded amount in
        // its display format.
        QTest::keyClick(frame->Edit6, Qt::Key_Return);
        EXPECT_EQ(frame->Edit6->text(), c.shown);
        EXPECT_EQ(frame->Edit_CnAmt->text(), c.capitals);
        const QString name = QStringLiteral("slip-single-%1-%2").arg(c.decimals).arg(c.typed);
        frame->window()->grab().save(pictures.filePath(name + QStringLiteral(".png")));
        DialogScript script;
        frame->CopyPaymentNotice();
        // The notice writes the amount without thousands commas, so they are taken out of the
        // expected text.
        EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("【付款金额】：￥")
                                                                + QString(c.printed).remove(QLatin1Char(','))));
        script.clear();
        ASSERT_TRUE(SaveAndWait(frame));
        EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
        // Ids grow with each slip, so the highest one is the slip just saved.
        const qint64 id = Scalar(QStringLiteral("select max(saleid) from ss_sale")).toLongLong();
        EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("select totalamt from ss_sale where saleid=?1"), {id}).toDouble(), c.stored);
        EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("select amt from ss_saledetail where saleid=?1"), {id}).toDouble(), c.stored);
        EXPECT_EQ(Scalar(QStringLiteral("select cnamt||'|'||qy1||by1||sy1||yy1||qw1||bw1||sw1||w1||q1||b1||s1||y1||j1||f1 "
                                        "from ss_sale where saleid=?1"), {id}).toString(),
                  c.capitals + QLatin1Char('|') + c.digits);
        // Style 2 prints slips without lines, style 1, used in the next test, those with lines.
        const PrintedSlip printed = PrintToPdf(2, id, pictures.filePath(name + QStringLiteral(".pdf")));
        EXPECT_EQ(printed.figures, QStringList{c.printed});
        EXPECT_EQ(printed.capitals, c.capitals);
        // 100,000,000.00 takes eleven digits and the sign, twelve characters for eleven boxes.
        // Only the last eleven are compared, so in that case the sign drops out of the expected
        // text.
        EXPECT_EQ(printed.digitBoxes, c.digits.right(FormDigitBoxes));
    }
}

// The prices and amounts of a slip with lines: what the grid shows, what the shipped style prints
// with its two decimals, the capitals, the digit boxes and the payment notice all round half away
// from zero on the decimal number, so a printed line reads "1 × 1.01 = 1.01" as on the screen.
TEST_F(SlipWindowTest, PricesAndAmountsPrintAsTheGridRoundsThem)
{
    const QStringList prices = {QStringLiteral("0.125"), QStringLiteral("1.005"), QStringLiteral("2.675"),
                                QStringLiteral("0.285")};
    const QStringList twoPlaces = {QStringLiteral("0.13"), QStringLiteral("1.01"), QStringLiteral("2.68"),
                                   QStringLiteral("0.29")};
    // With two decimals the lines are rounded before they are added: 0.13 + 1.01 + 2.68 + 0.29 =
    // 4.11. With three or four the exact amounts add up to 4.090, which prints as 4.09 although
    // each printed line still shows its own two-place value.
    const struct {
        int decimals;
        QStringList amounts;  // the grid's amount cells
        QString total;        // the grid's footer
        QString printedTotal;
        QString capitals;
        QString digits;
    } cases[] = {
        {2, twoPlaces, QStringLiteral("4.11"), QStringLiteral("4.11"), QStringLiteral("肆元壹角壹分"),
         QStringLiteral("¥411")},
        {3, {QStringLiteral("0.125"), QStringLiteral("1.005"), QStringLiteral("2.675"), QStringLiteral("0.285")},
         QStringLiteral("4.090"), QStringLiteral("4.09"), QStringLiteral("肆元零玖分"), QStringLiteral("¥409")},
        {4, {QStringLiteral("0.1250"), QStringLiteral("1.0050"), QStringLiteral("2.6750"), QStringLiteral("0.2850")},
         QStringLiteral("4.0900"), QStringLiteral("4.09"), QStringLiteral("肆元零玖分"), QStringLiteral("¥409")},
    };
    QTemporaryDir out;
    const QDir pictures(reportout::PictureFolder(out.path()));
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 decimals").arg(c.decimals).toStdString());
        SystemSettings settings = CurrentSettings();
        settings.AmountDecimals = c.decimals;
        PublishSettings(settings);
        // The grid takes its display formats from the settings when its window opens.
        auto *frame = OpenNewSlip<TFrm_SS_SaleInfo1>(0);
        grid::DataGrid *grid = frame->cxGrid2;
        FillPayee(frame, QStringLiteral("甲公司"));
        for (int line = 0; line < prices.size(); ++line)
            TypeLine(frame, QStringLiteral("XM%1").arg(line + 1), QStringLiteral("项目%1").arg(line + 1),
                     QStringLiteral("1"), prices.at(line));
        for (int line = 0; line < prices.size(); ++line) {
            // The price column shows two places in all cases; the setting changes only the amount
            // column and its footer.
            EXPECT_EQ(grid->cellText(line, grid->columnOfField(QStringLiteral("price"))), twoPlaces.at(line));
            EXPECT_EQ(grid->cellText(line, grid->columnOfField(QStringLiteral("amt"))), c.amounts.at(line));
        }
        EXPECT_EQ(grid->footerText(grid->columnOfField(QStringLiteral("amt"))), c.total);
        EXPECT_EQ(frame->LB_FixedAmountStrip->capitalsText(), c.capitals);
        EXPECT_EQ(frame->LB_FixedAmountStrip->digitTexts().join(QString()), c.digits);
        DialogScript script;
        frame->N8->trigger();
        const QString notice = QApplication::clipboard()->text();
        // The notice rounds each line's amount to two places too, whatever the setting, and a
        // quantity of 1 prints without decimals.
        for (const QString &amount : twoPlaces)
            EXPECT_TRUE(notice.contains(QStringLiteral(" X 1 ￥") + amount + QLatin1Char(';'))) << amount.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("【付款金额】：￥") + c.printedTotal));
        script.clear();
        ASSERT_TRUE(SaveAndWait(frame));
        EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
        const qint64 id = Scalar(QStringLiteral("select max(saleid) from ss_sale")).toLongLong();
        const PrintedSlip printed =
            PrintToPdf(1, id, pictures.filePath(QStringLiteral("slip-lines-%1.pdf").arg(c.decimals)));
        // Each line's price and amount, the total and the total after "￥".
        QStringList figures = twoPlaces + twoPlaces + QStringList{c.printedTotal, c.printedTotal};
        // Four prices, four amounts and the total twice make ten figures, sorted as text in the
        // same way as PrintToPdf sorts what it finds.
        figures.sort();
        EXPECT_EQ(printed.figures, figures);
        EXPECT_EQ(printed.capitals, c.capitals);
        EXPECT_EQ(printed.digitBoxes, c.digits);
    }
}
