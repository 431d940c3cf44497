/*
 * Works the staff list, the staff editor, the rights grid and the login window through clicks and
 * keys, then checks both what they show and what reached the database. Tests open the list with
 * openList, or an editor directly with openEditor over a small caller grid, and wait for the
 * workers after each step that loads or saves. Modal windows are answered by a ModalWatcher set up
 * before the click that opens them, message boxes by the fixture's script. What an operator may do
 * comes from the published session, which several tests replace midway.
 */
#include "BaseDataFixture.h"

#include "basedata/AA_StaffEdit1.h"
#include "basedata/BaseDataForms.h"
#include "basedata/Clt_StaffList.h"
#include "basedata/StaffRightsGrid.h"
#include "basedata/StaffSave.h"
#include "core/grid/StringGridCell.h"
#include "core/lookup/AA_TwoQuery.h"
#include "core/shell/Clt_LoginUser.h"
#include "core/shell/Clt_LoginUserPassword.h"
#include "core/shell/Main.h"
#include "core/shell/MainCommands.h"
#include "core/shell/Rights.h"
#include "core/work/Clt_ShowBillInfo.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/PopupEdit.h"
#include "platform/ui/Worker.h"
#include "slips/SlipForms.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TypeText.h"
#include "tests/support/WaitTimes.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QTreeWidget>

#include <memory>

namespace {

// The common start of a refusal; the text after it names the place where the right would be
// granted.
const QString RefusalStart = QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在");

// The shipped administrator (staffid 1) at work, two departments, 王五 of 财务部 with two rights and a
// password, 赵六 of 销售部, and 孙七 who left.
class StaffWindowsTest : public BaseDataFixture
{
protected:
    StaffWindowsTest()
    {
        // The third department has useflag 1, which means stopped, and must not be offered in the
        // list's tree.
        exec(QStringLiteral("insert into aa_department(departmentid,name,namecode,useflag) values"
                            "(1,'财务部','CWB',0),(2,'销售部','XSB',0),(3,'旧部门','JBM',1)"));
        // The password is stored as a digest, so it is bound as ?1 instead of being written out.
        // The other two staff members have none.
        exec(QStringLiteral("insert into aa_staff(staffid,tablecode,name,namecode,department_name,loginpwd,"
                            "useflag,loginflag,sk_flag,gly_flag) values"
                            "(2,'YG0002','王五','WW','财务部',?1,0,1,1,0),(3,'YG0003','赵六','ZL','销售部',null,0,1,0,0),"
                            "(4,'YG0004','孙七','SQ','财务部',null,1,0,0,0)"),
             {MakePasswordDigest(QStringLiteral("pw"))});
        exec(QStringLiteral("insert into xt_authoritydetail(authoritydetailid,staffid,tablecode) values"
                            "(1,2,'0101002'),(2,2,'0101003')"));
        // The seeded ids run up to 4, so the next staff member made in a test gets staffid 5 and
        // the code YG0005.
        exec(QStringLiteral("update xt_tablekey set maxkey=4 where tablename='aa_staff'"));
        exec(QStringLiteral("insert into xt_tablekey(tablename,maxkey) values('xt_authoritydetail',2)"));
        // These two columns stand for the grid of a window that opened the editor: the editor
        // finds there whom to edit and adds the rows it saves.
        callerRows.addField(QStringLiteral("staffid"));
        callerRows.addField(QStringLiteral("name"));
        caller.setTable(&callerRows);
    }

    ~StaffWindowsTest() override
    {
        // Workers must be done before their windows go. The list may already have been deleted by
        // the test; the QPointer is then null and deleting it does nothing. The main window exists
        // in one test only, and its global pointer and login runner are put back with it.
        EXPECT_TRUE(workersDone());
        delete list.data();
        if (main) {
            WaitForAllWorkers();
            main.reset();
            Frm_Main = nullptr;
            TFrm_Main::SetLoginRunner({});
        }
    }

    TFrm_Clt_StaffList *openList()
    {
        // The window has no parent; the fixture deletes it unless the test does so first.
        list = new TFrm_Clt_StaffList();
        list->show();
        EXPECT_TRUE(workersDone());
        return list;
    }

