/*
 * Drives printing, image export and modification from the bill query and checks what comes out:
 * PDF pages, exported files, messages, log rows and print counts. Slip output goes to a PDF in a
 * temporary folder, so a test can count its pages and read its words. Replies to dialogs are
 * queued in script before the action that needs them, and background workers must finish before
 * results are read. Print counts are compared in the database and in the list's own rows, because
 * a print has to update both.
 */
#include "SaleQueryFixture.h"

#include "slips/AA_ModalEdit1.h"
#include "slips/Clt_FrxExport1.h"
#include "slips/PrintBill.h"
#include "slips/SlipForms.h"
#include "slips/SlipFrame.h"
#include "tests/reportout/OutputCheck.h"
#include "tests/sheet/SpreadsheetReaders.h"
#include "tests/support/ExternalTool.h"
#include "core/kit/Pager.h"
#include "core/shell/Rights.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/PopupEdit.h"
#include "platform/ui/Worker.h"
#include "tests/support/WaitTimes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class SaleQueryPrintTest : public SaleQueryFixture
{
protected:
    // Runs before a test body opens the window, so the templates and the PDF printer are in place
    // before the first print.
    SaleQueryPrintTest()
    {
        // The shipped styles print through the shipped templates.
        const QDir print(QDir(folder.path()).filePath(QStringLiteral("Print")));
        QDir().mkpath(print.path());
        for (const QString &name : {QStringLiteral("Sample_Payment_Y.fr3"), QStringLiteral("Sample_Payment_N.fr3")})
            QFile::copy(QStringLiteral(PAYLUMO_RESOURCES_DIR "/Print_bak/") + name, print.filePath(name));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Hands over the address of a member, so the destructor has to take it back while printer
        // still exists.
        SetSlipPrinter(&printer);
    }
    ~SaleQueryPrintTest() override
    {
        // A destructor body runs before the members are destroyed, so the pointer is withdrawn in
        // time.
        SetSlipPrinter(nullptr);
        // Published settings outlive the test object. Without this reset a test that switched
        // merging on would change how the next one prints.
        useMergedPrint(false);
    }

    static void useMergedPrint(bool merged)
    {
        // Starts from a copy of the current settings, so publishing changes the merge flag and
        // keeps the other values.
        SystemSettings settings = CurrentSettings();
        settings.PrintMergedFlag = merged;
        PublishSettings(settings);
    }
    // Presses "打印" and picks the style from its popup, as the operator does.
    void printWithStyle(int styleId)
    {
        // The press fills the popup for the slips ticked at that moment, so the style's action can
        // be looked up only after it. Actions are found by object name, for example DefaultName_1
        // for style 1.
        QTest::mouseClick(window->SpeedButton19, Qt::LeftButton);
        auto *item = window->PM_Print->findChild<QAction *>(QStringLiteral("DefaultName_") + QString::number(styleId));
        ASSERT_TRUE(item);
        // The action is triggered directly, so the popup can be closed first and does not stay
        // open over the window.
        window->PM_Print->close();
        item->trigger();
        // Printing runs in workers; waiting here lets callers read the PDF and the counts straight
        // away.
        ASSERT_TRUE(workersDone());
    }
    // "导出打印图片" with the first style, the file type and the folder chosen in the dialog.
    void exportThroughDialog(const QString &type, const QString &folder)
    {
        script.clear();
        // Queued now and used up by ChooseExportFolder, which asks for a folder inside the dialog.
        script.answerFile(folder);
        // ExportPrintImages does not return while its modal dialog is open. The zero timer is
        // therefore set beforehand and fires in the dialog's own event loop.
        QTimer::singleShot(0, [type] {
            auto *dialog = qobject_cast<TFrm_Clt_FrxExport1 *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            // The dialog loads its styles after it appears, so the choices wait until the style
            // box has entries and the dialog is enabled.
            ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->BoxPrintStyle->count() > 0 && dialog->isEnabled(); }));
            dialog->BoxExportStyle->setCurrentText(type);
            dialog->ChooseExportFolder();
            QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
        });
        window->ExportPrintImages();
        ASSERT_TRUE(workersDone());
    }
    // Counts the log rows of one slip whose text begins with prefix, so a test may give the action
    // alone or the action with its style name.
    int logRows(const QString &prefix, qint64 billId) const
    {
        return scalar(QStringLiteral("select count(*) from xt_log where billid=?1 and opcontent like ?2"),
                      {billId, prefix + u'%'})
            .toInt();
    }
    // Reads the count from the rows the window holds, not from the database, which shows whether
    // the list was brought up to date after a print.
    int listPrintCount(qint64 billId) const
    {
        return window->FDM_Master1.value(window->FDM_Master1.find(QStringLiteral("saleid"), billId),
                                         QStringLiteral("printqty"))
            .toInt();
    }

    DialogScript script;
    QTemporaryDir out;
    // Members are initialised in the order they are declared, so out has to stay above pdf, whose
    // path is built from it.
    QString pdf = out.filePath(QStringLiteral("slips.pdf"));
    QPrinter printer{QPrinter::HighResolution};
};

