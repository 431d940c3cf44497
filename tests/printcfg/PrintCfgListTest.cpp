/*
 * Drives the print style catalog as an operator would and checks three places after a command: the
 * table pr_printcfg, the files in Print and the message boxes shown. Dialog answers are queued in
 * script before the command that asks for them, and script.texts() then lists what was shown in
 * order, which also proves that nothing else appeared. Modal windows are handled by watchers set
 * up before the click. Because lists, imports, saves and deletions use workers, a test waits for
 * workersDone before it reads their results.
 */
#include "PrintCfgFixture.h"

#include "slips/PR_PrintCfgListFiles.h"
#include "slips/PrintBill.h"
#include "core/work/Clt_ShowBillInfo.h"
#include "platform/db/Connection.h"
#include "core/session/Globals.h"
#include "core/shell/ModuleRegistry.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/designer/DesignerDocument.h"
#include "platform/report/designer/DesignerWindow.h"
#include "platform/ui/Worker.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TypeText.h"
#include "tests/support/WaitTimes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString FixtureFolder = QStringLiteral(PAYLUMO_FR3_FIXTURES);

// kind serves both as the index of the top-level tree node and as the value of the column flag: 0
// is the style with lines, 1 the one without.
struct KindCase {
    int kind;
    const char *treeNode;
    const char *kindCaption;
    const char *newFile;
    const char *defaultTemplate;
};

// The name the shipped style of a kind carries.
QString ShippedStyleName(int kind)
{
    return kind == 0 ? QStringLiteral("有明细默认样式") : QStringLiteral("无明细默认样式");
}

class NewStyleTest : public PrintCfgFixture, public ::testing::WithParamInterface<KindCase>
{
};

} // namespace

TEST_P(NewStyleTest, CreatesAStyleFromTheKindsDefaultTemplate)
{
    const KindCase c = GetParam();
    openCatalog();
    // Selecting the node loads that kind's list on a worker, so the names can be read only after
    // the wait below.
    catalog->TreeView1->setCurrentItem(catalog->TreeView1->topLevelItem(c.kind));
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(shownNames(), QStringList{ShippedStyleName(c.kind)});

    withEditor([&] { QTest::mouseClick(catalog->BitBtn2, Qt::LeftButton); },
               [&](TFrm_PR_PrintCfgEdit1 *editor) {
                   EXPECT_EQ(editor->ComboBox1->currentText(), QString::fromUtf8(c.kindCaption));
                   EXPECT_FALSE(editor->ComboBox1->isEnabled());
                   EXPECT_EQ(editor->Edit2->text(), QStringLiteral("付款单"));
                   EXPECT_EQ(editor->Edit3->text(), QString::fromUtf8(c.newFile));
                   editor->activateWindow();
                   // A widget reports focus only while its window is active, so the focus checks
                   // would fail without this wait.
                   ASSERT_TRUE(QTest::qWaitForWindowActive(editor, kSettleMs));
                   EXPECT_TRUE(editor->Edit1->hasFocus());
                   // The apostrophe would break an SQL statement put together from text, so the
                   // name also tests how the value reaches the database.
                   TypeText(editor->Edit1, QStringLiteral("Zhang's 样式"));
                   QTest::keyClick(editor->Edit1, Qt::Key_Return);
                   EXPECT_TRUE(editor->Edit2->hasFocus()) << "Enter moves on";
                   editor->CheckBox1->setChecked(true);
                   EXPECT_TRUE(saveEditor(editor));
               });

    // No message box may appear on the successful path.
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
    const QString file = QString::fromUtf8(c.newFile);
    // The new file must be a byte-for-byte copy of the kind's default template in Print_bak.
    EXPECT_EQ(bytesOf(printPath(file)), bytesOf(bakPath(QString::fromUtf8(c.defaultTemplate))));
    db::Connection connection(DataConnDefName);
    db::Statement row = connection.prepare(QStringLiteral(
        "select stylename,DefaultName,MydefineName,curno,flag,defaultstyle from pr_printcfg where PrintFile=?1"));
    row.bind(1, file);
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("Zhang's 样式"));
    EXPECT_EQ(row.value(1).toString(), QString::fromUtf8(c.kindCaption));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("付款单"));
    // The running number agrees with the file name: number 2 belongs to ss_payment_y2.fr3 or
    // ss_payment_n2.fr3.
    EXPECT_EQ(row.value(3).toInt(), 2);
    EXPECT_EQ(row.value(4).toInt(), c.kind);
    EXPECT_EQ(row.value(5).toInt(), 1);
    // The catalog shows the stored row without loading its list again.
    EXPECT_EQ(shownNames(), (QStringList{ShippedStyleName(c.kind), QStringLiteral("Zhang's 样式")}));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NewStyleTest,
    ::testing::Values(KindCase{0, "有明细样式", "有明细付款单", "ss_payment_y2.fr3", "Sample_Payment_Y.fr3"},
                      KindCase{1, "无明细样式", "无明细付款单", "ss_payment_n2.fr3", "Sample_Payment_N.fr3"}));

