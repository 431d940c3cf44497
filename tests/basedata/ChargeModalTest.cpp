/*
 * Tests the payment template window, its line editor and the item selection that feeds lines into
 * it. The constructor seeds templates and items, OpenTemplates shows the window, and EditLines
 * runs a callback inside the modal editor. Saving goes through a worker, so workersDone has to be
 * awaited before the editor or the table is checked. StoredLines then reads the rows back as text,
 * independently of what the grids show. The last test uses the item selection alone, with a table
 * in memory as its target.
 */
#include "DictionaryFixture.h"

#include "basedata/AA_ChargeModalEdit1.h"
#include "basedata/AA_ChargeModalList.h"
#include "basedata/AA_GoodsEdit1.h"
#include "slips/Clt_GoodsSel1.h"
#include "slips/SlipForms.h"
#include "core/shell/MainCommands.h"
#include "core/shell/ModuleRegistry.h"
#include "platform/grid/DataGrid.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

namespace {

class ChargeModalTest : public DictionaryFixture
{
protected:
    ChargeModalTest()
    {
        // A function is handed over instead of a value, so SlipKind is read at the time of the
        // call and not when the forms are registered.
        RegisterSlipForms([] { return SlipKind.load(); });
        BillDefaults defaults;
        defaults.DefaultPayMethod = QStringLiteral("现金");
        PublishBillDefaults(defaults);
        // The current settings are taken as the base and one member is changed, so publishing them
        // leaves the others as they were. Two decimals matter for the item priced 0.333, whose
        // amount is stored as 0.33.
        SystemSettings settings = CurrentSettings();
        settings.AmountDecimals = 2;
        PublishSettings(settings);
        // Template 1 is in use and has no lines; template 2 is stopped by useflag 1 and owns one
        // line. That line shows whether saving template 1 touches the lines of another template.
        seed(QStringLiteral("aa_chargemodal"), QStringLiteral("chargemodalid,name,defaultflag,useflag"),
             {QStringLiteral("1,'水电费',0,0"), QStringLiteral("2,'旧模板',0,1")}, 2);
        seed(QStringLiteral("aa_chargemodaldetail"), QStringLiteral("chargemodaldetailid,chargemodalid,tablecode,name"),
             {QStringLiteral("1,2,'XM0009','旧项目'")}, 1);
        seed(QStringLiteral("aa_goods"), QStringLiteral("goodsid,tablecode,name,namecode,unit_name,price,goodstypeid,useflag"),
             {QStringLiteral("1,'XM0001','水费','SF','吨',3.5,0,0"), QStringLiteral("2,'XM0002','电费','DF','度',0.333,0,0")},
             2);
    }

    // The template window as the ribbon opens it, shown and loaded.
    std::unique_ptr<TFrm_AA_ChargeModalList> OpenTemplates()
    {
        // The cast gives null when the registry returns no such form. ASSERT_TRUE cannot be used
        // in a function that returns a value, so the failure is only recorded here and each caller
        // asserts the result again.
        std::unique_ptr<TFrm_AA_ChargeModalList> list(
            qobject_cast<TFrm_AA_ChargeModalList *>(CreateRegisteredForm(QStringLiteral("TFrm_AA_ChargeModalList"), nullptr)));
        EXPECT_TRUE(list);
        if (list) {
            list->show();
            EXPECT_TRUE(workersDone());
        }
        return list;
    }