    // A staff editor of its own over caller's rows: new, or editing staffId.
    std::unique_ptr<TFrm_AA_StaffEdit1> openEditor(int staffId = 0)
    {
        auto editor = std::make_unique<TFrm_AA_StaffEdit1>();
        if (staffId > 0) {
            // Leaves exactly one row in the caller's table, so its current row can only be the
            // staff member to edit.
            callerRows.emptyRows();
            callerRows.append();
            callerRows.setFieldValue(QStringLiteral("staffid"), staffId);
            callerRows.post();
        }
        // The mode and the caller's view are set before show, because the editor's loads are under
        // way once it is shown.
        editor->EditFlag = staffId > 0 ? 1 : 0;
        editor->setCallerView(&caller);
        editor->show();
        EXPECT_TRUE(workersDone());
        return editor;
    }

    // Reads the list's table in its own order, so the expected names also check the sorting.
    QStringList shownNames() const
    {
        QStringList names;
        for (int row = 0; row < list->FDM_Master1.rowCount(); ++row)
            names << list->FDM_Master1.value(row, QStringLiteral("name")).toString();
        return names;
    }

    // Presses a cell as the operator would. The cell is scrolled into view first, since visualRect
    // gives a place outside the viewport for a cell that is not visible, and a click there would
    // miss it. Rows and columns count from 0, with the headings in row 0.
    static void pressCell(StaffRightsGrid *grid, int row, int column, Qt::MouseButton button = Qt::LeftButton)
    {
        const QModelIndex cell = grid->model()->index(row, column);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), button, {}, grid->visualRect(cell).center());
    }

    // The page must be in front before pressCell is used; cells on a hidden page have no place on
    // the screen to click.
    static void showRights(TFrm_AA_StaffEdit1 *editor)
    {
        editor->PageControl1->setCurrentWidget(editor->RightsPage);
    }

    static QString codes(int staffId)
    {
        return scalar(QStringLiteral("select group_concat(tablecode,'-') from (select tablecode from xt_authoritydetail "
                                     "where staffid=?1 order by tablecode)"),
                      {staffId})
            .toString();
    }

    // Logs name in through the real login window as the operator does; true when it let him in.
    static bool logIn(const QString &name, const QString &password)
    {
        TFrm_Clt_LoginUser form;
        form.Mode = 1;
        form.show();
        // Waits for the workers of this form alone, so jobs elsewhere don't hold up the login.
        const auto idle = [&form] { return QTest::qWaitFor([&form] { return !HasRunningWorkerWithin(&form); }, kSettleMs); };
        EXPECT_TRUE(idle());
        form.Box_LoginUser->setFocus();
        // The Down key opens the lookup under the name box. Typing there reloads its rows, so the
        // helper waits before Return takes the one found.
        QTest::keyClick(form.Box_LoginUser, Qt::Key_Down);
        TFrm_AA_TwoQuery *frame = form.Frm_AA_TwoQuery1;
        EXPECT_TRUE(QTest::qWaitFor([frame] { return !frame->isLoading(); }, kSettleMs));
        TypeText(frame->Edit1, name);
        EXPECT_TRUE(QTest::qWaitFor([frame] { return !frame->isLoading(); }, kSettleMs));
        QTest::keyClick(frame->Edit1, Qt::Key_Return);
        // Guards against a lookup that picked another name, which would make the password result
        // meaningless.
        EXPECT_EQ(form.Box_LoginUser->text(), name);
        QTest::keyClicks(form.MaskEdit1, password);
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        EXPECT_TRUE(idle());
        return LoginOkFlag;
    }

    db::MemTable callerRows;
    // Declared after callerRows, so it is destroyed first and never shows a table that is gone.
    grid::DataGrid caller;
    QPointer<TFrm_Clt_StaffList> list;
    std::unique_ptr<TFrm_Main> main;
};

} // namespace