using PrintCfgListTest = PrintCfgFixture;

// Kind 0 holds the numbers 2 and 3, so the next file is y4; the 5 belongs to kind 1 and does not
// count. Once number 3 is deleted, the highest left is 2 and 3 is proposed again.
TEST_F(PrintCfgListTest, RunningNumbersCountPerKindAndAFreedHighestNumberIsGivenAgain)
{
    addStyle(11, QStringLiteral("二号"), 0, 2, QStringLiteral("ss_payment_y2.fr3"));
    addStyle(12, QStringLiteral("三号"), 0, 3, QStringLiteral("ss_payment_y3.fr3"));
    addStyle(13, QStringLiteral("无明细五号"), 1, 5, QStringLiteral("ss_payment_n5.fr3"));
    openCatalog();
    // Opens the editor just to read the proposed name. The watcher cancels it afterwards, so
    // asking leaves neither a row nor a file behind and can be repeated.
    const auto proposedFile = [&] {
        QString file;
        withEditor([&] { catalog->BitBtn2Click(); },
                   [&](TFrm_PR_PrintCfgEdit1 *editor) { file = editor->Edit3->text(); });
        return file;
    };
    EXPECT_EQ(proposedFile(), QStringLiteral("ss_payment_y4.fr3"));

    // find gives a source row, which is what setRowTicked takes. Deletion works on ticked rows,
    // not on the current one.
    catalog->cxGrid1->setRowTicked(catalog->FDM_Master1.find(QStringLiteral("stylename"), QStringLiteral("三号")), true);
    script.answerYes();
    catalog->BitBtn7Click();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(proposedFile(), QStringLiteral("ss_payment_y3.fr3"));
}

TEST_F(PrintCfgListTest, CreatesAStyleFromAnImportedTemplateUnderTheProgramsOwnFileName)
{
    const QString imported = QDir(FixtureFolder).filePath(QStringLiteral("planer-bands.fr3"));
    // The fixture folder may be absent, in which case the test is reported as skipped rather than
    // failed.
    if (!QFileInfo::exists(imported))
        GTEST_SKIP() << "no template fixtures";
    const QByteArray original = bytesOf(imported);
    openCatalog();
    script.answerFile(imported);
    withEditor([&] { QTest::mouseClick(catalog->BitBtn10, Qt::LeftButton); },
               [&](TFrm_PR_PrintCfgEdit1 *editor) {
                   // The style name is proposed from the imported file's base name, while the
                   // stored file name still follows the running number.
                   EXPECT_EQ(editor->Edit1->text(), QStringLiteral("planer-bands"));
                   EXPECT_EQ(editor->Edit3->text(), QStringLiteral("ss_payment_y2.fr3"));
                   EXPECT_TRUE(saveEditor(editor));
               });
    EXPECT_EQ(bytesOf(printPath(QStringLiteral("ss_payment_y2.fr3"))), original);
    EXPECT_EQ(bytesOf(imported), original) << "the imported file stays where it was";
    EXPECT_EQ(scalar(QStringLiteral("select PrintFile from pr_printcfg where stylename='planer-bands'")).toString(),
              QStringLiteral("ss_payment_y2.fr3"));
    EXPECT_EQ(shownNames().last(), QStringLiteral("planer-bands"));
}

