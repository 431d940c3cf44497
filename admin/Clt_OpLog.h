#pragma once

#include "platform/db/MemTable.h"

#include <QDialog>

class QToolButton;
namespace grid {
class DataGrid;
}

// "操作日志": the operation-log rows of one bill, oldest first, read-only, with an export. Opened
// modally by ShowOperationLog, which hands over the bill's key ("BillId") and the kind of log rows
// ("LogKind", compared with logflag) as properties before showing it.
class TFrm_Clt_OpLog : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_OpLog(QWidget *owner = nullptr);

    db::MemTable FDM_Master1;
    grid::DataGrid *cxGrid1;
    QToolButton *SpBtAdd;    // "导出"
    QToolButton *SpBtClose;  // "退出"

private:
    void FormShow();
};

// Registers "TFrm_Clt_OpLog" for ShowOperationLog.
void RegisterOpLogForm();