TEST_F(StaffWindowsTest, AnOperatorMadeInTheEditorLogsInAndTheRibbonFollowsHisRights)
{
    openList();
    const int before = list->FDM_Master1.rowCount();
    // The watcher must exist before the click on the add button: the editor is modal, so the click
    // returns only after the callback has closed it.
    ModalWatcher<TFrm_AA_StaffEdit1> watcher(
        [](TFrm_AA_StaffEdit1 *editor) {
            EXPECT_EQ(editor->windowTitle(), QStringLiteral("员工资料"));
            // A new staff member starts with these two boxes ticked and the administrator box
            // empty; they come back as 110 in the flags read below.
            EXPECT_TRUE(editor->CB_DL->isChecked());
            EXPECT_TRUE(editor->CB_SKR->isChecked());
            EXPECT_FALSE(editor->CB_GLY->isChecked());
            TypeText(editor->Edit1, QStringLiteral("钱出纳"));
            // Return in the name box fills the name code: 钱出纳 gives QCN.
            QTest::keyClick(editor->Edit1, Qt::Key_Return);
            EXPECT_EQ(editor->Edit2->text(), QStringLiteral("QCN"));
            showRights(editor);
            EXPECT_EQ(editor->StringGrid1->item(10, 1)->text(), QStringLiteral("付款开单"));
            // A cell's code is 01, the row in three digits and the column in two. Row 10 with
            // columns 2 and 3 thus gives 0101002 and 0101003.
            pressCell(editor->StringGrid1, 10, 2);
            pressCell(editor->StringGrid1, 10, 3);
            EXPECT_EQ(editor->StringGrid1->item(10, 3)->text(), QStringLiteral("√"));
            QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
            EXPECT_TRUE(workersDone());
        },
        &ModalWatcher<TFrm_AA_StaffEdit1>::NoWorkerRuns);
    QTest::mouseClick(list->SpBtAdd, Qt::LeftButton);
    ASSERT_TRUE(watcher.answered());
    // The new row is added at the end, so its index equals the row count from before.
    ASSERT_EQ(list->FDM_Master1.rowCount(), before + 1);
    EXPECT_EQ(list->FDM_Master1.value(before, QStringLiteral("name")).toString(), QStringLiteral("钱出纳"));
    EXPECT_EQ(list->FDM_Master1.value(before, QStringLiteral("tablecode")).toString(), QStringLiteral("YG0005"));
    EXPECT_EQ(scalar(QStringLiteral("select loginflag||sk_flag||gly_flag||'|'||ifnull(loginpwd,'null') from aa_staff "
                                    "where name='钱出纳'"))
                  .toString(),
              QStringLiteral("110|null"));
    EXPECT_EQ(codes(5), QStringLiteral("0101002-0101003"));
    delete list.data();

    // Without a password any password lets him in; the session holds the two rights.
    ASSERT_TRUE(logIn(QStringLiteral("钱出纳"), QStringLiteral("x")));
    EXPECT_EQ(CurrentSession().OperatorRights, QStringLiteral("0101002-0101003"));
    EXPECT_FALSE(CurrentSession().isAdministrator());

    RegisterBaseDataForms();
    RegisterSlipForms([] { return SlipKind.load(); });
    // The login has already happened above. This runner only lets the main window start, leaving
    // the session with the new operator's two rights.
    TFrm_Main::SetLoginRunner([](int) { return true; });
    main = std::make_unique<TFrm_Main>();
    Frm_Main = main.get();
    main->show();
    ASSERT_TRUE(workersDone());
    // Empties the record of messages, so the text checked next can only come from the command.
    script.clear();
    const QStringList childrenBefore = main->childCaptions();
    // He has no right to browse the staff list, so the command must end in the refusal without
    // opening a window.
    main->RunCommand(QStringLiteral("员工目录"));
    EXPECT_EQ(script.lastText(), RefusalStart + QStringLiteral("员工目录->员工资料->员工目录中添加【浏览】权限！"));
    EXPECT_EQ(main->childCaptions(), childrenBefore);
    script.clear();
    // This command is covered by the two rights he holds, so it opens one more window and says
    // nothing.
    main->RunCommand(QStringLiteral("有明细付款开单"));
    ASSERT_TRUE(workersDone());
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    EXPECT_EQ(main->childCaptions().size(), childrenBefore.size() + 1);
}