TEST_F(PrintCfgListTest, AFileThatIsNoTemplateIsRefusedAndNothingIsCreated)
{
    QTemporaryDir elsewhere;
    const QString notATemplate = QDir(elsewhere.path()).filePath(QStringLiteral("发票.fr3"));
    // The bytes contain the tag <TfrxReport, but not at the start. A check that merely searched
    // the content for the tag would accept this file.
    writeFile(notATemplate, QByteArray("PK\x03\x04 this is no report template <TfrxReport"));
    // The listing is taken before the import, so a partly written or leftover file would show in
    // the comparison at the end.
    const QStringList before = QDir(printPath(QString())).entryList(QDir::Files);
    openCatalog();

    script.answerFile(notATemplate);
    catalog->ImportPrintStyle();
    // The chosen file is read and checked on a worker, not on the window's thread.
    EXPECT_EQ(RunningWorkerCount(), 1);
    // At this point the file dialog alone has been shown; the refusal comes when the worker has
    // finished.
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("导入样式")});
    ASSERT_TRUE(workersDone());

    EXPECT_EQ(script.lastText(), InvalidTemplateText);
    EXPECT_EQ(QDir(printPath(QString())).entryList(QDir::Files), before);
    // Two is the number of shipped styles, one for each kind.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pr_printcfg")).toInt(), 2);
}

// Number 2 is taken by the added style, so the refused one would have been given
// ss_payment_y3.fr3. Neither that file nor a fourth row may exist: the count of 3 is the two
// shipped styles plus the added one.
TEST_F(PrintCfgListTest, ADuplicateNameIsRefusedBeforeAnyFileIsWritten)
{
    addStyle(11, QStringLiteral("旧样式"), 0, 2, QStringLiteral("ss_payment_y2.fr3"));
    openCatalog();
    withEditor([&] { catalog->BitBtn2Click(); },
               [&](TFrm_PR_PrintCfgEdit1 *editor) {
                   editor->Edit1->setText(QStringLiteral("有明细默认样式"));
                   // A false result means that the editor is still visible. The watcher cancels it
                   // once the lambda returns.
                   EXPECT_FALSE(saveEditor(editor)) << "the editor stays open with the input";
                   EXPECT_EQ(editor->Edit1->text(), QStringLiteral("有明细默认样式"));
               });
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("样式名称重复！")});
    EXPECT_FALSE(QFileInfo::exists(printPath(QStringLiteral("ss_payment_y3.fr3"))));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pr_printcfg")).toInt(), 3);
}

TEST_F(PrintCfgListTest, ChangingAStyleKeepsItsFileAndRefusesANameOfItsKind)
{
    // The two added styles have different kinds, so the names 有明细默认样式 and 别的 test both sides of
    // the rule: the first is taken within kind 0, the second within kind 1.
    addStyle(11, QStringLiteral("旧样式"), 0, 2, QStringLiteral("ss_payment_y2.fr3"));
    addStyle(12, QStringLiteral("别的"), 1, 2, QStringLiteral("ss_payment_n2.fr3"));
    openCatalog();
    focusStyle(QStringLiteral("旧样式"));

    withEditor([&] { catalog->BitBtn8Click(); },
               [&](TFrm_PR_PrintCfgEdit1 *editor) {
                   EXPECT_EQ(editor->Edit1->text(), QStringLiteral("旧样式"));
                   EXPECT_EQ(editor->Edit3->text(), QStringLiteral("ss_payment_y2.fr3"));
                   editor->Edit1->setText(QStringLiteral("有明细默认样式"));
                   EXPECT_FALSE(saveEditor(editor));
                   // A style of the other kind may carry the same name.
                   editor->Edit1->setText(QStringLiteral("别的"));
                   editor->Edit2->setText(QStringLiteral("O'Brien 付款单"));
                   EXPECT_TRUE(saveEditor(editor));
               });

    // A single message proves that the first save was refused and the second passed without a
    // complaint.
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("保存失败！样式名称重复！")});
    db::Connection connection(DataConnDefName);
    db::Statement row = connection.prepare(
        QStringLiteral("select stylename,MydefineName,PrintFile,curno from pr_printcfg where printcfgid=11"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("别的"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("O'Brien 付款单"));
    // Renaming leaves the file name and the running number as they were, so the template stays
    // attached to its style.
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("ss_payment_y2.fr3"));
    EXPECT_EQ(row.value(3).toInt(), 2);
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("有明细默认样式"), QStringLiteral("别的")}));
}

