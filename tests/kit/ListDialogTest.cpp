/*
 * Runs the modal list through its features: paging, searching, deleting, fixed columns, a category
 * tree, a tree of fixed entries and row actions. Small lists defined here each switch on what
 * their test needs, and DepartmentListDialog covers the list with a stored layout. Queries run on
 * workers, so after a show, a search or a pick the tests wait before they read the grid. Names
 * gives the rows as displayed, which is what most checks compare.
 */
#include "DepartmentDialogs.h"
#include "KitFixture.h"

#include "core/grid/FixedColumn.h"
#include "core/kit/Pager.h"
#include "core/kit/RowAction.h"
#include "core/work/Clt_ShowBillInfo.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogScript.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/WaitTimes.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A log: fixed columns, no layout of the operator.
class DepartmentLog : public ListDialog
{
public:
    // The grid name is left empty, as the columns are fixed in code and there is no layout to look
    // up.
    DepartmentLog()
        : ListDialog(QStringLiteral("部门日志"), QString(), {QStringLiteral("显示全部")})
    {
        UseFixedColumns({FixedColumn(QStringLiteral("name"), QStringLiteral("部门"), 120),
                         FixedColumn(QStringLiteral("remark"), QStringLiteral("备注"), 200)});
    }

protected:
    ListQuery Query() const override
    {
        return {.from = QStringLiteral("aa_department a"),
                .fields = QStringLiteral("a.*"),
                .order = QStringLiteral("departmentid asc"),
                .keyField = QStringLiteral("departmentid")};
    }
};

// The payee catalog's list with its category tree.
class PayeeList : public ListDialog
{
public:
    PayeeList()
        : ListDialog(QStringLiteral("收款单位目录"), QString(), {QStringLiteral("显示全部")})
    {
        UseFixedColumns({FixedColumn(QStringLiteral("name"), QStringLiteral("收款单位"), 160)});
        // The category table, its key, and the column of the list's own query that refers to it.
        // The last one carries the alias a from Query and must change with it.
        UseCategoryTree({QStringLiteral("aa_companytype"), QStringLiteral("companytypeid"), QStringLiteral("a.companytypeid")});
    }

protected:
    ListQuery Query() const override
    {
        return {.from = QStringLiteral("aa_company a"),
                .fields = QStringLiteral("a.*"),
                .order = QStringLiteral("companyid asc"),
                .keyField = QStringLiteral("companyid")};
    }
};

// Departments up to a limit of its own, bound as ?3 beside the search's ?1; its tree of two fixed
// entries picks the names that end in a digit 1 or 2.
class LimitedDepartments : public ListDialog
{
public:
    explicit LimitedDepartments(int limit)
        : ListDialog(QStringLiteral("部门"), QString(), {QStringLiteral("按名称查询")})
        , m_limit(limit)
    {
        UseFixedColumns({FixedColumn(QStringLiteral("name"), QStringLiteral("部门"), 120)});
        UseAllRows();
        // The callback notes each reported entry, which lets the test see how often and in what
        // order picks arrive.
        UseEntryTree({QStringLiteral("尾数1"), QStringLiteral("尾数2")}, [this](int entry) { picked << entry; });
    }

    QList<int> picked;

protected:
    ListQuery Query() const override
    {
        return {.from = QStringLiteral("aa_department a"),
                .fields = QStringLiteral("a.*"),
                .order = QStringLiteral("departmentid asc"),
                .keyField = QStringLiteral("departmentid")};
    }
    // There is a single search caption, so the choice is not looked at.
    std::optional<QString> SearchCondition(int) const override { return ContainsSearchText(QStringLiteral("a.name")); }
    // Extends the base condition and does not replace it, so the search keeps working together
    // with the tree. Entries count from 0 and digits from 1: entry 0 gives departmentid%10=1,
    // which with a limit of 40 leaves 1, 11, 21 and 31.
    QString ListCondition() const override
    {
        return ListDialog::ListCondition() + QStringLiteral(" and a.departmentid<=?3 and a.departmentid%10=")
               + QString::number(CurrentEntry() + 1);
    }
    // The first value here is bound as ?3, so the number in ListCondition and the position in this
    // list belong together.
    QVariantList ListValues() const override { return {m_limit}; }

private:
    int m_limit;
};

// Walks the grid in display order and translates each view row to its source row, because the
// table is addressed by source row.
QStringList Names(const ListPanel &list)
{
    QStringList names;
    for (int row = 0; row < list.cxGrid1->viewRowCount(); ++row)
        names << list.FDM_Master1.value(list.cxGrid1->sourceRowOfViewRow(row), QStringLiteral("name")).toString();
    return names;
}

class ListDialogTest : public KitFixture
{
protected:
    DialogScript m_script;
};

} // namespace

