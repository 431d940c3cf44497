#include "admin/Clt_OpLog.h"

#include "admin/LogColumns.h"
#include "core/data/DataHelpers.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridKit.h"
#include "core/kit/RunJob.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/ModuleRegistry.h"
#include "core/start/Globals.h"
#include "platform/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

TFrm_Clt_OpLog::TFrm_Clt_OpLog(QWidget *owner)
    : QDialog(owner)
    , cxGrid1(new grid::DataGrid(this))
    , SpBtAdd(new QToolButton(this))
    , SpBtClose(new QToolButton(this))
{
    setObjectName(QStringLiteral("Frm_Clt_OpLog"));
    setWindowTitle(QStringLiteral("操作日志"));
    resize(499, 528);
    SetupGridDialog(this);

    SpBtAdd->setObjectName(QStringLiteral("SpBtAdd"));
    SpBtAdd->setText(QStringLiteral("导出"));
    SpBtAdd->setAutoRaise(true);
    SpBtClose->setObjectName(QStringLiteral("SpBtClose"));
    SpBtClose->setText(QStringLiteral("退出"));
    SpBtClose->setAutoRaise(true);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    InitGridView(cxGrid1);
    cxGrid1->setTable(&FDM_Master1);
    cxGrid1->setColumns(LogColumns());
    cxGrid1->setEditable(false);
    cxGrid1->setToolTip(QStringLiteral("单击右键更多操作......"));

    auto *top = new QHBoxLayout;
    top->addWidget(SpBtAdd);
    top->addStretch(1);
    top->addWidget(SpBtClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(cxGrid1, 1);

    connect(SpBtAdd, &QToolButton::clicked, this, [this] { ExportGridToFile(this, cxGrid1); });
    connect(SpBtClose, &QToolButton::clicked, this, &QDialog::close);
    OnFormShow(this, [this] { FormShow(); });
}

void TFrm_Clt_OpLog::FormShow()
{
    const qint64 billId = property("BillId").toLongLong();
    const int logKind = property("LogKind").toInt();
    JobOptions options{WaitLoadingText, QStringLiteral("L_11401"), {}, cxGrid1, true};
    RunJob(
        this, options,
        [billId, logKind] {
            db::MemTable rows;
            LoadTableData(rows, 0, QStringLiteral("xt_log"), QStringLiteral("*"), QStringLiteral("logid asc"), 1,
                          QStringLiteral("billid=?1 and logflag=?2"), {billId, logKind});
            return rows;
        },
        [this](const db::MemTable &rows) {
            FDM_Master1 = rows;
            ClearGridSort(cxGrid1);
        });
}

void RegisterOpLogForm()
{
    RegisterFormFactory(QStringLiteral("TFrm_Clt_OpLog"), [](QWidget *owner) -> QWidget * { return new TFrm_Clt_OpLog(owner); });
}