TEST_F(PrintCfgListTest, AFailedInsertRemovesTheCopiedTemplate)
{
    {
        // The trigger makes the insert itself fail, after the editor's own checks have passed. The
        // block closes this connection before the catalog starts to work.
        db::Connection connection(DataConnDefName);
        connection.exec(QStringLiteral("create trigger no_styles before insert on pr_printcfg "
                                       "begin select raise(abort,'no new styles'); end"));
    }
    openCatalog();
    withEditor([&] { catalog->BitBtn2Click(); },
               [&](TFrm_PR_PrintCfgEdit1 *editor) {
                   editor->Edit1->setText(QStringLiteral("新样式"));
                   EXPECT_FALSE(saveEditor(editor));
               });
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("保存失败！")});
    // The template copied for the new style must be gone again; otherwise a file without a row
    // would stay in Print.
    EXPECT_FALSE(QFileInfo::exists(printPath(QStringLiteral("ss_payment_y2.fr3"))));
}

TEST_F(PrintCfgListTest, PutsTheDefaultTemplateBackOverAChangedOrMissingFile)
{
    addStyle(11, QStringLiteral("改过的"), 1, 2, QStringLiteral("ss_payment_n2.fr3"));
    // Differs from the default on purpose, so that the comparisons below can tell a restored file
    // from an untouched one.
    writeFile(printPath(QStringLiteral("ss_payment_n2.fr3")), QByteArray("<TfrxReport><changed/></TfrxReport>"));
    openCatalog();
    catalog->TreeView1->setCurrentItem(catalog->TreeView1->topLevelItem(1));
    ASSERT_TRUE(workersDone());
    focusStyle(QStringLiteral("改过的"));

    // With No the changed bytes have to stay, hence the check for inequality.
    script.answerNo();
    catalog->BitBtn9Click();
    EXPECT_NE(bytesOf(printPath(QStringLiteral("ss_payment_n2.fr3"))), bytesOf(bakPath(QStringLiteral("Sample_Payment_N.fr3"))));

    script.answerYes();
    catalog->BitBtn9Click();
    EXPECT_EQ(bytesOf(printPath(QStringLiteral("ss_payment_n2.fr3"))), bytesOf(bakPath(QStringLiteral("Sample_Payment_N.fr3"))));

    // Restoring must also work when there is no file to overwrite.
    QFile::remove(printPath(QStringLiteral("ss_payment_n2.fr3")));
    script.answerYes();
    catalog->BitBtn9Click();
    EXPECT_EQ(bytesOf(printPath(QStringLiteral("ss_payment_n2.fr3"))), bytesOf(bakPath(QStringLiteral("Sample_Payment_N.fr3"))));
    // The first question was answered No and has no follow-up; the two answered Yes are followed
    // by the success message.
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("是否确定恢复默认样式？"), QStringLiteral("是否确定恢复默认样式？"),
                                           QStringLiteral("恢复成功！"), QStringLiteral("是否确定恢复默认样式？"),
                                           QStringLiteral("恢复成功！")}));
}

TEST_F(PrintCfgListTest, AStoredFileNameOutsidePrintIsNeverWrittenReadOrDeleted)
{
    // Picks the program's data file by its prefix. It lies one level above Print, so a stored name
    // of "../" plus this name leads straight to it.
    const QString dataFile = QFileInfo(QDir(folder.path()).entryList({QStringLiteral("TP_datacfg*")}).value(0)).fileName();
    ASSERT_FALSE(dataFile.isEmpty());
    {
        db::Connection connection(DataConnDefName);
        // The row is inserted directly, as an altered database might hold it, because the editor
        // proposes its own file names.
        connection.exec(QStringLiteral("insert into pr_printcfg(printcfgid,stylename,DefaultName,MydefineName,remark,"
                                       "PrintFile,curno,flag,defaultstyle) values(11,'越界','有明细付款单','付款单','',?1,2,0,0)"),
                        {QStringLiteral("../") + dataFile});
    }
    openCatalog();
    focusStyle(QStringLiteral("越界"));
    QTemporaryDir elsewhere;

    script.answerYes();
    // Restore, export and preview run in turn on the row. Restoring writes, so it reports the name
    // as invalid; exporting and previewing read, so they report the file as missing.
    catalog->BitBtn9Click();
    // The export asks for its target before it looks at the source, so an answer has to be ready
    // even though nothing gets written.
    script.answerFile(QDir(elsewhere.path()).filePath(QStringLiteral("out.fr3")));
    catalog->BitBtn4Click();
    catalog->BitBtn5Click();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("是否确定恢复默认样式？"), InvalidStyleFileNameText,
                                           QStringLiteral("导出样式"), MissingStyleFileText, MissingStyleFileText}));
    EXPECT_FALSE(QFileInfo::exists(QDir(elsewhere.path()).filePath(QStringLiteral("out.fr3"))));

    // Deleting removes the row but must leave the file the name leads to.
    catalog->cxGrid1->setRowTicked(catalog->FDM_Master1.find(QStringLiteral("stylename"), QStringLiteral("越界")), true);
    script.answerYes();
    catalog->BitBtn7Click();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pr_printcfg where printcfgid=11")).toInt(), 0);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder.path()).filePath(dataFile)));
    // A query that still works shows that the database survived; the two rows are the shipped
    // styles.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pr_printcfg")).toInt(), 2) << "the data file still answers";
}

