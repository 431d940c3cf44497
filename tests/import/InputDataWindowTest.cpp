/*
 * Operates the real import window through its widgets and compares what it shows, stores and
 * exports. BitBtn2 leads forward and BitBtn1 back through three pages: file and sheet at index 0,
 * column mapping at 1, results at 2. Workers may still be running after a click, so the tests wait
 * for them before looking at the outcome. File choices and messages go through a script object,
 * and requests to open a file are recorded instead of reaching the desktop. The last test needs no
 * window and compares the templates with the import keys.
 */
#include "ImportFixture.h"

#include "basedata/AA_InputData1.h"
#include "basedata/import/ImportTemplates.h"
#include "platform/sys/Shell.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Worker.h"
#include "tests/support/WaitTimes.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

// The import dialog as a user drives it: kind, workbook, sheet, mapping, import, results.
namespace {

class InputDataWindow : public ImportTest
{
protected:
    InputDataWindow()
    {
        // Each target is recorded even when desktopOpens is false, so a refused attempt appears in
        // opened too.
        SetShellOpener([this](const QString &target) {
            opened << target;
            return desktopOpens;
        });
    }
    // The installed opener points to this fixture and must be taken out before the fixture is
    // gone.
    ~InputDataWindow() override { SetShellOpener({}); }

    void open(int kind)
    {
        window = std::make_unique<TFrm_AA_InputData1>();
        // The kind is handed over as a property before the window is shown, so that title and
        // layout list are right from the start.
        window->setProperty("InputKind", kind);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kSettleMs));
    }

    // Counts the workers of the whole program. It is also true before a worker has started, so the
    // waits combine it with a condition on the window.
    static bool idle() { return RunningWorkerCount() == 0; }

    // Chooses file in step 1 and goes on to the mapping.
    void chooseAndGoOn(const QString &file)
    {
        // The answer has to be ready before the click, because the file dialog is asked for during
        // it.
        script.answerFile(file);
        window->SpeedButton1->click();
        window->BitBtn2->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return idle() && window->PageControl1->currentIndex() == 1; }, kSettleMs))
            << script.texts().join(QLatin1Char('\n')).toStdString();
    }

    // Column 1 of the mapping table holds a combo box per key; an empty text means that no sheet
    // column is chosen.
    QString mapped(int row) const
    {
        return qobject_cast<QComboBox *>(window->ValueListEditor1->cellWidget(row, 1))->currentText();
    }

    static QStringList texts(const QTreeWidget *list)
    {
        QStringList lines;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            lines << list->topLevelItem(i)->text(0);
        return lines;
    }

    // Gives null when the window has no action of that object name.
    QAction *action(const char *name) { return window->findChild<QAction *>(QLatin1String(name)); }

    DialogScript script;
    QStringList opened;
    bool desktopOpens = true;
    // Declared last and so destroyed first, while the script and the list of opened files still
    // exist.
    std::unique_ptr<TFrm_AA_InputData1> window;
};

