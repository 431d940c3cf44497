/*
 * Drives the category tree window and its editor by clicks and keys, then checks both the tree and
 * the stored rows. A test opens the window through open, picks a node, and presses a button
 * through withEditor, whose callback works inside the modal editor until it is closed. Message
 * boxes are answered by script, so an answer has to be queued before the step that asks. Much
 * depends on the difference between the current node and a selected one, since the commands act
 * only on a selected node.
 */
#include "BaseDataFixture.h"

#include "basedata/Clt_TreeEdit1.h"
#include "basedata/Clt_TreeList.h"
#include "core/lookup/FillTypeTree.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/WaitTimes.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

class CategoryWindowsTest : public BaseDataFixture
{
protected:
    // Table and key field are set, and pick mode is prepared, before the window is shown, because
    // the load that workersDone waits for already uses them. A second call replaces the window of
    // the first.
    TFrm_Clt_TreeList *open(int pickMode = 0)
    {
        window = std::make_unique<TFrm_Clt_TreeList>();
        window->TypeTable = QStringLiteral("aa_companytype");
        window->TypeKeyField = QStringLiteral("companytypeid");
        if (pickMode == 1)
            window->PreparePick();
        window->show();
        EXPECT_TRUE(workersDone());
        // Active as a modal window is, so the tree that took the focus gets it.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), kSettleMs));
        return window.get();
    }
    // Presses button of the tree window; the category editor it opens gets answer.
    void withEditor(QPushButton *button, const std::function<void(TFrm_Clt_TreeEdit1 *)> &answer)
    {
        // The watcher has to exist before the click, since the click returns only once the modal
        // editor has closed. For the same reason answer must leave the editor closed, or the test
        // would wait in it.
        ModalWatcher<TFrm_Clt_TreeEdit1> watcher(answer);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(watcher.answered());
        EXPECT_TRUE(workersDone());
    }
    // Searches all levels and returns the first exact match, or null when there is none. The tree
    // is loaded again after a save, so look the node up anew each time instead of keeping the
    // pointer.
    QTreeWidgetItem *node(const QString &name)
    {
        const QList<QTreeWidgetItem *> found =
            window->TreeView1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QString levelOf(const QString &name)
    {
        return scalar(QStringLiteral("select levelcode from aa_companytype where name=?1"), {name}).toString();
    }
    static void type(TFrm_Clt_TreeEdit1 *editor, const QString &name)
    {
        editor->Edit1->setText(name);
    }

    // Destroyed before the destructor of the base class runs, so the final wait for the workers
    // happens with the window gone and the program folder still there.
    std::unique_ptr<TFrm_Clt_TreeList> window;
};

TEST_F(CategoryWindowsTest, AddsThreeLevelsBesideAndBelowAndTheTreeShowsThem)
{
    TFrm_Clt_TreeList *list = open();
    // The tree is still empty, so there is no node to add below and the category goes to the top
    // level.
    withEditor(list->SpBtAdd2, [](TFrm_Clt_TreeEdit1 *editor) {
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("分类资料"));
        type(editor, QStringLiteral("供应商"));
        QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
        EXPECT_FALSE(editor->isVisible()) << "保存退出 closes after saving";
    });
    ASSERT_NE(node(QStringLiteral("供应商")), nullptr);
    // Makes the node current and selects it as well, which the add buttons need in order to go
    // below or beside it.
    list->TreeView1->setCurrentItem(node(QStringLiteral("供应商")));
    withEditor(list->SpBtAdd2, [](TFrm_Clt_TreeEdit1 *editor) {
        type(editor, QStringLiteral("材料供应商"));
        // BitBtn1 saves and keeps the editor open with an empty name for the next category, so two
        // children are stored in one visit. BitBtn3 then leaves without a question, as nothing
        // typed is unsaved.
        QTest::mouseClick(editor->BitBtn1, Qt::LeftButton);
        EXPECT_TRUE(editor->Edit1->text().isEmpty());
        type(editor, QStringLiteral("设备供应商"));
        QTest::mouseClick(editor->BitBtn1, Qt::LeftButton);
        QTest::mouseClick(editor->BitBtn3, Qt::LeftButton);
    });
    list->TreeView1->setCurrentItem(node(QStringLiteral("材料供应商")));
    withEditor(list->SpBtAdd2, [](TFrm_Clt_TreeEdit1 *editor) {
        type(editor, QStringLiteral("钢材"));
        QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
    });
    list->TreeView1->setCurrentItem(node(QStringLiteral("供应商")));
    // SpBtAdd1 adds beside the selected node: with 供应商 at 01 the new category becomes 02, where
    // SpBtAdd2 would have made it 0103.
    withEditor(list->SpBtAdd1, [](TFrm_Clt_TreeEdit1 *editor) {
        type(editor, QStringLiteral("客户"));
        QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
    });