TEST_F(PrintCfgListTest, ALinkInPrintIsNeverWrittenOrReadThrough)
{
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("outside.txt"));
    const QByteArray outsideBytes("not a template of this program");
    writeFile(outside, outsideBytes);
    // The default style's own file, and the file the next new style would get, lead out of Print.
    const QString styleFile = printPath(QStringLiteral("Sample_Payment_Y.fr3"));
    // QFile::link does not replace an existing file, so the template has to go first.
    ASSERT_TRUE(QFile::remove(styleFile));
    ASSERT_TRUE(QFile::link(outside, styleFile));
    ASSERT_TRUE(QFile::link(outside, printPath(QStringLiteral("ss_payment_y2.fr3"))));
    openCatalog();
    focusStyle(QStringLiteral("有明细默认样式"));

    const QString exported = QDir(elsewhere.path()).filePath(QStringLiteral("exported.fr3"));
    script.answerYes();
    // Restoring would write through the link; the export, preview and designer that follow would
    // read through it.
    catalog->BitBtn9Click();
    script.answerFile(exported);
    catalog->BitBtn4Click();
    catalog->BitBtn5Click();
    catalog->BitBtn1Click();
    withEditor([&] { catalog->BitBtn2Click(); },
               [&](TFrm_PR_PrintCfgEdit1 *editor) {
                   EXPECT_EQ(editor->Edit3->text(), QStringLiteral("ss_payment_y2.fr3"));
                   editor->Edit1->setText(QStringLiteral("新样式"));
                   // The proposed target ss_payment_y2.fr3 is a link as well, so copying the
                   // template there has to fail and the editor stays open.
                   EXPECT_FALSE(saveEditor(editor));
               });
    // In order: the restore question and its refusal, the export dialog and its refusal, one
    // refusal each from preview and designer, and the failed save.
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("是否确定恢复默认样式？"), InvalidStyleFileNameText,
                                           QStringLiteral("导出样式"), MissingStyleFileText, MissingStyleFileText,
                                           MissingStyleFileText, QStringLiteral("保存失败！")}));
    // Unchanged bytes show that neither the restore nor the new style wrote through a link.
    EXPECT_EQ(bytesOf(outside), outsideBytes);
    EXPECT_FALSE(QFileInfo::exists(exported));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pr_printcfg where stylename='新样式'")).toInt(), 0);

    // Deleting the style takes its link away and leaves what it pointed at.
    catalog->cxGrid1->setRowTicked(catalog->FDM_Master1.find(QStringLiteral("stylename"), QStringLiteral("有明细默认样式")), true);
    script.answerYes();
    catalog->BitBtn7Click();
    ASSERT_TRUE(workersDone());
    // isSymLink looks at the entry itself, whereas exists would follow the link to its target.
    EXPECT_FALSE(QFileInfo(styleFile).isSymLink());
    EXPECT_EQ(bytesOf(outside), outsideBytes);
}

TEST_F(PrintCfgListTest, TheDesignerDoesNotSaveThroughALinkThatReplacedItsFile)
{
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("outside.txt"));
    writeFile(outside, QByteArray("outside"));
    openCatalog();
    focusStyle(QStringLiteral("有明细默认样式"));
    const QString styleFile = printPath(QStringLiteral("Sample_Payment_Y.fr3"));
    // Starts as true, so the check for false below also proves that save ran.
    bool saved = true;
    // The file is swapped while the designer is open, after it has read the template. A check made
    // on opening cannot notice this, so saving has to look at the path again.
    const ModalWatcher<report::DesignerWindow> designer([&](report::DesignerWindow *window) {
        QFile::remove(styleFile);
        QFile::link(outside, styleFile);
        saved = window->save();
    });
    catalog->BitBtn1Click();
    EXPECT_TRUE(designer.answered());
    EXPECT_FALSE(saved);
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("无法写入模板文件："))) << script.lastText().toStdString();
    EXPECT_EQ(bytesOf(outside), QByteArray("outside"));
    // The link is still there: the refused save neither wrote through it nor replaced it with a
    // file.
    EXPECT_TRUE(QFileInfo(styleFile).isSymLink());
}