TEST_F(InputDataWindow, ImportsPayeesAndExportsBothResultLists)
{
    open(ImportPayees);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("导入收款单位资料"));
    EXPECT_EQ(window->Box_InputFlag->count(), 1);
    EXPECT_EQ(window->Box_InputFlag->currentText(), QStringLiteral("收款单位资料"));
    EXPECT_FALSE(window->BitBtn1->isEnabled());

    window->BitBtn2->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("请选择您要导入的文件！"));

    // The asterisks stand on the other header than in the window's keys, and the match must not
    // depend on them. Row 3 repeats the code of row 2, and row 4 has none.
    const QString file = writeBook(QStringLiteral("单位.xlsx"),
                                   {{QStringLiteral("单位编号"), QStringLiteral("*单位名称"), QStringLiteral("电话")},
                                    {QStringLiteral("D1"), QStringLiteral("acme公司"), QStringLiteral("010")},
                                    {QStringLiteral("D1"), QStringLiteral("重复"), QString()},
                                    {QString(), QStringLiteral("第三家"), QString()}});
    chooseAndGoOn(file);
    EXPECT_EQ(window->Edit1->text(), file);
    EXPECT_EQ(window->Box_Sheet->currentText(), QStringLiteral("Sheet1"));
    ASSERT_EQ(window->ValueListEditor1->rowCount(), 15);
    EXPECT_EQ(window->ValueListEditor1->item(0, 0)->text(), QStringLiteral("*单位编号"));
    EXPECT_EQ(mapped(0), QStringLiteral("单位编号"));
    EXPECT_EQ(mapped(1), QStringLiteral("*单位名称"));
    EXPECT_EQ(mapped(2), QString());  // "联系电话" is not "电话"

    // Delete clears a row; a required key left without a column stops the step.
    window->ValueListEditor1->setFocus();
    // Row 1 is the required name key; the Delete key acts on the current row of the focused table.
    window->ValueListEditor1->setCurrentCell(1, 0);
    QTest::keyClick(window->ValueListEditor1, Qt::Key_Delete);
    EXPECT_EQ(mapped(1), QString());
    window->BitBtn2->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("带*号的为必选字段，请重新选择！"));
    EXPECT_EQ(window->PageControl1->currentIndex(), 1);
    // The first entry of a combo box is the empty choice, so index 2 is the sheet's second column,
    // the name, and index 3 the third, the phone number.
    qobject_cast<QComboBox *>(window->ValueListEditor1->cellWidget(1, 1))->setCurrentIndex(2);
    qobject_cast<QComboBox *>(window->ValueListEditor1->cellWidget(2, 1))->setCurrentIndex(3);

    window->BitBtn2->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle() && window->isEnabled(); }, kSettleMs));
    EXPECT_EQ(window->PageControl1->currentIndex(), 2);
    EXPECT_FALSE(window->BitBtn2->isEnabled());
    EXPECT_TRUE(window->BitBtn1->isEnabled());
    EXPECT_FALSE(window->ProgressBar1->isVisible());
    // ListView3 takes the successes and ListView2 the failures, each in sheet order. One refused
    // row does not stop those after it.
    EXPECT_EQ(texts(window->ListView3), (QStringList{QStringLiteral("导入成功！行(2)"), QStringLiteral("导入成功！行(4)")}));
    EXPECT_EQ(texts(window->ListView2), QStringList{QStringLiteral("导入失败！行(3)单位编号重复！")});
    EXPECT_EQ(column(QStringLiteral("select tablecode,name,phone from aa_company order by companyid")),
              (QStringList{QStringLiteral("D1|ACME公司|010"), QStringLiteral("DW0002|第三家|")}));
    window->grab().save(m_books.filePath(QStringLiteral("results.png")));

    // N1 exports the successes and N2 the failures; each file is written into the program folder
    // and then opened.
    action("N1")->trigger();
    action("N2")->trigger();
    const QString success = QDir(AppPath).filePath(QStringLiteral("InSuccessInfo.txt"));
    const QString failure = QDir(AppPath).filePath(QStringLiteral("InErrorInfo.txt"));
    EXPECT_EQ(opened, (QStringList{success, failure}));
    QFile successFile(success);
    ASSERT_TRUE(successFile.open(QIODevice::ReadOnly));
    // The comparison is byte for byte: UTF-8 without a byte order mark, and CR LF after every line
    // including the last.
    EXPECT_EQ(successFile.readAll(), QStringLiteral("导入成功！行(2)\r\n导入成功！行(4)\r\n").toUtf8());
    QFile failureFile(failure);
    ASSERT_TRUE(failureFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(failureFile.readAll(), QStringLiteral("导入失败！行(3)单位编号重复！\r\n").toUtf8());

    // Back to the mapping and again: every coded row is refused now.
    window->BitBtn1->click();
    EXPECT_EQ(window->PageControl1->currentIndex(), 1);
    // The mapping set by hand is still in place, so the import can run again at once.
    window->BitBtn2->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle() && window->isEnabled(); }, kSettleMs));
    // The lists hold only the second run, not both. Row 4 has no code of its own and is therefore
    // accepted again.
    EXPECT_EQ(texts(window->ListView2), (QStringList{QStringLiteral("导入失败！行(2)单位编号重复！"),
                                                     QStringLiteral("导入失败！行(3)单位编号重复！")}));
    EXPECT_EQ(texts(window->ListView3), QStringList{QStringLiteral("导入成功！行(4)")});
}