    EXPECT_EQ(levelOf(QStringLiteral("供应商")), QStringLiteral("01"));
    EXPECT_EQ(levelOf(QStringLiteral("材料供应商")), QStringLiteral("0101"));
    EXPECT_EQ(levelOf(QStringLiteral("设备供应商")), QStringLiteral("0102"));
    EXPECT_EQ(levelOf(QStringLiteral("钢材")), QStringLiteral("010101"));
    EXPECT_EQ(levelOf(QStringLiteral("客户")), QStringLiteral("02"));
    EXPECT_EQ(list->TreeView1->topLevelItemCount(), 2) << "no root node in maintenance mode";
    ASSERT_NE(node(QStringLiteral("钢材")), nullptr);
    EXPECT_EQ(node(QStringLiteral("钢材"))->parent(), node(QStringLiteral("材料供应商")));
    EXPECT_EQ(node(QStringLiteral("设备供应商"))->parent(), node(QStringLiteral("供应商")));
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
}

TEST_F(CategoryWindowsTest, ChangeAndTheQuestionBeforeThrowingTypedTextAway)
{
    exec(QStringLiteral("insert into aa_companytype(companytypeid,name,namecode,parentid,tablecode,levelcode) "
                        "values(1,'甲类','JL',-1,'A','01'),(2,'乙类','YL',-1,'B','02')"));
    TFrm_Clt_TreeList *list = open();
    list->TreeView1->setCurrentItem(node(QStringLiteral("乙类")));
    withEditor(list->SpBtEdit, [this](TFrm_Clt_TreeEdit1 *editor) {
        EXPECT_EQ(editor->Edit1->text(), QStringLiteral("乙类"));
        EXPECT_EQ(editor->Edit2->text(), QStringLiteral("B"));
        // Code A belongs to 甲类, so the save is refused, and the editor has to stay open with the
        // typed text for correction.
        editor->Edit2->setText(QStringLiteral("A"));
        QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
        EXPECT_EQ(script.lastText(), QStringLiteral("保存失败！该资料已存在！"));
        EXPECT_TRUE(editor->isVisible());
        editor->Edit2->setText(QStringLiteral("C"));
        editor->Edit1->setText(QStringLiteral("丙类"));
        // Answers are queued one at a time, each just before the step that asks. Escape and
        // close() lead to the same question, first with Cancel and then with Yes.
        script.answerCancel();
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_EQ(script.lastText(), QStringLiteral("当前数据已更改，是否保存？"));
        EXPECT_TRUE(editor->isVisible()) << "Cancel keeps the dialog open";
        script.answerYes();
        editor->close();
        EXPECT_FALSE(editor->isVisible()) << "Yes saves and closes";
    });
    // Reads 丙类, its initials BL, the code C and the unchanged level code 02 in one string. The
    // refused code A has left no trace.
    EXPECT_EQ(scalar(QStringLiteral("select name||namecode||tablecode||levelcode from aa_companytype "
                                    "where companytypeid=2"))
                  .toString(),
              QStringLiteral("丙类BLC02"));
    ASSERT_NE(node(QStringLiteral("丙类")), nullptr) << "the tree is loaded again after a save";

    list->TreeView1->setCurrentItem(node(QStringLiteral("甲类")));
    withEditor(list->SpBtAdd1, [this](TFrm_Clt_TreeEdit1 *editor) {
        // A name made of blanks counts as empty, so it is refused before anything is stored.
        type(editor, QStringLiteral("  "));
        QTest::mouseClick(editor->BitBtn1, Qt::LeftButton);
        EXPECT_EQ(script.lastText(), QStringLiteral("名称不能为空！"));
        type(editor, QStringLiteral("丁类"));
        script.answerNo();
        editor->close();
        EXPECT_FALSE(editor->isVisible());
    });
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_companytype")).toInt(), 2) << "No closes without saving";
}

TEST_F(CategoryWindowsTest, DeleteRefusesAParentAndRemovesALeafWhosePayeesLoseTheCategory)
{
    exec(QStringLiteral("insert into aa_companytype(companytypeid,name,parentid,tablecode,levelcode) "
                        "values(1,'上级',-1,'01','01'),(2,'下级',1,'0101','0101')"));
    exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,companytypeid) values(1,'DW1','甲',2)"));
    TFrm_Clt_TreeList *list = open();
    list->TreeView1->setCurrentItem(node(QStringLiteral("上级")));
    script.answerYes();
    QTest::mouseClick(list->SpBtDelete, Qt::LeftButton);
    // The whole list is compared, so the question must come first and the refusal second, with no
    // further box.
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("是否确定删除数据？"),
                                           QStringLiteral("该类别包含下级分类，请先删除下级分类！")}));
    // The node is looked up again and picked anew, so this delete does not depend on what the
    // refused one left selected.
    list->TreeView1->setCurrentItem(node(QStringLiteral("下级")));
    script.answerYes();
    QTest::mouseClick(list->SpBtDelete, Qt::LeftButton);
    EXPECT_EQ(node(QStringLiteral("下级")), nullptr);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_companytype")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select companytypeid from aa_company where companyid=1")).toInt(), 0);
}