    // Opens the line editor with "编辑模板明细" and runs work in it once it is loaded.
    static void EditLines(TFrm_AA_ChargeModalList *list, const std::function<void(TFrm_AA_ChargeModalEdit1 *)> &work)
    {
        // NoWorkerRuns holds the callback back until the editor has loaded its lines. The watcher
        // must be set up before the click, which returns only after the editor has closed.
        const ModalWatcher<TFrm_AA_ChargeModalEdit1> watcher(
            [&work](TFrm_AA_ChargeModalEdit1 *editor) {
                // A failed ASSERT inside work leaves only work itself, so the clean-up below still
                // runs. commitChanges makes the typed lines count as unchanged, and close() then
                // has nothing to ask.
                work(editor);
                // A failed step may leave typed lines behind: the editor would ask, and the test wait.
                if (editor->isVisible()) {
                    editor->FDM_Detail1.commitChanges();
                    editor->close();
                }
            },
            &ModalWatcher<TFrm_AA_ChargeModalEdit1>::NoWorkerRuns);
        QTest::mouseClick(list->SpBtEditLines, Qt::LeftButton);
        EXPECT_TRUE(watcher.answered());
        EXPECT_TRUE(workersDone());
    }

    // Writes through the model of the view with the edit role, as a typed cell does, so dependent
    // values such as the amount follow. row counts in the source table and is translated, since
    // the view may show another order. An unknown field ends only this function, with a fatal
    // failure recorded.
    static void SetCell(grid::DataGrid *grid, int row, const QString &field, const QVariant &value)
    {
        QAbstractItemModel *model = grid->view()->model();
        ASSERT_GE(grid->columnOfField(field), 0) << field.toStdString();
        model->setData(model->index(grid->viewRowOfSourceRow(row), grid->columnOfField(field)), value, Qt::EditRole);
    }

    // Gives one text per line, joined by | in the order of tablecode. %g drops trailing zeros, so
    // 10.50 reads 10.5, and missing numbers read 0. A template without lines gives an empty
    // string.
    static QString StoredLines(int templateId)
    {
        return scalar(QStringLiteral("select group_concat(line, '|') from (select printf('%s/%s/%s/%g/%g/%g/%s',"
                                     "tablecode,name,ifnull(unit_name,''),qty,price,amt,ifnull(d_skfs_name,'')) as line "
                                     "from aa_chargemodaldetail where chargemodalid=? order by tablecode)"),
                      {templateId})
            .toString();
    }
};

} // namespace

