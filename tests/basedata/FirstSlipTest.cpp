/*
 * Plays through an installation's first payment in the real main window: a slip is opened by its
 * command, its unknown payee is added from the lookup, a line is filled in, and the slip is saved
 * and printed to a PDF file. The fixture prepares the print templates, registers the slip and
 * catalog forms and only then builds the window, since the commands the tests run depend on that
 * setup. The second test opens the payee catalog and the two category trees by the same command
 * road. Modal dialogs are answered by watchers created before the action that opens them.
 */
#include "BaseDataFixture.h"

#include "basedata/AA_CompanyEdit1.h"
#include "basedata/AA_CompanyList.h"
#include "basedata/Clt_TreeList.h"
#include "basedata/BaseDataForms.h"
#include "core/lookup/AA_TwoQuery.h"
#include "core/shell/Main.h"
#include "core/shell/MainCommands.h"
#include "core/start/DefaultTemplates.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/PopupEdit.h"
#include "slips/AA_ModalAdd1.h"
#include "slips/PrintBill.h"
#include "slips/SS_SaleInfo1.h"
#include "slips/SlipForms.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TypeText.h"
#include "tests/support/WaitTimes.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The first day of a new installation: the shipped data holds no payee, so the first slip's payee
// is added from the slip's own payee lookup.
class FirstSlipTest : public BaseDataFixture
{
protected:
    FirstSlipTest()
    {
        const QDir source(QStringLiteral(PAYLUMO_RESOURCES_DIR "/Print_bak"));
        const QDir target(QDir(folder.path()).filePath(QStringLiteral("Print_bak")));
        // QFile::copy does not create directories, so the target has to exist before the loop.
        QDir().mkpath(target.path());
        for (const QString &name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), target.filePath(name));
        CopyMissingDefaultTemplates(folder.path());
        // The slip kind is read each time the lambda is called, not once at registration, so a
        // later change of SlipKind is seen.
        RegisterSlipForms([] { return SlipKind.load(); });
        RegisterBaseDataForms();
        // Stands in for the login and reports success at once; it is set before the window is
        // built.
        TFrm_Main::SetLoginRunner([](int) { return true; });
        main = std::make_unique<TFrm_Main>();
        Frm_Main = main.get();
        main->show();
        // EXPECT is used because ASSERT returns from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(workersDone());
    }
    ~FirstSlipTest() override
    {
        // Workers may still be using the window, so they finish first. Frm_Main is reset after the
        // window's destruction, so it still points at the window while that runs, and the login
        // runner is cleared because it is static and would outlast this fixture.
        WaitForAllWorkers();
        main.reset();
        Frm_Main = nullptr;
        TFrm_Main::SetLoginRunner({});
    }

    std::unique_ptr<TFrm_Main> main;
};

