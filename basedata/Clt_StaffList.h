#pragma once

#include "core/kit/ListWindow.h"

class QAction;
class QTabWidget;
class QTreeWidget;

// What the list tells the operator after he changed his own role or rights.
inline const QString OwnChangeNextLoginText = QStringLiteral("您的角色或权限已更改，将在下次登陆后生效！");

// "员工目录": the staff by department and state, one page at a time, with the search modes; creates,
// edits and deletes staff through the staff editor and the failure list, and lets an administrator
// reset a staff member's login password to the empty one.
class TFrm_Clt_StaffList : public ListWindow
{
    Q_OBJECT
public:
    explicit TFrm_Clt_StaffList(QWidget *parent = nullptr);

    QTabWidget *PageControl1;     // the tab "部门"
    QTreeWidget *DepartmentTree;  // the list's name tree: "全部" and the departments in service
    QAction *N3;                  // "重置密码"

    void N3Click();

protected:
    ListQuery Query() const override;
    std::optional<QString> SearchCondition(int choice) const override;

private:
    void OpenEditor(int editFlag);
    void StartPasswordReset(int staffId);
};
