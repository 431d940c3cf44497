#pragma once

#include "core/kit/ListDialog.h"

class QToolButton;
class QTreeWidget;

// "备份日志": the rows of xt_baklog, newest first, narrowed by a date tree and paged; exports them,
// and deletes ticked rows together with their archives.
class TFrm_Clt_BakLog : public ListDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_BakLog(QWidget *owner = nullptr);

    QTreeWidget *DateTree;    // "全部" with "今日" ... "去年"
    QToolButton *SpBtDel;     // "删除"
    QToolButton *SpBtClose;   // "退出"

    void SpBtDelClick();

protected:
    ListQuery Query() const override;
    QString ListCondition() const override;
};