TEST_F(CategoryWindowsTest, WithNothingSelectedNoCommandActsOnTheNodeTheLoadLeftCurrent)
{
    exec(QStringLiteral("insert into aa_companytype(companytypeid,name,parentid,tablecode,levelcode) "
                        "values(1,'甲类',-1,'01','01'),(2,'乙类',-1,'02','02')"));
    exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,companytypeid) values(1,'DW1','甲',1)"));
    // The key counter knows the two categories stored by hand, as it would had the program stored them.
    exec(QStringLiteral("delete from xt_tablekey where tablename='aa_companytype'"));
    exec(QStringLiteral("insert into xt_tablekey(tablename,maxkey) values('aa_companytype',2)"));
    TFrm_Clt_TreeList *list = open();
    // Current and selected are separate states in a tree widget: taking the focus can make a node
    // current without selecting it. The lambda looks 甲类 up on each call, so it still holds after
    // the tree is reloaded.
    const auto currentButNotSelected = [&] {
        return list->TreeView1->currentItem() == node(QStringLiteral("甲类"))
               && list->TreeView1->selectedItems().isEmpty();
    };
    ASSERT_TRUE(currentButNotSelected()) << "the tree took the focus and made its first node current";
    // Leaves a picture in the temporary folder for a look by eye. The result of save is ignored,
    // so a failed write does not fail the test.
    list->grab().save(QDir::temp().filePath(QStringLiteral("paylumo_category_tree.png")));

    // "删除" and "修改" have nothing to act on: no question, no editor.
    script.answerYes();
    // The queued Yes would let a wrongly asked delete go through, and the checks on texts,
    // categories and the payee below would then fail.
    QTest::mouseClick(list->SpBtDelete, Qt::LeftButton);
    {
        // The callback does nothing; the watcher only serves to report whether an editor appeared.
        // The block ends its life before withEditor sets up another one.
        ModalWatcher<TFrm_Clt_TreeEdit1> noEditor([](TFrm_Clt_TreeEdit1 *) {});
        QTest::mouseClick(list->SpBtEdit, Qt::LeftButton);
        EXPECT_FALSE(noEditor.answered());
    }
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(name) from aa_companytype")).toString(),
              QStringLiteral("甲类,乙类"));
    EXPECT_EQ(scalar(QStringLiteral("select companytypeid from aa_company where companyid=1")).toInt(), 1);

    // "新增下级" and "新增同级" with no node picked add at the top, not below or beside 甲类.
    ASSERT_TRUE(currentButNotSelected());
    withEditor(list->SpBtAdd2, [](TFrm_Clt_TreeEdit1 *editor) {
        type(editor, QStringLiteral("丙类"));
        QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
    });
    // Drops whatever selection the first save left, so the second button also starts with no node
    // picked.
    list->TreeView1->clearSelection();
    withEditor(list->SpBtAdd1, [](TFrm_Clt_TreeEdit1 *editor) {
        type(editor, QStringLiteral("丁类"));
        QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
    });
    // 甲类 and 乙类 hold 01 and 02, so two more at the top get 03 and 04. Placed below 甲类, 丙类 would
    // have received 0101.
    EXPECT_EQ(levelOf(QStringLiteral("丙类")), QStringLiteral("03"));
    EXPECT_EQ(levelOf(QStringLiteral("丁类")), QStringLiteral("04"));
    EXPECT_EQ(list->TreeView1->topLevelItemCount(), 4);
}

TEST_F(CategoryWindowsTest, PickModeHandsOverTheChosenNodeOrTheRoot)
{
    exec(QStringLiteral("insert into aa_companytype(companytypeid,name,parentid,tablecode,levelcode) "
                        "values(4,'材料商',-1,'01','01')"));
    TFrm_Clt_TreeList *list = open(1);
    EXPECT_TRUE(list->SpBtAdd1->isHidden());
    EXPECT_FALSE(list->SpeedButton1->isHidden());
    // In pick mode the categories hang below a root node, so one top-level item is expected
    // however many categories there are.
    ASSERT_EQ(list->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(list->TreeView1->topLevelItem(0)->text(0), QStringLiteral("全部"));
    // The load leaves the root current, but nobody picked it.
    ASSERT_EQ(list->TreeView1->currentItem(), list->TreeView1->topLevelItem(0));
    QTest::mouseClick(list->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(script.lastText(), QStringLiteral("请先选择类别！"));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->PickedFlag, 0);
    // Selects the node as well as making it current, which is what separates this click from the
    // refused one before it.
    list->TreeView1->setCurrentItem(node(QStringLiteral("材料商")));
    QTest::mouseClick(list->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(list->PickedFlag, 1);
    EXPECT_EQ(list->PickedKey(), 4);
    EXPECT_EQ(list->PickedName(), QStringLiteral("材料商"));
    EXPECT_FALSE(list->isVisible());
}

} // namespace
