/*
 * Tests the record commands of a list dialog against the operator's rights, and the name tree that
 * filters a list. Rights are published in the session; a command without its right shows a refusal
 * and stops, otherwise add and edit call the editor callback, which is only noted here, and delete
 * asks before it removes the ticked rows. The tree offers the names from one table, and picking
 * one reloads the list with that name as a condition. DialogScript collects the messages, and the
 * table is counted to prove what was or was not deleted.
 */
#include "DepartmentDialogs.h"
#include "KitFixture.h"

#include "core/grid/FixedColumn.h"
#include "core/shell/Rights.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogScript.h"

#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The list gets this function for its refusals and the tests call it for the text they expect, so
// both name the same path and operation.
QString Refusal(const QString &operation)
{
    return RightRefusalText(RefusalPathBaseData, QStringLiteral("部门目录"), operation);
}

// The department list with the record commands; the editor it would open is only noted.
class DepartmentCommandList : public DepartmentListDialog
{
public:
    explicit DepartmentCommandList(const QString &gridName)
        : DepartmentListDialog(gridName)
    {
        // The first three codes are the rights to add, edit and delete, in that order.
        UseRecordCommands({QStringLiteral("0100203"), QStringLiteral("0100204"), QStringLiteral("0100205"),
                           QStringLiteral("0100206"), &Refusal,
                           [this](int editFlag) {
                               // Notes the flag and, for an edit, the current row's name: "0:" is
                               // a new record, "1:部门3" an edit of 部门3. With flag 0 no row is read,
                               // since a new record has none.
                               opened << QStringLiteral("%1:%2").arg(editFlag).arg(
                                   editFlag ? FDM_Master1.fieldValue(QStringLiteral("name")).toString() : QString());
                           }});
    }

    QStringList opened;
};

// Staff by department, the departments in a flat name tree.
class StaffByDepartment : public ListDialog
{
public:
    StaffByDepartment()
        : ListDialog(QStringLiteral("员工目录"), QString(), {QStringLiteral("显示全部")})
    {
        UseFixedColumns({FixedColumn(QStringLiteral("name"), QStringLiteral("姓名"), 120)});
        // The tree reads its names from aa_department under the given condition, and a picked name
        // is compared with a.department_name in the list's query. The condition leaves a few names
        // out of the 95: ids 1 and 2 and those from 200 up, as long as useflag is 0.
        UseNameTree({QStringLiteral("aa_department"), QStringLiteral("departmentid"),
                     QStringLiteral("useflag=0 and (departmentid<=2 or departmentid>=200)"),
                     QStringLiteral("a.department_name")});
    }

protected:
    ListQuery Query() const override
    {
        // The alias a has to match the one in a.department_name above, or the tree's condition
        // would name a table the query does not have.
        return {.from = QStringLiteral("aa_staff a"),
                .fields = QStringLiteral("a.staffid,a.name"),
                .order = QStringLiteral("staffid asc"),
                .keyField = QStringLiteral("staffid")};
    }
};

class RecordCommandsTest : public KitFixture
{
protected:
    // Tests start without rights; one that needs some calls setRights before it builds its list.
    RecordCommandsTest() { setRights(QString()); }

    // Changes role and rights and keeps the rest of the session. Several codes are joined with
    // hyphens, as in "0100203-0100204".
    static void setRights(const QString &rights)
    {
        SessionInfo session = CurrentSession();
        session.OperatorRole = QStringLiteral("其他权限");
        session.OperatorRights = rights;
        PublishSession(session);
    }

    int departmentCount() { return scalar(QStringLiteral("select count(*) from aa_department")).toInt(); }

    DialogScript m_script;
};

// Reads the loaded rows in the table's order, not in the order of the grid's view.
QStringList Names(const ListPanel &list)
{
    QStringList names;
    for (int row = 0; row < list.FDM_Master1.rowCount(); ++row)
        names << list.FDM_Master1.value(row, QStringLiteral("name")).toString();
    return names;
}

} // namespace

TEST_F(RecordCommandsTest, ARefusedRightShowsItsRefusalAndDoesNothing)
{
    DepartmentCommandList list(DepartmentGrid);
    list.show();
    ASSERT_TRUE(workersDone());
    // With a row ticked, the delete can stop only at the right and not at the request to tick
    // first.
    list.cxGrid1->setRowTicked(list.cxGrid1->sourceRowOfViewRow(0), true);
    const struct {
        QToolButton *button;
        const char *operation;
    } commands[] = {{list.SpBtAdd, "新增"}, {list.SpBtEdit, "修改"}, {list.SpBtDelete, "删除"}};
    for (const auto &command : commands) {
        m_script.clear();
        // A yes is ready, so a delete that got past the right would go through and show up in the
        // texts and in the count.
        m_script.answerYes();
        QTest::mouseClick(command.button, Qt::LeftButton);
        ASSERT_TRUE(workersDone());
        EXPECT_EQ(m_script.texts(), QStringList{Refusal(QString::fromUtf8(command.operation))}) << command.operation;
    }
    m_script.clear();
    list.ExportRows();
    EXPECT_EQ(m_script.texts(), QStringList{Refusal(QStringLiteral("导出"))});
    QTableView *view = list.cxGrid1->view();
    // Sent to the viewport, where a table view takes its mouse events, at the middle of a cell in
    // the second row.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 1)).center());
    EXPECT_EQ(m_script.lastText(), Refusal(QStringLiteral("修改"))) << "a double click is 修改";
    EXPECT_TRUE(list.opened.isEmpty());
    EXPECT_EQ(departmentCount(), 95);
}