TEST_F(ChargeModalTest, LinesTypedAndTakenFromTheItemSelectionAreSavedAndComeBack)
{
    auto list = OpenTemplates();
    ASSERT_TRUE(list);
    // The stopped template is not offered; the first one is chosen and has no lines yet.
    ASSERT_EQ(list->TemplateTree->topLevelItemCount(), 1);
    EXPECT_EQ(list->TemplateTree->currentItem()->text(0), QStringLiteral("水电费"));
    EXPECT_EQ(list->FDM_Master1.rowCount(), 0);

    EditLines(list.get(), [](TFrm_AA_ChargeModalEdit1 *editor) {
        EXPECT_EQ(editor->Label1->text(), QStringLiteral("    说明：将付款项目添加到付款模板【水电费】中，然后在批量开单中调用！"));
        QTest::mouseClick(editor->SpBtAdd, Qt::LeftButton);
        ASSERT_EQ(editor->FDM_Detail1.rowCount(), 1);
        // A fresh line starts with quantity 1 and amount 0, so typing only a price already yields
        // an amount.
        EXPECT_DOUBLE_EQ(editor->FDM_Detail1.value(0, QStringLiteral("qty")).toDouble(), 1.0);
        EXPECT_DOUBLE_EQ(editor->FDM_Detail1.value(0, QStringLiteral("amt")).toDouble(), 0.0);
        SetCell(editor->cxGrid2, 0, QStringLiteral("tablecode"), QStringLiteral("XM0001"));
        SetCell(editor->cxGrid2, 0, QStringLiteral("name"), QStringLiteral("水费"));
        SetCell(editor->cxGrid2, 0, QStringLiteral("price"), 3.5);
        SetCell(editor->cxGrid2, 0, QStringLiteral("qty"), 2);

        // F2: both items ticked; the one already in a line counts one more.
        const ModalWatcher<TFrm_Clt_GoodsSel1> selection(
            [](TFrm_Clt_GoodsSel1 *window) {
                ASSERT_EQ(window->FDM_Master1.rowCount(), 2);
                window->cxGrid1->setAllTicked(true);
                QTest::mouseClick(window->ToolButton1, Qt::LeftButton);
            },
            &ModalWatcher<TFrm_Clt_GoodsSel1>::NoWorkerRuns);
        EXPECT_EQ(editor->N11->shortcut(), QKeySequence(Qt::Key_F2));
        editor->N11->trigger();
        ASSERT_TRUE(selection.answered());
        // Two items were ticked but only one line is new. XM0001 was already there, so its
        // quantity rises from 2 to 3 instead.
        ASSERT_EQ(editor->FDM_Detail1.rowCount(), 2);
        QTest::mouseClick(editor->BitBtn1, Qt::LeftButton);
        ASSERT_TRUE(workersDone());
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(editor->TemplateSavedFlag, 1);
    });
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
    // The first line costs 3 * 3.5 = 10.5 and keeps its empty unit and pay method, as the
    // selection raised only its quantity. The second is new, so it takes the unit 度 from the item
    // and the default pay method 现金, and its amount 0.333 is rounded to 0.33.
    EXPECT_EQ(StoredLines(1), QStringLiteral("XM0001/水费//3/3.5/10.5/|XM0002/电费/度/1/0.333/0.33/现金"));
    // The window shows the stored lines again.
    EXPECT_EQ(list->FDM_Master1.rowCount(), 2);
    // The stopped template's lines stay where they were.
    EXPECT_EQ(StoredLines(2), QStringLiteral("XM0009/旧项目//0/0/0/"));

    // Reopened, the lines come back; one deleted, one changed, one added.
    EditLines(list.get(), [this](TFrm_AA_ChargeModalEdit1 *editor) {
        ASSERT_EQ(editor->FDM_Detail1.rowCount(), 2);
        EXPECT_EQ(editor->FDM_Detail1.value(1, QStringLiteral("tablecode")).toString(), QStringLiteral("XM0002"));
        script.answerYes();
        // The delete acts on the current row, here XM0002. The line added afterwards therefore
        // becomes row 1 again.
        editor->cxGrid2->setCurrentSourceRow(1);
        QTest::mouseClick(editor->SpBtDelete, Qt::LeftButton);
        EXPECT_EQ(script.lastText(), QStringLiteral("是否确定删除数据？"));
        SetCell(editor->cxGrid2, 0, QStringLiteral("price"), 4);
        QTest::mouseClick(editor->SpBtAdd, Qt::LeftButton);
        SetCell(editor->cxGrid2, 1, QStringLiteral("tablecode"), QStringLiteral("XM0100"));
        SetCell(editor->cxGrid2, 1, QStringLiteral("name"), QStringLiteral("排污费"));
        QTest::mouseClick(editor->BitBtn1, Qt::LeftButton);
        ASSERT_TRUE(workersDone());
        EXPECT_FALSE(editor->isVisible());
    });
    // A changed price recalculates the amount, 3 * 4 = 12. The typed third item has quantity 1 but
    // no price, so its amount stays 0, and the deleted XM0002 is gone from the table.
    EXPECT_EQ(StoredLines(1), QStringLiteral("XM0001/水费//3/4/12/|XM0100/排污费//1/0/0/"));
    EXPECT_EQ(list->FDM_Master1.rowCount(), 2);
}