TEST_F(FirstSlipTest, TheFirstSlipsPayeeIsAddedFromTheLookupThenTheSlipIsSavedAndPrinted)
{
    // The later checks rest on an empty table: the code DW0001 and the single row in the lookup
    // both assume that no payee came before.
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from aa_company")).toInt(), 0);
    main->RunCommand(QStringLiteral("有明细付款开单"));
    QMdiSubWindow *active = main->mdiArea()->activeSubWindow();
    ASSERT_TRUE(active);
    auto *window = qobject_cast<TFrm_AA_ModalAdd1 *>(active->widget());
    ASSERT_TRUE(window);
    auto *frame = qobject_cast<TFrm_SS_SaleInfo1 *>(window->Frame());
    ASSERT_TRUE(frame);
    // A new slip resets itself in the background. Both conditions are needed before typing,
    // because a worker still running inside the frame could fill boxes after the reset flag has
    // dropped.
    ASSERT_TRUE(QTest::qWaitFor([frame] { return !frame->IsResetting() && !HasRunningWorkerWithin(frame); }, kSettleMs));

    LookupFrame *lookup = frame->Frm_AA_TwoQuery1;
    frame->Box_Company->setFocus();
    QTest::keyClick(frame->Box_Company, Qt::Key_Down);
    ASSERT_TRUE(lookup->isVisible());
    // There are two loads to wait for: this one from opening the list, and the one below that the
    // typed search starts.
    ASSERT_TRUE(QTest::qWaitFor([lookup] { return !lookup->isLoading(); }, kSettleMs));
    TypeText(lookup->Edit1, QStringLiteral("杭州西湖建材有限公司"));
    ASSERT_TRUE(QTest::qWaitFor([lookup] { return !lookup->isLoading(); }, kSettleMs));
    EXPECT_TRUE(lookup->cxGrid1->table()->isEmpty());

    // The editor is modal, so the click on SpBtAdd below returns only after it has closed. The
    // watcher must therefore exist before the click and do the typing and saving from inside the
    // dialog.
    ModalWatcher<TFrm_AA_CompanyEdit1> watcher(
        [](TFrm_AA_CompanyEdit1 *editor) {
            EXPECT_EQ(editor->Edit1->text(), QStringLiteral("杭州西湖建材有限公司")) << "the typed text proposes the name";
            // Enter in the name box fills Edit2 with the pinyin initials of the name, one letter
            // per character: 杭州 gives HZ, 西湖 gives XH, and so on to HZXHJCYXGS.
            QTest::keyClick(editor->Edit1, Qt::Key_Return);
            EXPECT_EQ(editor->Edit2->text(), QStringLiteral("HZXHJCYXGS"));
            editor->Edit12->setText(QStringLiteral("中国银行杭州分行"));
            editor->Edit13->setText(QStringLiteral("6216610000001234"));
            QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
            EXPECT_TRUE(workersDone());
        },
        &ModalWatcher<TFrm_AA_CompanyEdit1>::NoWorkerRuns);
    QTest::mouseClick(lookup->SpBtAdd, Qt::LeftButton);
    ASSERT_TRUE(watcher.answered());
    // Joining the columns checks the whole record at once, and also that it is the first row. The
    // code was never typed, so DW0001 was made by the save.
    EXPECT_EQ(scalar(QStringLiteral("select tablecode||'|'||name||'|'||namecode||'|'||bank_no from aa_company"))
                  .toString(),
              QStringLiteral("DW0001|杭州西湖建材有限公司|HZXHJCYXGS|6216610000001234"));
    ASSERT_EQ(lookup->cxGrid1->table()->rowCount(), 1) << "the saved payee is listed in the lookup";
    ASSERT_TRUE(lookup->isVisible()) << "the lookup stays open over its editor";
    EXPECT_EQ(lookup->cxGrid1->currentSourceRow(), 0) << "the saved payee stands chosen";

    // Enter in the search box takes the current row, and the slip gets the payee's bank and
    // account along with the name, as typed into Edit12 and Edit13 of the editor.
    QTest::keyClick(lookup->Edit1, Qt::Key_Return);
    EXPECT_FALSE(lookup->isVisible());
    EXPECT_EQ(frame->Box_Company->text(), QStringLiteral("杭州西湖建材有限公司"));
    EXPECT_EQ(frame->Edit5->text(), QStringLiteral("中国银行杭州分行"));
    EXPECT_EQ(frame->Edit3->text(), QStringLiteral("6216610000001234"));

    QTest::mouseClick(frame->SpBtAdd, Qt::LeftButton);
    grid::DataGrid *lines = frame->cxGrid2;
    // The new line is held by its row in the data; each write below translates that into the
    // view's row.
    const int row = lines->currentSourceRow();
    const QList<QPair<QString, QString>> cells = {{QStringLiteral("tablecode"), QStringLiteral("YS01")},
                                                  {QStringLiteral("name"), QStringLiteral("运输费")},
                                                  {QStringLiteral("qty"), QStringLiteral("2")},
                                                  {QStringLiteral("price"), QStringLiteral("150")}};
    for (const auto &[field, text] : cells)
        lines->view()->model()->setData(
            lines->view()->model()->index(lines->viewRowOfSourceRow(row), lines->columnOfField(field)), text,
            Qt::EditRole);

    QTemporaryDir out;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath(QStringLiteral("first.pdf")));
    // Sends the slip to the PDF file instead of a real printer. The printer is a local object, so
    // the pointer is taken back once the save is over.
    SetSlipPrinter(&printer);
    frame->CheckBox1->setChecked(true);
    // Forgets earlier messages, so that the check after the save speaks of the save alone.
    script.clear();
    QTest::mouseClick(frame->BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([frame] { return !frame->IsResetting() && !HasRunningWorkerWithin(frame); }, kSettleMs));
    SetSlipPrinter(nullptr);
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    // The total follows from the line, 2 × 150 = 300.0, and printqty 1 records the one printout
    // made because CheckBox1 was ticked.
    EXPECT_EQ(scalar(QStringLiteral("select kh_name||'|'||bank_no||'|'||totalamt||'|'||printqty from ss_sale")).toString(),
              QStringLiteral("杭州西湖建材有限公司|6216610000001234|300.0|1"));
    EXPECT_GT(QFileInfo(printer.outputFileName()).size(), 0);
}

// The ribbon keeps the payees and both category trees.
TEST_F(FirstSlipTest, TheRibbonOpensThePayeeCatalogAndBothCategoryTrees)
{
    for (const QString &caption : {QStringLiteral("收款单位分类"), QStringLiteral("付款项目分类")}) {
        // Filled while the tree is open and compared after it has closed; it stays empty if no
        // tree appears, which fails the comparison.
        QString table;
        ModalWatcher<TFrm_Clt_TreeList> watcher(
            [&table, caption](TFrm_Clt_TreeList *tree) {
                EXPECT_EQ(tree->windowTitle(), caption);
                EXPECT_EQ(tree->PickMode, 0);
                table = tree->TypeTable;
            },
            &ModalWatcher<TFrm_Clt_TreeList>::NoWorkerRuns);
        main->RunCommand(caption);
        EXPECT_TRUE(watcher.answered()) << caption.toStdString();
        EXPECT_EQ(table, caption == QStringLiteral("收款单位分类") ? QStringLiteral("aa_companytype")
                                                                 : QStringLiteral("aa_goodstype"));
    }
    // The catalog opens as a window inside the main one and not as a modal dialog, so it is looked
    // for as the active subwindow and needs no watcher.
    main->RunCommand(QStringLiteral("收款单位目录"));
    QMdiSubWindow *active = main->mdiArea()->activeSubWindow();
    ASSERT_TRUE(active);
    EXPECT_TRUE(qobject_cast<TFrm_AA_CompanyList *>(active->widget()));
    EXPECT_TRUE(workersDone());
}

} // namespace