TEST_F(SaleQueryPrintTest, MergedPrintOfTheTickedSlipsIsOneJobInTheirOrder)
{
    // With merging on, the three slips must arrive as one three-page file; as separate jobs each
    // would overwrite the file and leave a single page.
    useMergedPrint(true);
    openWindow();
    tick({38, 39, 40});
    QTest::mouseClick(window->SpeedButton19, Qt::LeftButton);
    QStringList styles;
    for (QAction *item : window->PM_Print->actions())
        styles.append(item->objectName() + u'=' + item->text());
    // printWithStyle presses the button again, so the popup is closed here after its entries are
    // noted.
    window->PM_Print->close();
    EXPECT_EQ(styles, QStringList{QStringLiteral("DefaultName_1=有明细默认样式")}) << "the styles of the ticked slips' kind";

    printWithStyle(1);
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    ASSERT_EQ(reportout::PdfInfoField(pdf, QStringLiteral("Pages")), QStringLiteral("3"));
    // The list shows 40, 39, 38 from the top; the last ticked row's slip prints first.
    const QList<qint64> pageOrder = {38, 39, 40};
    for (int page = 1; page <= 3; ++page) {
        // Pages count from 1 and the list from 0. The number is padded to four digits, so page 1
        // looks for slip 38 as FK-0038.
        const QString code = QStringLiteral("FK-%1").arg(pageOrder[page - 1], 4, 10, QChar(u'0'));
        QStringList words;
        for (const reportout::PdfWord &word : reportout::PdfWords(pdf, page))
            words.append(word.text);
        EXPECT_TRUE(words.join(u' ').contains(code)) << page << ": " << words.join(u' ').toStdString();
    }
    for (const qint64 id : pageOrder) {
        // One print raises each count from 0 to 1, in the stored slip and in the list, and adds
        // one log row.
        EXPECT_EQ(scalar(QStringLiteral("select printqty from ss_sale where saleid=?1"), {id}).toInt(), 1);
        EXPECT_EQ(listPrintCount(id), 1);
        EXPECT_EQ(logRows(QStringLiteral("【打印】单据【有明细默认样式】"), id), 1);
    }
    // Slip 37 stands next to the printed ones but was not ticked, so its count must stay
    // untouched.
    EXPECT_EQ(listPrintCount(37), 0);
}