TEST_F(InputDataWindow, SlipKindsOfferBothLayoutsTheirTemplatesAndRefuseABrokenWorkbook)
{
    open(ImportSlipLines);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("导入付款单资料"));
    ASSERT_EQ(window->Box_InputFlag->count(), 2);
    EXPECT_EQ(window->Box_InputFlag->itemText(1), QStringLiteral("付款单资料2"));

    // Sends the label's signal as a click on the link would. No template has been written yet, so
    // a message appears and nothing is opened.
    QMetaObject::invokeMethod(window->Label5, "linkActivated", Q_ARG(QString, QStringLiteral("template")));
    EXPECT_EQ(script.lastText(), QStringLiteral("导入模板不存在！"));
    EXPECT_TRUE(opened.isEmpty());

    const QString templates = QDir(AppPath).filePath(QStringLiteral("Template"));
    ASSERT_TRUE(WriteImportTemplates(templates).isEmpty());
    // The second layout has a template of its own, and the link must follow the choice made here.
    window->Box_InputFlag->setCurrentIndex(1);
    QMetaObject::invokeMethod(window->Label5, "linkActivated", Q_ARG(QString, QStringLiteral("template")));
    ASSERT_EQ(opened, QStringList{QDir(templates).filePath(QStringLiteral("付款单资料导入模板2-1.xls"))});
    // With nothing on the desktop to open it, the operator is told where the template is.
    desktopOpens = false;
    QMetaObject::invokeMethod(window->Label5, "linkActivated", Q_ARG(QString, QStringLiteral("template")));
    EXPECT_EQ(script.lastText(), CannotOpenText(opened.first()));
    EXPECT_TRUE(script.lastText().endsWith(QStringLiteral("付款单资料导入模板2-1.xls")));
    desktopOpens = true;
    // Drops the entry recorded by the refused attempt, leaving the one that was opened.
    opened.removeLast();

    // The shipped template of the chosen layout maps every key of its kind without help, except
    // the item columns, which are named after items.
    chooseAndGoOn(opened.first());
    ASSERT_EQ(window->ValueListEditor1->rowCount(), 25);
    EXPECT_EQ(window->ValueListEditor1->item(16, 0)->text(), QStringLiteral("*项目1"));
    // Rows 0 to 15 must all have found a column. The item rows starting at 16 are left out of the
    // check, and row 24 is checked by name.
    for (int row = 0; row < 16; ++row)
        EXPECT_FALSE(mapped(row).isEmpty()) << row;
    EXPECT_EQ(mapped(24), QStringLiteral("说明"));

    // Back to step 1 and a file that is no workbook.
    window->BitBtn1->click();
    EXPECT_EQ(window->PageControl1->currentIndex(), 0);
    QFile text(m_books.filePath(QStringLiteral("假的.xlsx")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("单位名称,金额\n");
    // Closing writes the text to disk before the window reads the file.
    text.close();
    script.answerFile(text.fileName());
    window->SpeedButton1->click();
    // Only the beginning is compared, because the details after it come from the failed read.
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("您要导入的文件错误，请重新选择！详细信息：")))
        << script.lastText().toStdString();
    // The broken file offers no sheet, so the step forward is refused for the missing sheet and no
    // longer for a missing file.
    window->BitBtn2->click();
    EXPECT_EQ(script.lastText(), QStringLiteral("请选择您要导入的工作表！"));
    EXPECT_EQ(window->PageControl1->currentIndex(), 0);
}

// Guards against template headers and import keys drifting apart when only one of them is changed.
TEST(ImportTemplates, EveryTemplateMatchesTheKeysOfItsKind)
{
    QTemporaryDir folder;
    ASSERT_TRUE(WriteImportTemplates(folder.path()).isEmpty());
    for (const int kind : {ImportItems, ImportPayees, ImportSlipLines}) {
        sheet::SheetCells text;
        ASSERT_TRUE(sheet::ReadSheet(QDir(folder.path()).filePath(ImportTemplateName(kind)), QStringLiteral("Sheet1"), &text)
                        .isEmpty());
        const ImportMapping mapping = AutoMatchedMapping(kind, SheetColumnNames(text));
        // A column of -1 marks a key that found no header, so every key of the kind, required or
        // not, must be matched.
        EXPECT_FALSE(mapping.columns.contains(-1)) << kind;
    }
}

} // namespace