TEST_F(PrintCfgListTest, ATemplateOverTheSizeLimitIsNeitherPreviewedNorDesigned)
{
    const QString styleFile = printPath(QStringLiteral("Sample_Payment_Y.fr3"));
    {
        // Growing the file to one byte over the limit tests the boundary itself. The block closes
        // the file before the catalog reads it.
        QFile file(styleFile);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(report::MaxTemplateFileBytes + 1));
    }
    openCatalog();
    focusStyle(QStringLiteral("有明细默认样式"));
    catalog->BitBtn5Click();
    catalog->BitBtn1Click();
    const QString tooLarge = QStringLiteral("模板文件过大：") + styleFile;
    // Preview puts its own sentence before the reason, while the designer shows the reason alone.
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("样式文件无法读取：") + tooLarge, tooLarge}));
    EXPECT_EQ(QFileInfo(styleFile).size(), report::MaxTemplateFileBytes + 1);
}

TEST_F(PrintCfgListTest, ExportsATemplateToTheChosenFile)
{
    openCatalog();
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("导出.fr3"));
    // The target already exists with other content, so the export has to replace it completely and
    // not append to it.
    writeFile(target, QByteArray("an older export"));

    script.answerFile(target);
    QTest::mouseClick(catalog->BitBtn4, Qt::LeftButton);
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("导出样式"), QStringLiteral("导出成功！")}));
    EXPECT_EQ(bytesOf(target), bytesOf(printPath(QStringLiteral("Sample_Payment_Y.fr3"))));

    // Clears the recorded texts, so the next comparison covers the second export alone.
    script.clear();
    QFile::remove(printPath(QStringLiteral("Sample_Payment_Y.fr3")));
    const QString second = QDir(elsewhere.path()).filePath(QStringLiteral("second.fr3"));
    script.answerFile(second);
    catalog->BitBtn4Click();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("导出样式"), MissingStyleFileText}));
    // A failed export must not leave an empty file under the chosen name.
    EXPECT_FALSE(QFileInfo::exists(second));
}

TEST_F(PrintCfgListTest, DeletesTickedStylesWithTheirFilesAndKeepsOneWhoseFileCannotGo)
{
    addStyle(11, QStringLiteral("甲"), 0, 2, QStringLiteral("ss_payment_y2.fr3"));
    addStyle(12, QStringLiteral("乙"), 0, 3, QStringLiteral("ss_payment_y3.fr3"));
    addStyle(13, QStringLiteral("丙"), 0, 4, QStringLiteral("ss_payment_y4.fr3"));
    // Something that is no template file carries the name of 乙's file.
    QFile::remove(printPath(QStringLiteral("ss_payment_y3.fr3")));
    // A folder with a subfolder takes the template's place. Removing it as a file fails, which
    // provokes the failed deletion. The file was removed first because a folder cannot be created
    // over it.
    QDir().mkpath(printPath(QStringLiteral("ss_payment_y3.fr3/inside")));
    openCatalog();
    ASSERT_EQ(shownNames(), (QStringList{QStringLiteral("有明细默认样式"), QStringLiteral("甲"), QStringLiteral("乙"),
                                         QStringLiteral("丙")}));
    for (const char *name : {"甲", "乙", "丙"})
        catalog->cxGrid1->setRowTicked(catalog->FDM_Master1.find(QStringLiteral("stylename"), QString::fromUtf8(name)), true);

    // Filled by the watcher when the failure list appears; the wait further down uses it as the
    // sign that this has happened.
    QStringList shownFailures;
    const ModalWatcher<TFrm_Clt_ShowBillInfo> failureList(
        [&](TFrm_Clt_ShowBillInfo *list) { shownFailures = list->Memo1->toPlainText().split(u'\n'); });
    script.answerYes();
    QTest::mouseClick(catalog->BitBtn7, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    // The workers ending does not yet mean that the list was shown, so this waits for its text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownFailures.isEmpty(); }, kSettleMs));

    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否确定删除？")});
    // The number is the row's position in the list: the default style is 1, 甲 is 2 and 乙 is 3.
    EXPECT_EQ(shownFailures, QStringList{QStringLiteral("序号3：样式文件删除失败！")});
    // One failure does not hold up the others: 甲 and 丙 lose their rows and files, while 乙 keeps
    // its row because its file could not go.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(stylename) from pr_printcfg where flag=0")).toString(),
              QStringLiteral("有明细默认样式,乙"));
    EXPECT_FALSE(QFileInfo::exists(printPath(QStringLiteral("ss_payment_y2.fr3"))));
    EXPECT_FALSE(QFileInfo::exists(printPath(QStringLiteral("ss_payment_y4.fr3"))));
    EXPECT_TRUE(QFileInfo::exists(printPath(QStringLiteral("Sample_Payment_Y.fr3"))));
    // Hidden files are included, so a file renamed for deletion and left behind would be found
    // too.
    EXPECT_EQ(QDir(printPath(QString())).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("deleting")),
              QStringList()) << "nothing left aside";
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("有明细默认样式"), QStringLiteral("乙")}));
    ASSERT_EQ(catalog->cxGrid1->tickedRows().size(), 1) << "the kept style stays ticked";
}