TEST_F(StaffWindowsTest, TheRightsGridMarksRowsAndColumnsAndSavesWhatItShows)
{
    auto editor = openEditor();
    StaffRightsGrid *grid = editor->StringGrid1;
    showRights(editor.get());
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_TRUE(qobject_cast<StringGridCellDelegate *>(grid->itemDelegate()));
    // One heading row and 21 modules; two leading columns and the eight operations in columns 2 to
    // 9.
    EXPECT_EQ(grid->rowCount(), 22);
    EXPECT_EQ(grid->columnCount(), 10);
    EXPECT_EQ(grid->item(0, 9)->text(), QStringLiteral("反作废"));
    EXPECT_EQ(grid->item(21, 1)->text(), QStringLiteral("付款模板"));

    // A right press picks the cell for the menu without marking it.
    pressCell(grid, 5, 4, Qt::RightButton);
    EXPECT_EQ(grid->item(5, 4)->text(), QString());
    // N7 marks the row and N10 the column of the picked cell. Row 5 has 8 cells and column 4 has
    // 21, and the cell they share counts once: 28 changes.
    grid->N7->trigger();
    grid->N10->trigger();
    EXPECT_EQ(grid->CountRightChanges(), 8 + 21 - 1);
    EXPECT_EQ(grid->item(21, 4)->text(), QStringLiteral("√"));
    // N11 clears column 4 again, including its cell in row 5, which leaves 28 - 21 = 7.
    grid->N11->trigger();
    EXPECT_EQ(grid->CountRightChanges(), 7);
    // Granted and cleared again before the save: nothing to write for that cell.
    pressCell(grid, 5, 4);
    pressCell(grid, 5, 4);
    EXPECT_EQ(grid->CountRightChanges(), 7);
    // The picture is for looking at; nothing in the test depends on it.
    editor->grab().save(QDir::temp().filePath(QStringLiteral("paylumo_staff_rights.png")));

    editor->Edit1->setText(QStringLiteral("周八"));
    QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    // Row 5 without column 4, the one cleared above, so 0100504 is absent from the seven codes.
    EXPECT_EQ(codes(5), QStringLiteral("0100502-0100503-0100505-0100506-0100507-0100508-0100509"));

    // Every right, and "保存新增" keeps the marks for the next new staff member of the dialog.
    auto next = openEditor();
    // N4 marks every cell: 21 modules with 8 operations make 168, from row 1 column 2 (0100102) to
    // row 21 column 9 (0102109).
    next->StringGrid1->N4->trigger();
    next->Edit1->setText(QStringLiteral("吴九"));
    // This button saves and leaves the dialog open with an empty name, ready for the next person,
    // while the other one saves and closes.
    QTest::mouseClick(next->BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_TRUE(next->isVisible());
    EXPECT_EQ(next->Edit1->text(), QString());
    next->Edit1->setText(QStringLiteral("郑十"));
    QTest::mouseClick(next->BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    // Both must hold the full set. The second was saved without touching the grid again, so his
    // rights come from the marks that were kept.
    for (int staffId : {6, 7}) {
        EXPECT_EQ(scalar(QStringLiteral("select count(*)||'|'||min(tablecode)||'|'||max(tablecode) from xt_authoritydetail "
                                        "where staffid=?1"),
                         {staffId})
                      .toString(),
                  QStringLiteral("168|0100102|0102109"));
    }
    EXPECT_EQ(callerRows.rowCount(), 3) << "each saved staff member reached the caller's grid";
}

TEST_F(StaffWindowsTest, TheRowAndColumnCommandsFollowACellPickedWithTheKeyboard)
{
    auto editor = openEditor();
    StaffRightsGrid *grid = editor->StringGrid1;
    showRights(editor.get());
    pressCell(grid, 5, 4, Qt::RightButton);
    // The grid needs the focus for the arrow keys to reach it. From row 5 column 4, Down and Right
    // lead to row 6 column 5, and the commands must follow there.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Right);
    grid->N7->trigger();
    grid->N10->trigger();
    // row6 and column5 should be full; row5 shows whether the old position was marked by mistake.
    QStringList row6, column5, row5;
    for (int column = StaffRightsGrid::FirstOperationColumn; column <= StaffRightsGrid::LastOperationColumn; ++column) {
        row6 << grid->item(6, column)->text();
        row5 << grid->item(5, column)->text();
    }
    for (int row = 1; row <= StaffRightsGrid::ModuleRows; ++row)
        column5 << grid->item(row, 5)->text();
    EXPECT_EQ(row6, QStringList(8, QStringLiteral("√")));
    EXPECT_EQ(column5, QStringList(StaffRightsGrid::ModuleRows, QStringLiteral("√")));
    // Eight cells from column 2 to 9: the fourth is column 5, marked only because that whole
    // column was.
    EXPECT_EQ(row5.join(u'|'), QStringLiteral("|||√||||")) << "the cell pressed before the keys only in its column";
    EXPECT_EQ(grid->CountRightChanges(), 8 + 21 - 1);
}

TEST_F(StaffWindowsTest, AnEditShowsTheStoredRightsAndWithdrawsOne)
{
    auto editor = openEditor(2);
    EXPECT_EQ(editor->Edit1->text(), QStringLiteral("王五"));
    EXPECT_EQ(editor->Box_Department->text(), QStringLiteral("财务部"));
    // The stored codes 0101002 and 0101003 come back as marks in row 10, columns 2 and 3.
    EXPECT_EQ(editor->StringGrid1->item(10, 2)->text(), QStringLiteral("√"));
    EXPECT_EQ(editor->StringGrid1->item(10, 3)->text(), QStringLiteral("√"));
    showRights(editor.get());
    // One stored right is withdrawn and a new one, 0101202, is granted, so the save has to delete
    // and insert in the same step.
    pressCell(editor->StringGrid1, 10, 3);
    pressCell(editor->StringGrid1, 12, 2);
    editor->Edit9->setText(QStringLiteral("330106199203150011"));
    // The birthday is taken from the number when the box loses the focus, so it must first have
    // it. Digits 7 to 14 of the number are 19920315, which gives 1992-03-15.
    editor->Edit9->setFocus();
    editor->Edit10->setFocus();
    EXPECT_EQ(editor->Edit_D1->dateText(), QStringLiteral("1992-03-15"));
    // Only the birthday may be filled in; the other date box stays as it was.
    EXPECT_TRUE(editor->Edit_D2->isEmpty());
    editor->PageControl1->setCurrentIndex(0);
    editor->grab().save(QDir::temp().filePath(QStringLiteral("paylumo_staff_edit.png")));
    QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(codes(2), QStringLiteral("0101002-0101202"));
    EXPECT_EQ(scalar(QStringLiteral("select birthday from aa_staff where staffid=2")).toString(), QStringLiteral("1992-03-15"));
    EXPECT_NE(scalar(QStringLiteral("select loginpwd from aa_staff where staffid=2")), QVariant())
        << "an edit never touches the password";
}

TEST_F(StaffWindowsTest, DeletingTakesTheRightsAndNeverTheOperatorOrTheLastAdministrator)
{
    openList();
    // One row that may be deleted and one, the operator's own, that may not, to show that a
    // refusal doesn't stop the rest.
    list->cxGrid1->setRowTicked(list->FDM_Master1.find(QStringLiteral("name"), QStringLiteral("王五")), true);
    list->cxGrid1->setRowTicked(list->FDM_Master1.find(QStringLiteral("name"), QStringLiteral("管理员")), true);
    // The answer is laid down before the click, because the question comes up during it.
    script.answerYes();
    QString failures;
    {
        // Refused rows are listed in a window of their own; the watcher copies its text out before
        // it closes.
        ModalWatcher<TFrm_Clt_ShowBillInfo> watcher(
            [&failures](TFrm_Clt_ShowBillInfo *info) { failures = info->Memo1->toPlainText(); });
        QTest::mouseClick(list->SpBtDelete, Qt::LeftButton);
        ASSERT_TRUE(workersDone());
        ASSERT_TRUE(QTest::qWaitFor([&watcher] { return watcher.answered(); }, kSettleMs));
    }
    EXPECT_TRUE(failures.contains(QStringLiteral("序号1：") + DeleteSelfText)) << failures.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_staff where staffid=2")).toInt(), 0);
    EXPECT_EQ(codes(2), QString()) << "his rights went with him";
    // The list has dropped the deleted row and kept the refused one. The stopped staff member
    // isn't shown to begin with.
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("管理员"), QStringLiteral("赵六")}));

    // 赵六, an administrator who may not log in, is at work: the shipped one is the last that counts.
    exec(QStringLiteral("update aa_staff set gly_flag=1,loginflag=0 where staffid=3"));
    // With another operator at work, the refusal for deleting oneself no longer applies, and the
    // rule on the last administrator is what answers.
    folder.setOperator(QStringLiteral("赵六"), true);
    // Ticks from the first delete would otherwise be part of the second.
    list->cxGrid1->setAllTicked(false);
    list->cxGrid1->setRowTicked(list->FDM_Master1.find(QStringLiteral("name"), QStringLiteral("管理员")), true);
    script.answerYes();
    {
        ModalWatcher<TFrm_Clt_ShowBillInfo> watcher(
            [&failures](TFrm_Clt_ShowBillInfo *info) { failures = info->Memo1->toPlainText(); });
        QTest::mouseClick(list->SpBtDelete, Qt::LeftButton);
        ASSERT_TRUE(workersDone());
        ASSERT_TRUE(QTest::qWaitFor([&watcher] { return watcher.answered(); }, kSettleMs));
    }
    EXPECT_TRUE(failures.contains(DeleteLastAdministratorText)) << failures.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_staff where staffid=1")).toInt(), 1);

    // Nor may he take the administrator flag from the last one.
    auto editor = openEditor(1);
    EXPECT_TRUE(editor->CB_GLY->isChecked());
    // The same rule through the editor: staff 3 has the flag but no login, so taking it from staff
    // 1 would leave no administrator able to log in.
    editor->CB_GLY->setChecked(false);
    QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(script.lastText(), LastAdministratorText);
    EXPECT_TRUE(editor->isVisible()) << "the typed values stay";
    EXPECT_EQ(scalar(QStringLiteral("select gly_flag from aa_staff where staffid=1")).toInt(), 1);
}