TEST_F(SaleQueryPrintTest, SlipsGoOutOnlyThroughStylesOfTheirOwnKind)
{
    // Slip 39 becomes the other kind before the window opens, so the list loads it with the
    // changed type.
    db::Connection(DataConnDefName).exec(QStringLiteral("update ss_sale set billtype=1 where saleid=39"));
    openWindow();
    // Returns the style captions offered for the current ticks. Clearing script first means the
    // messages checked afterwards belong to this press.
    auto shownStyles = [this] {
        script.clear();
        QTest::mouseClick(window->SpeedButton19, Qt::LeftButton);
        QStringList styles;
        for (QAction *item : window->PM_Print->actions())
            styles.append(item->text());
        window->PM_Print->close();
        return styles;
    };
    tick({39});
    EXPECT_EQ(shownStyles(), QStringList{QStringLiteral("无明细默认样式")});

    // Both kinds ticked: no style can serve them, neither for printing nor for the export.
    tick({38});
    EXPECT_EQ(shownStyles(), QStringList());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("有明细和无明细的单据请分开打印！")});
    script.clear();
    window->ExportPrintImages();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("有明细和无明细的单据请分开打印！")});

    // A style of the other kind asked for directly is refused and nothing is recorded.
    script.clear();
    // Style 1 serves slips with lines and style 2 those without. Slip 38 has lines, so style 2
    // must be refused even when the popup is bypassed.
    EXPECT_FALSE(PrintBill(38, nullptr, 0, 2));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("单据【FK-0038】不能用其它单据类型的打印样式打印！")});
    // Slip 40 would suit style 1, but slip 39 does not. The one misfit fails the whole call, and
    // the zero counts below show that slip 40 was not printed either.
    EXPECT_EQ(PrintSelectedBills({39, 40}, 1).failure, QStringLiteral("单据【FK-0039】不能用其它单据类型的打印样式打印！"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from xt_log where opcontent like '【打印】%'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select sum(printqty) from ss_sale")).toInt(), 0);
}

TEST_F(SaleQueryPrintTest, WithoutMergingEachTickedSlipIsItsOwnJob)
{
    openWindow();
    tick({39, 40});
    printWithStyle(1);
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    // Each job writes the printer's file anew: the last one holds the first ticked slip only.
    EXPECT_EQ(reportout::PdfInfoField(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    // The file can prove just the last job, so the count and the log row of each slip show that
    // both jobs ran.
    for (const qint64 id : {39, 40}) {
        EXPECT_EQ(listPrintCount(id), 1);
        EXPECT_EQ(logRows(QStringLiteral("【打印】"), id), 1);
    }
}

TEST_F(SaleQueryPrintTest, PrintAndExportAreRefusedWithoutTheRightOrATick)
{
    openWindow();
    const QString refusal = RightRefusalText(RefusalPathStaff, QStringLiteral("单据查询"), QStringLiteral("打印"));
    // No rights at all: the print button and the export each give the same refusal, which is why
    // it is expected twice.
    setAdministrator(false);
    QTest::mouseClick(window->SpeedButton19, Qt::LeftButton);
    EXPECT_TRUE(window->PM_Print->actions().isEmpty());
    window->ExportPrintImages();
    EXPECT_EQ(script.texts(), (QStringList{refusal, refusal}));

    // Merged and separate printing are both tried, since each has to stop before printing when
    // nothing is ticked.
    for (const bool merged : {false, true}) {
        SCOPED_TRACE(merged);
        useMergedPrint(merged);
        // With this right granted the refusal gives way to the request to tick, so the test gets
        // past the rights check.
        setAdministrator(false, QStringLiteral("0101207"));
        script.clear();
        window->cxGrid1->setAllTicked(false);
        window->PrintWithStyle(1);
        ASSERT_TRUE(workersDone());
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请先勾选单据列表！")});
    }
    // The export asks for nothing when nothing is ticked.
    script.clear();
    // No timer stands ready to answer the export dialog here, so the command has to stop at the
    // message before opening it.
    window->ExportPrintImages();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请先勾选单据列表！")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from xt_log")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select sum(printqty) from ss_sale")).toInt(), 0);
    // The printer creates this file on its first job, so its absence shows that none of the
    // refused attempts reached it.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(SaleQueryPrintTest, ModifyOpensTheEditWindowAndTheListReloadsAfterTheSave)
{
    RegisterSlipForms([] { return 0; });
    openWindow();
    // The list starts 40, 39, 38, so view row 1 is slip 39.
    window->cxGrid1->setCurrentCell(1, 0);
    ASSERT_TRUE(workersDone());

    // Printed before: the operator is asked, and No keeps the window closed.
    db::Connection(DataConnDefName).exec(QStringLiteral("update ss_sale set printqty=2 where saleid=39"));
    bool opened = false;
    QTimer watcher;
    // The edit window is modal and blocks the call that opens it, so a repeating timer looks for
    // it and fills it in from within its event loop.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *edit = qobject_cast<TFrm_AA_ModalEdit1 *>(QApplication::activeModalWidget());
        if (!edit || opened)
            return;
        // Set before the wait below, which processes events and lets this timer fire again. The
        // flag turns those later ticks away, so the form is filled in once.
        opened = true;
        EXPECT_EQ(edit->BillId, 39);
        EXPECT_EQ(edit->windowTitle(), QStringLiteral("修改单据"));
        SlipFrame *frame = edit->Frame();
        // The frame resets itself and loads data when it opens. Text typed before that ends could
        // be overwritten.
        if (!QTest::qWaitFor([frame] { return !frame->IsResetting() && !HasRunningWorkerWithin(frame); }, kSettleMs))
            return;
        frame->Box_Company->setText(QStringLiteral("改过的单位"));
        frame->Edit5->setText(QStringLiteral("中国银行杭州分行"));
        frame->Edit3->setText(QStringLiteral("6216 6100 0000 1234"));
        QTest::mouseClick(frame->BitBtn1, Qt::LeftButton);
    });
    watcher.start(20);
    script.answerNo();
    window->ModifyBill();
    EXPECT_FALSE(opened);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("单据已被打印，是否确定再次修改？")});

    script.clear();
    script.answerYes();
    // A safeguard: if the save never closes the window, it is rejected after 30 seconds and the
    // test fails instead of hanging.
    QTimer::singleShot(30000, [] {
        if (auto *edit = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            edit->reject();
    });
    // Changed elsewhere meanwhile: only the modified slip's row is read again, so this one stays.
    db::Connection(DataConnDefName).exec(QStringLiteral("update ss_sale set kh_name='别处改的' where saleid=40"));
    db::Connection(DataConnDefName).exec(QStringLiteral("update ss_saledetail set name='改过的项目' where saleid=39 and name='项目39-1'"));
    QTableView *view = window->cxGrid1->view();
    // A double click on view row 1 starts the modification of slip 39 as well, this time with Yes
    // queued for the question.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 1)).center());
    ASSERT_TRUE(workersDone());
    EXPECT_TRUE(opened);
    EXPECT_EQ(scalar(QStringLiteral("select kh_name from ss_sale where saleid=39")).toString(),
              QStringLiteral("改过的单位"));
    // The row is looked up again by id, since reading it anew need not leave it at the same
    // position.
    const int row = window->FDM_Master1.find(QStringLiteral("saleid"), 39);
    ASSERT_GE(row, 0);
    EXPECT_EQ(window->FDM_Master1.value(row, QStringLiteral("kh_name")).toString(), QStringLiteral("改过的单位"));
    EXPECT_EQ(window->cxGrid1->currentSourceRow(), row) << "the modified slip keeps the focus";
    EXPECT_EQ(window->FDM_Master1.value(window->FDM_Master1.find(QStringLiteral("saleid"), 40), QStringLiteral("kh_name")).toString(),
              QStringLiteral("收款单位40"));
    ASSERT_EQ(window->FDM_Detail1.rowCount(), 2);
    EXPECT_EQ(window->FDM_Detail1.value(0, QStringLiteral("name")).toString(), QStringLiteral("改过的项目")) << "its lines are read again";

    // Only an administrator modifies.
    setAdministrator(false, QStringLiteral("0101205"));
    script.clear();
    // The watcher is still running, so with the flag reset it would notice an edit window opened
    // by mistake.
    opened = false;
    window->ModifyBill();
    EXPECT_FALSE(opened);
    EXPECT_EQ(script.texts(), QStringList{AdministratorRequiredText()});
}