TEST_F(ChargeModalTest, LeavingWithUnsavedLinesAsksAndAnEmptyCodeIsRefused)
{
    auto list = OpenTemplates();
    ASSERT_TRUE(list);
    EditLines(list.get(), [this](TFrm_AA_ChargeModalEdit1 *editor) {
        QTest::mouseClick(editor->SpBtAdd, Qt::LeftButton);
        QTest::mouseClick(editor->BitBtn1, Qt::LeftButton);
        EXPECT_EQ(script.lastText(), QStringLiteral("付款明细：第(1)行为空，请删除！"));
        EXPECT_TRUE(editor->isVisible());
        // "退出" asks; No keeps the lines, Yes drops them.
        script.answerNo();
        QTest::mouseClick(editor->BitBtn3, Qt::LeftButton);
        EXPECT_EQ(script.lastText(), QStringLiteral("模板已修改，是否放弃修改并退出？"));
        EXPECT_TRUE(editor->isVisible());
        script.answerYes();
        // The key goes to the grid and not to the editor, so this also shows that Escape gets
        // through from the table. No pending answer and a question count of 2 prove that both ways
        // of leaving asked exactly once.
        QTest::keyClick(editor->cxGrid2->view(), Qt::Key_Escape);
        EXPECT_EQ(script.pendingAnswers(), 0);
        EXPECT_EQ(script.texts().count(QStringLiteral("模板已修改，是否放弃修改并退出？")), 2);
        EXPECT_FALSE(editor->isVisible());
    });
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_chargemodaldetail where chargemodalid=1")).toInt(), 0);

    // Nothing changed: no question.
    script.clear();
    EditLines(list.get(), [](TFrm_AA_ChargeModalEdit1 *editor) {
        QTest::mouseClick(editor->BitBtn3, Qt::LeftButton);
        EXPECT_FALSE(editor->isVisible());
    });
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
}

