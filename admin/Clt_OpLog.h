#pragma once

#include "core/kit/ListDialog.h"

// "操作日志": the operation-log rows of one bill, oldest first, read-only, every row at once, with
// "导出" and "退出" and nothing else (no search, no paging, no grid menu). Opened modally by
// ShowOperationLog, which hands over the bill's key ("BillId") and the kind of log rows ("LogKind",
// compared with logflag) as properties before showing it.
class TFrm_Clt_OpLog : public ListDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_OpLog(QWidget *owner = nullptr);

protected:
    ListQuery Query() const override;
    QString ListCondition() const override;
};

// Registers "TFrm_Clt_OpLog" for ShowOperationLog.
void RegisterOpLogForm();
