#pragma once

#include "core/kit/ListPanel.h"

// A list as a modal dialog (系统字典, 部门目录, 付款模板, the logs): the whole list behaviour of
// ListPanel in a window sized to the main window that Esc closes and that stays open while its job
// runs. exec() returns when the dialog closes. A log passes fixed columns instead of a layout:
//
//   class TFrm_AA_DepartmentList : public ListDialog {
//   public:
//       explicit TFrm_AA_DepartmentList(QWidget *owner)
//           : ListDialog(QStringLiteral("部门目录"), QStringLiteral("部门目录主项"),
//                        {QStringLiteral("按部门名称查询"), QStringLiteral("显示全部")}, owner) {}
//       // a log instead: UseFixedColumns({{"logtime", "时间", 140}, {"remark", "内容", 400}});
//   protected:
//       ListQuery Query() const override { return {"aa_department a", "a.*", "departmentid asc",
//                                                  "departmentid", "aa_department", "departmentid"}; }
//   };
//   TFrm_AA_DepartmentList(this).exec();
class ListDialog : public ListPanel
{
    Q_OBJECT
public:
    ListDialog(const QString &caption, const QString &gridName, const QStringList &searchChoices,
               QWidget *owner = nullptr);

    // Shows the dialog application-modal and returns when it is closed.
    void exec();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    class QEventLoop *m_loop = nullptr;
};