TEST_F(ListDialogTest, TheDepartmentListDialogPagesSearchesDeletesAndReturnsFromExecWhenClosed)
{
    DepartmentListDialog dialog(DepartmentGrid);
    bool checked = false;
    // exec blocks until the dialog closes, so the checks are queued beforehand and run inside its
    // event loop. A fatal assertion leaves just this lambda; the checked flag tells the test
    // whether the lambda got to its end.
    QTimer::singleShot(0, &dialog, [&] {
        ASSERT_TRUE(workersDone());
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.pager->StatusPanels[0]->text(), QStringLiteral("总记录：95"));
        // One page of 30 rows, while the total above counts all 95.
        EXPECT_EQ(dialog.cxGrid1->viewRowCount(), 30);
        EXPECT_EQ(dialog.cxGrid1->columnCount(), 2) << "the operator's layout of the grid";

        dialog.Edit1->setText(QStringLiteral("部门9"));
        QTest::keyClick(dialog.Edit1, Qt::Key_Return);
        ASSERT_TRUE(workersDone());
        // The search matches anywhere in the name, so 部门9 also brings 90 to 95, seven rows in key
        // order.
        EXPECT_EQ(Names(dialog), (QStringList{QStringLiteral("部门9"), QStringLiteral("部门90"), QStringLiteral("部门91"),
                                              QStringLiteral("部门92"), QStringLiteral("部门93"), QStringLiteral("部门94"),
                                              QStringLiteral("部门95")}));

        dialog.cxGrid1->setRowTicked(dialog.cxGrid1->sourceRowOfViewRow(0), true);
        // The answer is prepared before the call, since the question is asked while the deletion
        // is under way.
        m_script.answerYes();
        dialog.DeleteSelectedRows();
        ASSERT_TRUE(workersDone());
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_department where name='部门9'")).toInt(), 0);
        // Seven matches less the deleted one: the search still applies after the reload.
        EXPECT_EQ(dialog.cxGrid1->viewRowCount(), 6);
        checked = true;
        // Ends exec, so the test continues below.
        dialog.close();
    });
    dialog.exec();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ListDialogTest, ALogShowsItsFixedColumnsWithoutTheLayoutCommand)
{
    DepartmentLog log;
    log.show();
    ASSERT_TRUE(workersDone());
    ASSERT_EQ(log.cxGrid1->columnCount(), 2);
    EXPECT_EQ(log.cxGrid1->column(0).caption, QStringLiteral("部门"));
    EXPECT_EQ(log.cxGrid1->column(1).field, QStringLiteral("remark"));
    QStringList commands;
    // Hidden actions and separators are skipped, which leaves what the operator can see in the
    // menu.
    for (QAction *action : log.AutoResfreshPop1->actions())
        if (action->isVisible() && !action->isSeparator())
            commands << action->text();
    EXPECT_EQ(commands, (QStringList{QStringLiteral("刷新"), QStringLiteral("导出数据")}));
    EXPECT_EQ(log.pager->StatusPanels[0]->text(), QStringLiteral("总记录：95"));
}

TEST_F(ListDialogTest, ACategoryNodeListsItsRowsAndThoseOfItsSubCategories)
{
    exec(QStringLiteral("delete from aa_companytype"));
    exec(QStringLiteral("delete from aa_company"));
    // A level code begins with the code of its parent: 01 is the start of 0101 and 010101, but not
    // of 02. The code "0" of 其他 is itself the start of all the others, so its payee would turn up
    // under 供应商 if the comparison ran the wrong way round. A parent of -1 is stored as null.
    const struct {
        int id;
        int parent;
        const char *name;
        const char *level;
    } types[] = {{1, -1, "供应商", "01"}, {2, 1, "本地供应商", "0101"}, {3, 2, "城区", "010101"}, {4, -1, "客户", "02"},
                 {5, -1, "其他", "0"}};
    for (const auto &type : types)
        exec(QStringLiteral("insert into aa_companytype(companytypeid,name,parentid,levelcode) values(?1,?2,?3,?4)"),
             {type.id, QString::fromUtf8(type.name), type.parent < 0 ? QVariant() : QVariant(type.parent),
              QString::fromUtf8(type.level)});
    const QStringList payees = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁"),
                                QStringLiteral("戊")};
    // Payee and category share their number: 甲 belongs to category 1, 乙 to 2, up to 戊 in 5.
    for (int i = 0; i < payees.size(); ++i)
        exec(QStringLiteral("insert into aa_company(companyid,name,companytypeid,useflag) values(?1,?2,?3,0)"),
             {i + 1, payees.at(i), i + 1});

    PayeeList list;
    list.show();
    ASSERT_TRUE(workersDone());
    ASSERT_NE(list.TreeView1, nullptr);
    EXPECT_EQ(Names(list).size(), 5) << "全部";
    // The node 全部 is no category and reports -1.
    EXPECT_EQ(list.CurrentCategory().id, -1);

    // Searches the tree at all depths, and requires exactly one match before taking the first.
    // Making the item current is what reloads the list, hence the wait.
    const auto pick = [&](const QString &name) {
        const QList<QTreeWidgetItem *> found = list.TreeView1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        list.TreeView1->setCurrentItem(found.first());
        ASSERT_TRUE(workersDone());
    };
    pick(QStringLiteral("供应商"));
    EXPECT_EQ(Names(list), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    pick(QStringLiteral("本地供应商"));
    EXPECT_EQ(Names(list), (QStringList{QStringLiteral("乙"), QStringLiteral("丙")}));
    EXPECT_EQ(list.CurrentCategory().id, 2);
    pick(QStringLiteral("客户"));
    EXPECT_EQ(Names(list), QStringList{QStringLiteral("丁")});
    pick(QStringLiteral("全部"));
    EXPECT_EQ(Names(list).size(), 5);
}