TEST_F(StaffWindowsTest, AnAdministratorResetsAPasswordToTheEmptyOne)
{
    openList();
    // The reset works on the current row, not on ticked ones.
    list->cxGrid1->setCurrentSourceRow(list->FDM_Master1.find(QStringLiteral("name"), QStringLiteral("王五")));

    // Every right is not enough: the role decides.
    SessionInfo clerk = CurrentSession();
    clerk.OperatorRole = QStringLiteral("其他权限");
    clerk.OperatorRights = QStringLiteral("0100302-0100303-0100304-0100305-0100306");
    PublishSession(clerk);
    list->N3->trigger();
    EXPECT_EQ(script.lastText(), PasswordResetRefusalText());

    // Puts the administrator back, for whom the same command asks its question instead of
    // refusing.
    LogInAdministrator(folder);
    script.answerNo();
    list->N3->trigger();
    EXPECT_EQ(script.lastText(), QStringLiteral("是否确定重置登陆密码为空？"));
    ASSERT_TRUE(workersDone());
    // No must leave the digest as it was, so the old password is checked against the stored value
    // and not just the message.
    EXPECT_EQ(CheckPassword(scalar(QStringLiteral("select loginpwd from aa_staff where staffid=2")), QStringLiteral("pw")),
              PasswordCheck::Accepted)
        << "No keeps the password";
    script.answerYes();
    list->N3->trigger();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(script.lastText(), QStringLiteral("重置密码成功！"));
    delete list.data();

    // A reset is not the same as never having had a password: the staff member without one could
    // log in with x, while here the old password is refused and the empty one accepted.
    EXPECT_FALSE(logIn(QStringLiteral("王五"), QStringLiteral("pw")));
    EXPECT_TRUE(logIn(QStringLiteral("王五"), QString()));
    EXPECT_EQ(CurrentSession().OperatorName, QStringLiteral("王五"));
}