TEST_F(ChargeModalTest, NoTemplateNameOrNoRightOpensNoEditor)
{
    // Stops both templates, which leaves the tree empty and the edit button without a template to
    // work on.
    exec(QStringLiteral("update aa_chargemodal set useflag=1"));
    auto list = OpenTemplates();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->TemplateTree->topLevelItemCount(), 0);
    QTest::mouseClick(list->SpBtEditLines, Qt::LeftButton);
    EXPECT_EQ(script.lastText(), QStringLiteral("请先在基础数据->系统字典中新增付款模板名称！"));

    folder.setOperator(QStringLiteral("张三"), false);
    // The same click on the same empty tree now names the missing right instead of the missing
    // template, so the right is checked first. Adding and exporting are separate rights, each with
    // its own message.
    QTest::mouseClick(list->SpBtEditLines, Qt::LeftButton);
    EXPECT_EQ(script.lastText(),
              QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->付款模板中添加【新增】权限！"));
    list->ExportRows();
    EXPECT_EQ(script.lastText(),
              QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->付款模板中添加【导出】权限！"));
}

TEST_F(ChargeModalTest, AFailedSaveKeepsTheLinesOpenAndStoresNothing)
{
    // The data file refuses every new template line, as a full or damaged file would.
    exec(QStringLiteral("create trigger refuse_lines before insert on aa_chargemodaldetail "
                        "begin select raise(abort, 'refused'); end"));
    auto list = OpenTemplates();
    ASSERT_TRUE(list);
    EditLines(list.get(), [this](TFrm_AA_ChargeModalEdit1 *editor) {
        QTest::mouseClick(editor->SpBtAdd, Qt::LeftButton);
        SetCell(editor->cxGrid2, 0, QStringLiteral("tablecode"), QStringLiteral("XM0001"));
        QTest::mouseClick(editor->BitBtn1, Qt::LeftButton);
        ASSERT_TRUE(workersDone());
        EXPECT_EQ(script.lastText(), QStringLiteral("保存失败！"));
        EXPECT_TRUE(editor->isVisible());
        // The flag stays 0 after a failed save, so it cannot be read as a sign that the editor was
        // merely used. The typed line is kept for another try.
        EXPECT_EQ(editor->TemplateSavedFlag, 0);
        EXPECT_EQ(editor->FDM_Detail1.rowCount(), 1);
        // The line is still unsaved, so leaving asks whether to drop it; without this answer the
        // editor would stay open.
        script.answerYes();
        QTest::mouseClick(editor->BitBtn3, Qt::LeftButton);
    });
    // The one remaining row is the seeded line of the stopped template.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_chargemodaldetail")).toInt(), 1);
}

TEST_F(ChargeModalTest, TheItemSelectionAddsAndChangesItemsThroughTheItemEditor)
{
    // Declared before the window, so it is destroyed after it and the pointer handed over as
    // TargetLines stays valid for the life of the window.
    db::MemTable lines;
    for (const char *field : {"tablecode", "name", "goodsmodal", "unit_name", "d_skfs_name", "qty", "price"})
        lines.addField(QString::fromUtf8(field));
    std::unique_ptr<QWidget> window(CreateRegisteredForm(QStringLiteral("TFrm_Clt_GoodsSel1"), nullptr));
    auto *selection = qobject_cast<TFrm_Clt_GoodsSel1 *>(window.get());
    ASSERT_NE(selection, nullptr);
    selection->setProperty("TargetLines", QVariant::fromValue(&lines));
    selection->show();
    ASSERT_TRUE(workersDone());
    ASSERT_EQ(selection->FDM_Master1.rowCount(), 2);
    // Finds a menu command by its text and counts a hidden one as missing. The result may be null,
    // so the test asserts 新增 once before triggering it. 导出数据 is expected not to be offered here.
    auto command = [selection](const QString &text) {
        for (QAction *action : selection->AutoResfreshPop1->actions())
            if (action->text() == text && action->isVisible())
                return action;
        return static_cast<QAction *>(nullptr);
    };
    ASSERT_NE(command(QStringLiteral("新增")), nullptr);
    EXPECT_EQ(command(QStringLiteral("导出数据")), nullptr);

    {
        const ModalWatcher<TFrm_AA_GoodsEdit1> watcher(
            [](TFrm_AA_GoodsEdit1 *editor) {
                TypeText(editor->Edit1, QStringLiteral("燃气费"));
                // Cleared first, since the typed characters would otherwise join a price already
                // in the box.
                editor->Edit10->clear();
                TypeText(editor->Edit10, QStringLiteral("2.8"));
                QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
                ASSERT_TRUE(workersDone());
            },
            &ModalWatcher<TFrm_AA_GoodsEdit1>::NoWorkerRuns);
        command(QStringLiteral("新增"))->trigger();
        ASSERT_TRUE(watcher.answered());
    }
    // The new item stands at the end of the list, unticked, and can be taken at once.
    ASSERT_EQ(selection->FDM_Master1.rowCount(), 3);
    EXPECT_EQ(selection->FDM_Master1.value(2, QStringLiteral("name")).toString(), QStringLiteral("燃气费"));
    EXPECT_TRUE(selection->cxGrid1->tickedRows().isEmpty());

    {
        const ModalWatcher<TFrm_AA_GoodsEdit1> watcher(
            [](TFrm_AA_GoodsEdit1 *editor) {
                EXPECT_FALSE(editor->BitBtn1->isVisible());
                EXPECT_EQ(editor->Edit1->text(), QStringLiteral("电费"));
                editor->Edit10->clear();
                TypeText(editor->Edit10, QStringLiteral("0.5"));
                QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
                ASSERT_TRUE(workersDone());
            },
            &ModalWatcher<TFrm_AA_GoodsEdit1>::NoWorkerRuns);
        // The change command works on the current row, here 电费. BitBtn1 is hidden in that case, so
        // BitBtn2 is the button that saves.
        selection->cxGrid1->setCurrentSourceRow(1);
        command(QStringLiteral("修改"))->trigger();
        ASSERT_TRUE(watcher.answered());
    }
    EXPECT_DOUBLE_EQ(selection->FDM_Master1.value(1, QStringLiteral("price")).toDouble(), 0.5);
    selection->cxGrid1->setRowTicked(1, true);
    selection->cxGrid1->setRowTicked(2, true);
    QTest::mouseClick(selection->ToolButton1, Qt::LeftButton);
    EXPECT_FALSE(selection->isVisible());
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_EQ(lines.value(0, QStringLiteral("name")).toString(), QStringLiteral("燃气费"));
    EXPECT_DOUBLE_EQ(lines.value(0, QStringLiteral("price")).toDouble(), 2.8);
    EXPECT_DOUBLE_EQ(lines.value(1, QStringLiteral("price")).toDouble(), 0.5);
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
}
