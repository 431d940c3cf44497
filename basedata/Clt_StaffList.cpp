/*
 * Shows the staff as a list with a department tree, a state filter and search modes, all built on
 * ListWindow. The constructor hands the base class its tree, filter, right codes and editor
 * callback, while Query and SearchCondition supply the table, the order, the delete and the search
 * text. The password reset takes its own path: N3Click checks the role, the loaded rows and the
 * operator's answer, and only then does StartPasswordReset run the job.
 */
#include "basedata/Clt_StaffList.h"

#include "basedata/AA_StaffEdit1.h"
#include "basedata/StaffSave.h"
#include "core/kit/RunJob.h"
#include "core/shell/Clt_UserChangePWD.h"
#include "core/shell/Rights.h"
#include "core/session/Globals.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QMenu>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The position of a text here is the number SearchCondition switches on, so the two must be
// reordered together.
const QStringList SearchChoices = {QStringLiteral("模糊查询"),     QStringLiteral("按员工编号查询"),
                                   QStringLiteral("按员工姓名查询"), QStringLiteral("按联系电话查询"),
                                   QStringLiteral("按地址查询"),     QStringLiteral("按备注查询"),
                                   QStringLiteral("显示全部")};

} // namespace

TFrm_Clt_StaffList::TFrm_Clt_StaffList(QWidget *parent)
    : ListWindow(QStringLiteral("员工目录"), QStringLiteral("员工目录主项"), SearchChoices, parent)
{
    UseNameTree({QStringLiteral("aa_department"), QStringLiteral("departmentid"), QStringLiteral("useflag=0"),
                 QStringLiteral("a.department_name")});
    // UseNameTree has to come first: from here on TreeView1 is handled under the name
    // DepartmentTree and moved into the tab.
    DepartmentTree = TreeView1;
    PageControl1 = new QTabWidget(this);
    PageControl1->setMaximumWidth(220);
    auto *page = new QWidget(PageControl1);
    PageControl1->addTab(page, QStringLiteral("部门"));
    // The tree leaves Body's layout before the tab's layout takes it over; the tab widget then
    // gets the first place in Body.
    Body->removeWidget(DepartmentTree);
    auto *left = new QVBoxLayout(page);
    left->addWidget(DepartmentTree, 1);
    left->addLayout(UseStateFilter({QStringLiteral("全部"), QStringLiteral("在职"), QStringLiteral("离职")},
                                   QStringLiteral("a.useflag")));
    Body->insertWidget(0, PageControl1);

    UseRecordCommands({QStringLiteral("0100303"), QStringLiteral("0100304"), QStringLiteral("0100305"),
                       QStringLiteral("0100306"), ModuleRefusal(RefusalPathBaseData, QStringLiteral("员工目录")),
                       [this](int editFlag) { OpenEditor(editFlag); }});

    // "重置密码" follows "刷新" in the grid's menu.
    QAction *after = AutoResfreshPop1->actions().value(1);
    // The new entry goes before the menu's second action, with a separator ahead of it. Were there
    // fewer than two actions, value(1) would give null and Qt would append both at the end.
    N3 = new QAction(QStringLiteral("重置密码"), this);
    AutoResfreshPop1->insertSeparator(after);
    AutoResfreshPop1->insertAction(after, N3);
    connect(N3, &QAction::triggered, this, &TFrm_Clt_StaffList::N3Click);
}

ListQuery TFrm_Clt_StaffList::Query() const
{
    // Captured by value, so each delete gets the grantor as it stood when this query was built.
    const StaffGrantor grantor = CurrentGrantor();
    return {.from = QStringLiteral("aa_staff a"),
            .fields = StaffFields,
            .order = QStringLiteral("staffid asc"),
            .keyField = QStringLiteral("staffid"),
            .deleteTable = QStringLiteral("aa_staff"),
            .deleteKey = QStringLiteral("staffid"),
            .deleteRow = [grantor](qint64 key) { return DeleteStaff(key, grantor); }};
}

std::optional<QString> TFrm_Clt_StaffList::SearchCondition(int choice) const
{
    switch (choice) {
    case 0:
        return AnyContainsSearchText({QStringLiteral("a.name"), QStringLiteral("a.namecode"), QStringLiteral("a.tablecode"),
                                      QStringLiteral("a.phone"), QStringLiteral("a.adr"), QStringLiteral("a.remark")});
    case 1:
        return QStringLiteral(" ") + ContainsSearchText(QStringLiteral("a.tablecode"));
    case 2:
        return AnyContainsSearchText({QStringLiteral("a.name"), QStringLiteral("a.namecode")});
    case 3:
        return AnyContainsSearchText({QStringLiteral("a.phone")});
    case 4:
        return AnyContainsSearchText({QStringLiteral("a.adr")});
    case 5:
        return QStringLiteral(" ") + ContainsSearchText(QStringLiteral("a.remark"));
    // Choice 6, "显示全部", ends here and adds no condition.
    default:
        return std::nullopt;
    }
}

void TFrm_Clt_StaffList::OpenEditor(int editFlag)
{
    TFrm_AA_StaffEdit1 editor(this);
    PrepareEditor(editor, editFlag);
    if (editFlag == 1)
        editor.BitBtn1->hide();
    editor.exec();
    // The flag is read after exec() returns, while the editor is still alive on the stack.
    if (editor.OperatorChangedFlag)
        ShowInfoBox(OwnChangeNextLoginText);
}

void TFrm_Clt_StaffList::N3Click()
{
    // The role itself decides, not a right: only administrators reset passwords.
    if (!IsAdministrator()) {
        ShowInfoBox(PasswordResetRefusalText());
        return;
    }
    if (FDM_Master1.isEmpty() || !AskYesNo(QStringLiteral("是否确定重置登陆密码为空？")))
        return;
    StartPasswordReset(FDM_Master1.fieldValue(QStringLiteral("staffid")).toInt());
}

void TFrm_Clt_StaffList::StartPasswordReset(int staffId)
{
    // The job yields a failure text, and an empty one means success; staffId is copied, so moving
    // to another row meanwhile does not change whose password is reset.
    RunJob(this, {WaitSavingText, QStringLiteral("T_31081"), QStringLiteral("保存失败！")},
           [staffId] { return ChangeLoginPassword(1, QString(), QString(), staffId); },
           [](const QString &failure) { ShowInfoBox(failure.isEmpty() ? QStringLiteral("重置密码成功！") : failure); });
}