TEST_F(StaffWindowsTest, OneWhoIsNoAdministratorNeitherMakesAdministratorsNorGrantsWhatHeLacks)
{
    // An operator who may edit staff but is no administrator. The session is published before the
    // editor opens, so that its pages and boxes follow it.
    SessionInfo clerk = CurrentSession();
    clerk.OperatorRole = QStringLiteral("其他权限");
    clerk.OperatorStaffId = 3;
    clerk.OperatorRights = QStringLiteral("0100303-0100304");
    PublishSession(clerk);
    {
        auto editor = openEditor(2);
        EXPECT_FALSE(editor->PageControl1->isTabVisible(editor->PageControl1->indexOf(editor->RightsPage)));
        EXPECT_FALSE(editor->CB_GLY->isEnabled());
        // A harmless change, so the save has something of its own to write while the rights page
        // is hidden.
        editor->Edit4->setText(QStringLiteral("138"));
        QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
        ASSERT_TRUE(workersDone());
        // A page that isn't shown must not be taken for a grid without marks, or the save would
        // withdraw everything.
        EXPECT_EQ(codes(2), QStringLiteral("0101002-0101003")) << "his save keeps the rights";
    }

    // With these two codes added the rights page appears, and the operator can grant, but only
    // from this list.
    clerk.OperatorRights = QStringLiteral("0100303-0100304-0102003-0101202");
    PublishSession(clerk);
    auto editor = openEditor(2);
    EXPECT_TRUE(editor->PageControl1->isTabVisible(editor->PageControl1->indexOf(editor->RightsPage)));
    EXPECT_FALSE(editor->CB_GLY->isEnabled());
    showRights(editor.get());
    // Row 12 column 2 is 0101202, which he holds; column 3 is 0101203, which he doesn't, so that
    // press is refused on the spot and the cell stays empty.
    pressCell(editor->StringGrid1, 12, 2);
    EXPECT_EQ(editor->StringGrid1->item(12, 2)->text(), QStringLiteral("√"));
    pressCell(editor->StringGrid1, 12, 3);
    EXPECT_EQ(script.lastText(), GrantRightText);
    EXPECT_EQ(editor->StringGrid1->item(12, 3)->text(), QString());
    // He doesn't hold 0101003 himself. Taking it away is allowed all the same, but he couldn't
    // give it back, as the check after N4 shows.
    pressCell(editor->StringGrid1, 10, 3);
    EXPECT_EQ(editor->StringGrid1->item(10, 3)->text(), QString()) << "withdrawing is his to do";
    editor->StringGrid1->N4->trigger();
    // The four rights he holds are newly marked and the withdrawn one makes the fifth change.
    EXPECT_EQ(editor->StringGrid1->CountRightChanges(), 5) << "every right he holds, and no other";
    EXPECT_EQ(editor->StringGrid1->item(10, 3)->text(), QString());
    QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    // His four rights plus 0101002, which he doesn't hold but left alone.
    EXPECT_EQ(codes(2), QStringLiteral("0100303-0100304-0101002-0101202-0102003"));
}

