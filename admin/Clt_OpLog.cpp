/*
 * Shows the operation log of one bill as a plain read-only list with an export and a close button.
 * The constructor strips the search, the grid menu, the tick boxes and the editing from the base
 * list. Which bill is shown depends on two properties of the window, so they must be set before
 * the rows are loaded.
 */
#include "admin/Clt_OpLog.h"

#include "admin/LogColumns.h"
#include "core/shell/ModuleRegistry.h"
#include "platform/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QToolButton>

TFrm_Clt_OpLog::TFrm_Clt_OpLog(QWidget *owner)
    : ListDialog(QStringLiteral("操作日志"), QString(), {}, owner)
{
    setObjectName(QStringLiteral("Frm_Clt_OpLog"));
    resize(499, 528);
    UseFixedColumns(LogColumns());
    UseAllRows();
    HideSearch();
    DropGridMenu();
    cxGrid1->setCheckBoxesVisible(false);
    cxGrid1->setEditable(false);

    // The export goes without a right check, unlike the lists' "导出数据".
    SpBtAdd = CommandButton("SpBtAdd", QStringLiteral("导出"));
    SpBtClose = CommandButton("SpBtClose", QStringLiteral("退出"));
    ToolBar->insertWidget(0, SpBtAdd);
    ToolBar->addWidget(SpBtClose);
    connect(SpBtAdd, &QToolButton::clicked, this, &ListPanel::ExportRows);
    connect(SpBtClose, &QToolButton::clicked, this, &QWidget::close);
}

ListQuery TFrm_Clt_OpLog::Query() const
{
    return {.from = QStringLiteral("xt_log"),
            .fields = QStringLiteral("*"),
            .order = QStringLiteral("logid asc"),
            .keyField = QStringLiteral("logid")};
}

// With BillId 120 and LogKind 3 the text is "billid=120 and logflag=3". A property that was not
// set reads as 0. The base condition is not added, so nothing else narrows the rows.
QString TFrm_Clt_OpLog::ListCondition() const
{
    // Both are numbers read from the properties, never typed text.
    return QStringLiteral("billid=") + QString::number(property("BillId").toLongLong()) + QStringLiteral(" and logflag=")
           + QString::number(property("LogKind").toInt());
}

void RegisterOpLogForm()
{
    // The factory creates a new window at each call and leaves it to the given owner.
    RegisterFormFactory(QStringLiteral("TFrm_Clt_OpLog"), [](QWidget *owner) -> QWidget * { return new TFrm_Clt_OpLog(owner); });
}
