/*
 * Tests the department list and its editor: adding, renaming and deleting, and how these bear on
 * the staff, slips and bill numbers that refer to a department by name. The fixture seeds three
 * departments and two staff members before the list is shown. edit() presses a list button and,
 * from inside the modal editor, fills it and saves; the tests then compare the database, the
 * message boxes and the list's rows.
 */
#include "DictionaryFixture.h"

#include "basedata/Clt_DepartmentEdit1.h"
#include "basedata/Clt_DepartmentList.h"
#include "core/data/BillCode.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/WaitTimes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

class DepartmentTest : public DictionaryFixture
{
protected:
    DepartmentTest()
    {
        // Ids end at 3 and the key counter is set to 3, so the department added in the first test
        // gets id 4.
        seed(QStringLiteral("aa_department"), QStringLiteral("departmentid,name,namecode,billmark,useflag"),
             {QStringLiteral("1,'销售部','XSB','XS',0"), QStringLiteral("2,'仓库','CK','',0"),
              QStringLiteral("3,'行政部','XZB','',0")},
             3);
        exec(QStringLiteral("delete from aa_staff where staffid>=100"));
        exec(QStringLiteral("insert into aa_staff(staffid,tablecode,name,department_name,useflag) values"
                            "(100,'YG0100','李四','销售部',0),(101,'YG0101','王五','仓库',0)"));
        // The list member exists before this body runs, so it is shown last to load the seeded
        // rows.
        list.show();
        EXPECT_TRUE(workersDone());
    }

    // Opens the editor through command (with the list's current row for "修改") and fills it.
    void edit(QToolButton *command, const std::function<void(TFrm_Clt_DepartmentEdit1 *)> &fill)
    {
        // The answer must be set up before the click, because the click does not return until the
        // editor has closed. fill runs first, then BitBtn2 saves, and the handler waits for that
        // save.
        const ModalWatcher<TFrm_Clt_DepartmentEdit1> answer(
            [&](TFrm_Clt_DepartmentEdit1 *editor) {
                fill(editor);
                QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
                ASSERT_TRUE(workersDone());
            },
            &ModalWatcher<TFrm_Clt_DepartmentEdit1>::NoWorkerRuns);
        QTest::mouseClick(command, Qt::LeftButton);
    }
    int rowOf(const QString &name) const { return list.FDM_Master1.find(QStringLiteral("name"), name); }

    TFrm_Clt_DepartmentList list;
};

} // namespace

TEST_F(DepartmentTest, ANewDepartmentsCodePrefixLeadsTheBillNumbersOfItsOperators)
{
    edit(list.SpBtAdd, [](TFrm_Clt_DepartmentEdit1 *editor) {
        editor->Edit1->setText(QStringLiteral("财务部"));
        editor->Edit2->setText(QStringLiteral("张会计"));
        editor->Edit4->setText(QStringLiteral("CW"));
    });
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select controller||'/'||billmark from aa_department where departmentid=4 and "
                                    "name='财务部'")).toString(),
              QStringLiteral("张会计/CW"));
    ASSERT_GE(rowOf(QStringLiteral("财务部")), 0) << "the saved row reaches the list";

    // The prefix is tested with departmentlimit on for configuration 4 and the operator moved to
    // 财务部: its CW is then expected ahead of FK. The rest of the number is left open by startsWith.
    exec(QStringLiteral("update xt_billconfig set departmentlimit=1 where billconfigid=4"));
    SessionInfo session = CurrentSession();
    session.OperatorDepartment = QStringLiteral("财务部");
    PublishSession(session);
    EXPECT_TRUE(BuildBillCodeOnNewConnection(4).startsWith(QStringLiteral("CWFK"))) << BuildBillCodeOnNewConnection(4).toStdString();
}

TEST_F(DepartmentTest, ARenamedDepartmentTakesItsStaffAlongWhileSlipsKeepTheOldName)
{
    // This slip exists before the rename and must keep 销售部, while staff 100 moves to the new name
    // and staff 101 in 仓库 is untouched.
    exec(QStringLiteral("insert into ss_sale(saleid,billcode,billtype,department_name) values(1,'FK-1',0,'销售部')"));
    list.FDM_Master1.setCurrentRow(rowOf(QStringLiteral("销售部")));
    edit(list.SpBtEdit, [](TFrm_Clt_DepartmentEdit1 *editor) {
        EXPECT_EQ(editor->Edit4->text(), QStringLiteral("XS"));
        // The blanks around the name must not reach the department or its staff rows.
        editor->Edit1->setText(QStringLiteral(" 市场部 "));
    });
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select name from aa_department where departmentid=1")).toString(), QStringLiteral("市场部"));
    EXPECT_EQ(scalar(QStringLiteral("select department_name from aa_staff where staffid=100")).toString(),
              QStringLiteral("市场部"));
    EXPECT_EQ(scalar(QStringLiteral("select department_name from aa_staff where staffid=101")).toString(),
              QStringLiteral("仓库"));
    EXPECT_EQ(scalar(QStringLiteral("select department_name from ss_sale where saleid=1")).toString(), QStringLiteral("销售部"));
    EXPECT_GE(rowOf(QStringLiteral("市场部")), 0);

    // A rename onto another department's name is refused and moves no staff.
    list.FDM_Master1.setCurrentRow(rowOf(QStringLiteral("市场部")));
    edit(list.SpBtEdit, [](TFrm_Clt_DepartmentEdit1 *editor) { editor->Edit1->setText(QStringLiteral("仓库")); });
    EXPECT_EQ(script.lastText(), QStringLiteral("保存失败！该资料已存在！"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_staff where department_name='市场部'")).toInt(), 1);
}

TEST_F(DepartmentTest, ADepartmentWithStaffIsKeptWhileTheOthersTickedAreDeleted)
{
    list.cxGrid1->setAllTicked(true);
    FailureList failures;
    script.answerYes();
    QTest::mouseClick(list.SpBtDelete, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    // 销售部 and 仓库 each have a staff member and fail; 行政部 has none and goes. The failure lines run
    // from the bottom row upwards, 3 before 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures.lines.size() == 2; }, kSettleMs));
    // In name order: 仓库, 行政部, 销售部.
    EXPECT_EQ(failures.lines, (QStringList{QStringLiteral("序号3：删除失败！该资料已被使用！"),
                                           QStringLiteral("序号1：删除失败！该资料已被使用！")}));
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(name) from aa_department")).toString(), QStringLiteral("销售部,仓库"));
    EXPECT_EQ(list.FDM_Master1.rowCount(), 2);
}