TEST_F(RecordCommandsTest, WithTheRightsTheCommandsOpenTheEditorDeleteAndClose)
{
    setRights(QStringLiteral("0100203-0100204-0100205"));
    DepartmentCommandList list(DepartmentGrid);
    list.show();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(list.SpBtClose->text(), QStringLiteral("退出"));

    QTest::mouseClick(list.SpBtAdd, Qt::LeftButton);
    // Edit works on the current row: view row 2 is 部门3. The double click further down makes view
    // row 4 current first, so it opens 部门5.
    list.cxGrid1->setCurrentSourceRow(list.cxGrid1->sourceRowOfViewRow(2));
    QTest::mouseClick(list.SpBtEdit, Qt::LeftButton);
    QTableView *view = list.cxGrid1->view();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(4, 1)).center());
    EXPECT_EQ(list.opened, (QStringList{QStringLiteral("0:"), QStringLiteral("1:部门3"), QStringLiteral("1:部门5")}));
    EXPECT_TRUE(m_script.texts().isEmpty());

    // Delete goes by the ticks: row 0 is removed although another row is current.
    list.cxGrid1->setRowTicked(list.cxGrid1->sourceRowOfViewRow(0), true);
    m_script.answerYes();
    QTest::mouseClick(list.SpBtDelete, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(m_script.texts(), QStringList{QStringLiteral("是否确定删除？")});
    EXPECT_EQ(departmentCount(), 94);

    QTest::mouseClick(list.SpBtClose, Qt::LeftButton);
    EXPECT_FALSE(list.isVisible());
}

TEST_F(RecordCommandsTest, EditWithoutRowsDoesNothing)
{
    setRights(QStringLiteral("0100204"));
    // Emptied before the list loads. The right to edit is granted, so the missing row alone keeps
    // the editor shut, and no message appears.
    exec(QStringLiteral("delete from aa_department"));
    DepartmentCommandList list(DepartmentGrid);
    list.show();
    ASSERT_TRUE(workersDone());
    ASSERT_TRUE(list.FDM_Master1.isEmpty());
    QTest::mouseClick(list.SpBtEdit, Qt::LeftButton);
    EXPECT_TRUE(list.opened.isEmpty());
    EXPECT_TRUE(m_script.texts().isEmpty());
}

TEST_F(RecordCommandsTest, ANameTreeListsTheRowsOfThePickedNameAndAllUnderItsRoot)
{
    // 200 has a quote in its name, doubled here for SQL; 201 meets the id range but its useflag of
    // 1 keeps it out of the tree.
    exec(QStringLiteral("insert into aa_department(departmentid,name,useflag) values(200,'O''Brien部',0),"
                        "(201,'停用部',1)"));
    // 部门1 has two people, and one person has no department, so picking a name cannot bring that
    // one up; only the root does.
    const struct {
        int id;
        const char *name;
        const char *department;
    } staff[] = {{11, "张三", "部门1"}, {12, "李四", "部门2"}, {13, "王五", "O'Brien部"}, {14, "赵六", "部门1"},
                 {15, "孙七", ""}};
    // Removes the staff already there, so the counts below are those of this table.
    exec(QStringLiteral("delete from aa_staff"));
    for (const auto &member : staff)
        exec(QStringLiteral("insert into aa_staff(staffid,name,department_name,useflag) values(?1,?2,?3,0)"),
             {member.id, QString::fromUtf8(member.name), QString::fromUtf8(member.department)});

    StaffByDepartment list;
    list.show();
    ASSERT_TRUE(workersDone());
    ASSERT_NE(list.TreeView1, nullptr);
    QTreeWidgetItem *root = list.TreeView1->topLevelItem(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), QStringLiteral("全部"));
    ASSERT_EQ(root->childCount(), 3) << "only the names the condition offers";
    // The children stand in name order, not id order: id 200 comes before 部门1.
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("O'Brien部"));
    EXPECT_EQ(Names(list).size(), 5);

    // Making a node current is what starts the reload. The ASSERT leaves just this lambda.
    const auto pick = [&](QTreeWidgetItem *node) {
        list.TreeView1->setCurrentItem(node);
        ASSERT_TRUE(workersDone());
    };
    pick(root->child(1));
    EXPECT_EQ(Names(list), (QStringList{QStringLiteral("张三"), QStringLiteral("赵六")}));
    EXPECT_EQ(list.CurrentCategory().name, QStringLiteral("部门1"));
    pick(root->child(0));
    EXPECT_EQ(Names(list), QStringList{QStringLiteral("王五")}) << "the name is bound, quote and all";
    pick(root);
    EXPECT_EQ(Names(list).size(), 5);
    // The id -1 stands for the root, where no name filters the list.
    EXPECT_EQ(list.CurrentCategory().id, -1);

    // The tree's "刷新" brings a new name in and leaves the list as it is.
    exec(QStringLiteral("insert into aa_department(departmentid,name,useflag) values(202,'新部门',0)"));
    list.TreePop1->actions().value(0)->trigger();
    ASSERT_TRUE(workersDone());
    // The root is fetched again instead of using the earlier pointer, because a refresh may
    // replace the tree's items.
    ASSERT_EQ(list.TreeView1->topLevelItem(0)->childCount(), 4);
    // The new name sorts between O'Brien部 and 部门1, so it takes the second place.
    EXPECT_EQ(list.TreeView1->topLevelItem(0)->child(1)->text(0), QStringLiteral("新部门"));
    EXPECT_EQ(list.TreeView1->currentItem(), list.TreeView1->topLevelItem(0));
    EXPECT_EQ(Names(list).size(), 5);
}