TEST_F(StaffWindowsTest, TheListFiltersByDepartmentStateAndSearchAndTellsOfOwnChanges)
{
    openList();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("员工目录"));
    // Only staff in service are listed at first, so staff 4 with useflag 1 is absent.
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("管理员"), QStringLiteral("王五"), QStringLiteral("赵六")}));
    QTreeWidgetItem *root = list->DepartmentTree->topLevelItem(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), QStringLiteral("全部"));
    ASSERT_EQ(root->childCount(), 2) << "stopped departments are not offered";
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("销售部"));

    // The first child is 财务部. Of its two members one has left, so a single name remains until the
    // state filter changes.
    list->DepartmentTree->setCurrentItem(root->child(0));
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("王五")});
    // Shows those who left, and still within the chosen department: the two filters work together.
    // RadioButton1 below shows both states.
    QTest::mouseClick(list->RadioButton3, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("孙七")});
    QTest::mouseClick(list->RadioButton1, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("王五"), QStringLiteral("孙七")}));
    // The root lifts the department filter; the state filter stays on both.
    list->DepartmentTree->setCurrentItem(root);
    ASSERT_TRUE(workersDone());
    list->ComboBox1->setCurrentIndex(2);
    // The name code is stored as ZL, so the small letters show that the search ignores case.
    list->Edit1->setText(QStringLiteral("zl"));
    QTest::mouseClick(list->SpeedButton3, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("赵六")});
    list->grab().save(QDir::temp().filePath(QStringLiteral("paylumo_staff_list.png")));

    // The administrator gives himself a role and a right: his session stays as it is until he logs
    // in again, and the list says so.
    list->ComboBox1->setCurrentIndex(6);
    // The last search must be emptied first, or the administrator's row wouldn't be in the list to
    // pick.
    list->Edit1->clear();
    QTest::mouseClick(list->SpeedButton3, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    list->cxGrid1->setCurrentSourceRow(list->FDM_Master1.find(QStringLiteral("name"), QStringLiteral("管理员")));
    ModalWatcher<TFrm_AA_StaffEdit1> watcher(
        [](TFrm_AA_StaffEdit1 *editor) {
            // Saving and going on to another new person makes no sense for an edit, so that button
            // is hidden.
            EXPECT_FALSE(editor->BitBtn1->isVisible());
            showRights(editor);
            // Row 1 column 2 stands for 0100102, the code expected in the table afterwards.
            pressCell(editor->StringGrid1, 1, 2);
            QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
            EXPECT_TRUE(workersDone());
        },
        &ModalWatcher<TFrm_AA_StaffEdit1>::NoWorkerRuns);
    QTest::mouseClick(list->SpBtEdit, Qt::LeftButton);
    ASSERT_TRUE(watcher.answered());
    EXPECT_EQ(script.lastText(), OwnChangeNextLoginText);
    EXPECT_EQ(codes(1), QStringLiteral("0100102"));
    // The right is stored but the running session doesn't have it, which is what the message tells
    // him.
    EXPECT_EQ(CurrentSession().OperatorRights, QString());
}