TEST_F(ListDialogTest, ARowActionRunsFromTheLastTickedRowAndListsTheRefusedRowsInThatOrder)
{
    DepartmentListDialog dialog(DepartmentGrid);
    dialog.show();
    ASSERT_TRUE(workersDone());
    grid::DataGrid *grid = dialog.cxGrid1;
    // The action takes source rows, so the first five displayed rows are translated.
    QList<int> rows;
    for (int viewRow = 0; viewRow < 5; ++viewRow)
        rows << grid->sourceRowOfViewRow(viewRow);
    QStringList order;
    QStringList shownFailures;
    // Has to exist before the action starts, because the failure list opens as a modal window
    // later on. It copies the lines while that window is there.
    const ModalWatcher<TFrm_Clt_ShowBillInfo> failureList(
        [&](TFrm_Clt_ShowBillInfo *list) { shownFailures = list->Memo1->toPlainText().split(u'\n'); });
    QVariantList done;
    RunRowAction(
        &dialog, {WaitSavingText, QStringLiteral("T_99001"), {}, grid}, grid, dialog.FDM_Master1, rows,
        {QStringLiteral("departmentid"),
         [&order](const RowValues &row) {
             const QString name = row.value(QStringLiteral("name")).toString();
             order << name;
             return name == QStringLiteral("部门2") || name == QStringLiteral("部门5") ? QStringLiteral("已停用！") : QString();
         }},
        [&done](const RowActionResult &result) { done = result.doneKeys; });
    ASSERT_TRUE(workersDone());
    // The failure list may open after the workers have finished, so it gets a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownFailures.isEmpty(); }, kSettleMs));
    EXPECT_EQ(order, (QStringList{QStringLiteral("部门5"), QStringLiteral("部门4"), QStringLiteral("部门3"),
                                  QStringLiteral("部门2"), QStringLiteral("部门1")}));
    // The numbers are places in the list counted from 1, and 5 comes before 2 because the rows are
    // handled from the last to the first.
    EXPECT_EQ(shownFailures, (QStringList{QStringLiteral("序号5：已停用！"), QStringLiteral("序号2：已停用！")}));
    // The keys 5 to 1 in the order handled, without the refused 5 and 2.
    EXPECT_EQ(done, (QVariantList{4, 3, 1}));
}

TEST_F(ListDialogTest, AnEntryTreePicksTheListsOwnChoiceAndOwnValuesFollowTheSearchPattern)
{
    LimitedDepartments list(40);
    list.show();
    ASSERT_TRUE(workersDone());
    ASSERT_NE(list.TreeView1, nullptr);
    EXPECT_EQ(list.TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(list.CurrentEntry(), 0) << "the first entry is picked at show";
    EXPECT_EQ(list.CurrentCategory().id, -1) << "an entry is no category";
    // One report at show, so the first pick is made once and not repeated.
    EXPECT_EQ(list.picked, QList<int>{0});
    EXPECT_EQ(Names(list), (QStringList{QStringLiteral("部门1"), QStringLiteral("部门11"), QStringLiteral("部门21"),
                                        QStringLiteral("部门31")}));

    list.TreeView1->setCurrentItem(list.TreeView1->topLevelItem(1));
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(list.picked, (QList<int>{0, 1}));
    EXPECT_EQ(Names(list), (QStringList{QStringLiteral("部门2"), QStringLiteral("部门12"), QStringLiteral("部门22"),
                                        QStringLiteral("部门32")}));

    // The typed text is bound as ?1, the list's limit still as ?3; a quote stays text.
    list.Edit1->setText(QStringLiteral("部门3"));
    QTest::keyClick(list.Edit1, Qt::Key_Return);
    ASSERT_TRUE(workersDone());
    // Three conditions meet here: the name contains 部门3, the key ends in 2, and it is at most 40.
    // Of 3 and 30 to 39 just 32 is left.
    EXPECT_EQ(Names(list), QStringList{QStringLiteral("部门32")});
    list.Edit1->setText(QStringLiteral("部门'"));
    QTest::keyClick(list.Edit1, Qt::Key_Return);
    ASSERT_TRUE(workersDone());
    EXPECT_TRUE(Names(list).isEmpty());

    // Hiding and showing again starts over. Four names also mean that the search for 部门' no longer
    // applies, as it would leave the list empty.
    list.hide();
    list.show();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(list.CurrentEntry(), 0) << "each show starts at the first entry";
    EXPECT_EQ(Names(list).size(), 4);
}