TEST_F(SaleQueryPrintTest, ExportWritesOneFilePerTickedSlipUnderASafeName)
{
    // A slash in the bill code would act as a folder separator in a file name, so this code tests
    // how names are built.
    db::Connection(DataConnDefName).exec(QStringLiteral("update ss_sale set billcode='FK/2026/39' where saleid=39"));
    openWindow();
    tick({39, 40});
    // The folder does not exist yet: the export makes it.
    const QString folder = out.filePath(QStringLiteral("导出/付款单"));
    for (const QString &type : {QStringLiteral("PDF"), QStringLiteral("PNG"), QStringLiteral("XLSX")}) {
        SCOPED_TRACE(type.toStdString());
        exportThroughDialog(type, folder);
        // The helper clears script before each export, so the last text belongs to this type. Two
        // slips give two files each time.
        EXPECT_EQ(script.lastText(), QStringLiteral("已导出2个文件到：\r\n") + QDir::toNativeSeparators(folder + u'/'));
    }
    // Slip 40 is the first row of page 1, slip 39 the second.
    const QString first = QDir(folder).filePath(QStringLiteral("1_1_FK-0040"));
    const QString second = QDir(folder).filePath(QStringLiteral("1_2_FK_2026_39"));
    // Two slips in three file types make 6 files. Hidden files are listed too, so a leftover with
    // a hidden name would raise the number.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 6) << "no temporary file is left behind";

    EXPECT_EQ(reportout::PdfInfoField(second + QStringLiteral(".pdf"), QStringLiteral("Pages")), QStringLiteral("1"));
    // The replacement touches the file name alone; the printed slip still shows the code with its
    // slashes.
    EXPECT_TRUE(ExternalToolText(QStringLiteral("pdftotext"), {second + QStringLiteral(".pdf"), QStringLiteral("-")})
                    .contains(QStringLiteral("FK/2026/39")));
    for (const QString &base : {first, second})
        EXPECT_TRUE(ExternalToolText(QStringLiteral("file"), {base + QStringLiteral(".png")}).contains(QStringLiteral("PNG image data")));
    QString error;
    const QJsonObject book = ReadXlsx(second + QStringLiteral(".xlsx"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(QJsonDocument(book).toJson().contains("FK/2026/39"));

    // Three exports, each recorded as such on both slips.
    for (const qint64 id : {39, 40}) {
        // An export counts as a print: three runs bring each slip to three log rows and a print
        // count of 3.
        EXPECT_EQ(logRows(QStringLiteral("【导出打印图片】单据【有明细默认样式】"), id), 3);
        EXPECT_EQ(scalar(QStringLiteral("select printqty from ss_sale where saleid=?1"), {id}).toInt(), 3);
        EXPECT_EQ(listPrintCount(id), 3);
    }
}

TEST_F(SaleQueryPrintTest, AMergedExportIsOneFileAndAnUnwritableFolderIsReported)
{
    useMergedPrint(true);
    openWindow();
    tick({38, 39, 40});
    const QString folder = out.filePath(QStringLiteral("合并"));
    exportThroughDialog(QStringLiteral("PDF"), folder);
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Stops the test unless there is exactly one file, as files.first() needs an entry.
    ASSERT_EQ(files.size(), 1);
    // A merged file stands for several slips, so 14 digits take the place of a bill code in its
    // name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^1_1_\\d{14}\\.pdf$")).match(files.first()).hasMatch()) << files.first().toStdString();
    const QString merged = QDir(folder).filePath(files.first());
    EXPECT_EQ(reportout::PdfInfoField(merged, QStringLiteral("Pages")), QStringLiteral("3"));
    // Slip 38 comes on page 1, the same bottom-up order as in the merged print.
    EXPECT_TRUE(reportout::PdfWordBox(merged, QStringLiteral("FK-0038"), 1).isValid());
    for (const qint64 id : {38, 39, 40})
        EXPECT_EQ(logRows(QStringLiteral("【导出打印图片】"), id), 1);

    // A file where the folder should be: nothing is written or recorded, and the operator is told.
    const QString blocked = out.filePath(QStringLiteral("占用"));
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    exportThroughDialog(QStringLiteral("PDF"), blocked + QStringLiteral("/子目录"));
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("已导出0个文件到：")));
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("导出失败")));
    EXPECT_FALSE(script.lastText().contains(QStringLiteral("成功")));
    // Still 1 from the successful export above; a failed export that was recorded would make it 2.
    for (const qint64 id : {38, 39, 40})
        EXPECT_EQ(logRows(QStringLiteral("【导出打印图片】"), id), 1);
}

} // namespace