TEST_F(StaffWindowsTest, TheStaffLookupsNewOpensTheEditorWithTheTypedName)
{
    // The lookup's add button needs the registered forms to find the staff editor.
    RegisterBaseDataForms();
    QWidget host;
    auto *panel = new QWidget(&host);
    panel->setLayout(new QVBoxLayout);
    auto *frame = new TFrm_AA_TwoQuery(panel);
    panel->layout()->addWidget(frame);
    auto *box = new PopupEdit(&host);
    host.show();
    // Sets up the lookup on aa_staff by hand, limited to rows with kj_flag=1; the condition
    // matters for the person added below.
    SetupTwoQuery(frame, 0, nullptr, nullptr, QString(), panel, box, nullptr, nullptr, nullptr, nullptr,
                  QStringLiteral("aa_staff"), QStringLiteral("staffid"), QStringLiteral("*"), QStringLiteral("staffid"),
                  QStringLiteral("kj_flag=1"));
    ASSERT_TRUE(workersDone());
    // No such staff member exists, so the typed name finds nothing and is handed on to the editor
    // instead.
    TypeText(frame->Edit1, QStringLiteral("冯会计"));
    ASSERT_TRUE(workersDone());

    QString shown;
    const ModalWatcher<TFrm_AA_StaffEdit1> answer(
        [&](TFrm_AA_StaffEdit1 *editor) {
            shown = editor->windowTitle() + u'|' + editor->Edit1->text() + u'|' + editor->Box_Department->text();
            // Ticking this box stores kj_flag as 1, so the new person meets the lookup's own
            // condition.
            editor->CB_KJ->setChecked(true);
            QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
            ASSERT_TRUE(workersDone());
        },
        &ModalWatcher<TFrm_AA_StaffEdit1>::NoWorkerRuns);
    QTest::mouseClick(frame->SpBtAdd, Qt::LeftButton);
    // The name came over from the search box, while the department starts empty.
    EXPECT_EQ(shown, QStringLiteral("员工资料|冯会计|"));
    EXPECT_EQ(scalar(QStringLiteral("select tablecode||'|'||kj_flag from aa_staff where name='冯会计'")).toString(),
              QStringLiteral("YG0005|1"));
}
