#pragma once

#include "core/kit/ListWindow.h"

class QTabWidget;
class QTreeWidget;
class QToolButton;

// "系统日志": the operation log (xt_log) for administrators, newest first, page by page, narrowed
// by a fixed date tree ("今日" when it opens) and a keyword over operator, time, bill number and
// event; ticked rows can be deleted and the list exported.
class TFrm_Clt_SysLog : public ListWindow
{
    Q_OBJECT
public:
    explicit TFrm_Clt_SysLog(QWidget *parent = nullptr);

    QTabWidget *PageControl1;  // one tab "日期" holding the date tree
    QToolButton *SpBtDel;      // "删除"
    QToolButton *SpBtClose;    // "退出"
    // "全部" and its eight periods; fixed, not loaded (the list's category-tree slot stays unused).
    QTreeWidget *DateTree;

protected:
    ListQuery Query() const override;
    std::optional<QString> SearchCondition(int choice) const override;
    QString ListCondition() const override;
};

// Registers "TFrm_Clt_SysLog" for the command "系统日志".
void RegisterSysLogForm();