TEST_F(PrintCfgListTest, PreviewsAStyleWithoutAnySlip)
{
    // Makes sure that the preview cannot be using a stored slip.
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from ss_sale")).toInt(), 0);
    openCatalog();
    // Starts at -1, so a preview that did not open fails the page check.
    int pages = -1;
    const ModalWatcher<report::PreviewWindow> preview([&](report::PreviewWindow *window) { pages = window->pageCount(); });
    QTest::mouseClick(catalog->BitBtn5, Qt::LeftButton);
    EXPECT_GE(pages, 1);
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from xt_log")).toInt(), 0) << "a preview without a slip records nothing";

    QFile::remove(printPath(QStringLiteral("Sample_Payment_Y.fr3")));
    catalog->BitBtn5Click();
    EXPECT_EQ(script.texts(), QStringList{MissingStyleFileText});
}

// button is the widget's object name, and operation is the right that the refusal must name.
struct RefusedCommand {
    const char *button;
    const char *operation;
};

class RefusedRightTest : public PrintCfgFixture, public ::testing::WithParamInterface<RefusedCommand>
{
};

TEST_P(RefusedRightTest, ARefusedRightShowsTheRefusalAndNothingElse)
{
    // Replaces the administrator with an operator without rights before the catalog opens.
    folder.setOperator(QStringLiteral("操作员"), false);
    openCatalog();
    // With the rows ticked, deletion would have something to do if the right were not checked.
    catalog->cxGrid1->setAllTicked(true);
    const QByteArray before = bytesOf(printPath(QStringLiteral("Sample_Payment_Y.fr3")));
    // A command that got past the check would find its question answered and go on, which the
    // checks below would then reveal.
    script.answerYes();
    // Found by name because the parameter is text; a misspelt name ends the test at the assertion.
    auto *button = catalog->findChild<QPushButton *>(QString::fromLatin1(GetParam().button));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(script.texts(),
              QStringList{QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在员工目录->员工资料->打印配置中添加【")
                          + QString::fromUtf8(GetParam().operation) + QStringLiteral("】权限！")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pr_printcfg")).toInt(), 2);
    EXPECT_EQ(bytesOf(printPath(QStringLiteral("Sample_Payment_Y.fr3"))), before);
}

// Several buttons share one right: both ways of creating need 新增, and both editing and restoring
// need 修改.
INSTANTIATE_TEST_SUITE_P(Commands, RefusedRightTest,
                         ::testing::Values(RefusedCommand{"BitBtn2", "新增"}, RefusedCommand{"BitBtn10", "新增"},
                                           RefusedCommand{"BitBtn8", "修改"}, RefusedCommand{"BitBtn9", "修改"},
                                           RefusedCommand{"BitBtn7", "删除"}, RefusedCommand{"BitBtn4", "导出"}));

TEST_F(PrintCfgListTest, AKindWithoutStylesShowsAnEmptyListWhereTheCommandsDoNothing)
{
    {
        db::Connection connection(DataConnDefName);
        connection.exec(QStringLiteral("delete from pr_printcfg where flag=1"));
    }
    openCatalog();
    catalog->TreeView1->setCurrentItem(catalog->TreeView1->topLevelItem(1));
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(catalog->cxGrid1->viewRowCount(), 0);
    // The filter still names kind 1, so the list is empty because no row matches, not because
    // another kind is shown.
    EXPECT_EQ(catalog->StyleWhere, QStringLiteral(" 1=1 and flag=1"));
    script.answerYes();
    for (QPushButton *button :
         {catalog->BitBtn1, catalog->BitBtn8, catalog->BitBtn4, catalog->BitBtn9, catalog->BitBtn7, catalog->BitBtn5})
        QTest::mouseClick(button, Qt::LeftButton);
    // Without a current or ticked row the commands return before asking anything, so the queued
    // answer stays unused.
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
}

TEST_F(PrintCfgListTest, EditStyleOpensTheDesignerOnTheStylesOwnTemplate)
{
    addStyle(12, QStringLiteral("设计用"), 1, 3, QStringLiteral("ss_payment_n3.fr3"));
    writeFile(printPath(QStringLiteral("ss_payment_n3.fr3")), bytesOf(bakPath(QStringLiteral("Sample_Payment_N.fr3"))));
    openCatalog();
    catalog->TreeView1->setCurrentItem(catalog->TreeView1->topLevelItem(1));
    ASSERT_TRUE(workersDone());
    focusStyle(QStringLiteral("设计用"));

    QString designedPath;
    const ModalWatcher<report::DesignerWindow> designer(
        [&designedPath](report::DesignerWindow *window) { designedPath = window->document()->path(); });
    QTest::mouseClick(catalog->BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(designer.answered());
    // Canonical paths resolve links and relative parts, so two spellings of the same file compare
    // as equal.
    EXPECT_EQ(QFileInfo(designedPath).canonicalFilePath(),
              QFileInfo(printPath(QStringLiteral("ss_payment_n3.fr3"))).canonicalFilePath());

    // The row stays while its file goes, so the same button now has to report the missing
    // template.
    QFile::remove(printPath(QStringLiteral("ss_payment_n3.fr3")));
    QTest::mouseClick(catalog->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(script.lastText(), QStringLiteral("样式文件不存在或丢失！"));

    // A style that names no file: the operator is asked to choose one, for editing and previewing.
    addStyle(13, QStringLiteral("无文件"), 1, 4, QString());
    // The added row went straight into the database. Moving to the other kind and back makes the
    // catalog load the list again.
    catalog->TreeView1->setCurrentItem(catalog->TreeView1->topLevelItem(0));
    catalog->TreeView1->setCurrentItem(catalog->TreeView1->topLevelItem(1));
    ASSERT_TRUE(workersDone());
    // The kind switched while the other kind's list still loaded: only the newest list shows.
    ASSERT_NO_FATAL_FAILURE(focusStyle(QStringLiteral("无文件")));
    // Drops the earlier missing-file message, so the comparison below holds just the two requests
    // to choose a style.
    script.clear();
    // Should a designer or preview open all the same, it is closed and counted, never left waiting.
    const ModalWatcher<report::DesignerWindow> strayDesigner([](report::DesignerWindow *) {});
    const ModalWatcher<report::PreviewWindow> strayPreview([](report::PreviewWindow *) {});
    QTest::mouseClick(catalog->BitBtn1, Qt::LeftButton);
    QTest::mouseClick(catalog->BitBtn5, Qt::LeftButton);
    // An empty file name gets a request of its own rather than the missing-file message, worded
    // differently for editing and previewing.
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("请选择您要编辑的样式！"), QStringLiteral("请选择您要预览的样式！")}));
    EXPECT_FALSE(strayDesigner.answered());
    EXPECT_FALSE(strayPreview.answered());
}

TEST_F(PrintCfgListTest, TheMainWindowFindsTheCatalogByItsClassName)
{
    // The name has to be registered before a form can be created from it.
    RegisterPrintCfgList();
    // Created without a parent, so the pointer owns the form. The cast below merely looks at it.
    std::unique_ptr<QWidget> form(CreateRegisteredForm(QStringLiteral("TFrm_PR_PrintCfgList"), nullptr));
    auto *dialog = qobject_cast<TFrm_PR_PrintCfgList *>(form.get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("打印配置"));
}
