#include "basedata/Clt_DepartmentList.h"

#include "basedata/Clt_DepartmentEdit1.h"
#include "basedata/ListCommands.h"
#include "core/shell/Rights.h"
#include "platform/grid/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

QString Refusal(const QString &operation)
{
    return RightRefusalText(RefusalPathBaseData, QStringLiteral("部门目录"), operation);
}

} // namespace

TFrm_Clt_DepartmentList::TFrm_Clt_DepartmentList(QWidget *owner)
    : ListDialog(QStringLiteral("部门目录"), QString(), {}, owner)
{
    UseAllRows();
    grid::GridColumn stopped{QStringLiteral("useflag"), QStringLiteral("停用标志"), 80};
    stopped.editor = grid::EditorKind::CheckBox;
    stopped.readOnly = true;
    UseFixedColumns({{QStringLiteral("name"), QStringLiteral("名称"), 150},
                     {QStringLiteral("namecode"), QStringLiteral("助记码"), 80},
                     {QStringLiteral("controller"), QStringLiteral("负责人"), 80},
                     {QStringLiteral("billmark"), QStringLiteral("单据代号"), 80},
                     {QStringLiteral("remark"), QStringLiteral("备注"), 160},
                     stopped});
    for (QWidget *search : std::initializer_list<QWidget *>{ComboBox1, Edit1, SpeedButton3})
        search->hide();
    const ListCommands commands = AddListCommands(ToolBar, this);
    SpBtAdd = commands.SpBtAdd;
    SpBtEdit = commands.SpBtEdit;
    SpBtDelete = commands.SpBtDelete;
    SpBtClose = commands.SpBtClose;
    connect(SpBtAdd, &QToolButton::clicked, this, &TFrm_Clt_DepartmentList::SpBtAddClick);
    connect(SpBtEdit, &QToolButton::clicked, this, &TFrm_Clt_DepartmentList::SpBtEditClick);
    connect(SpBtDelete, &QToolButton::clicked, this, &TFrm_Clt_DepartmentList::SpBtDeleteClick);
    connect(cxGrid1, &grid::DataGrid::cellDoubleClicked, this, [this] { SpBtEditClick(); });
}

ListQuery TFrm_Clt_DepartmentList::Query() const
{
    return {QStringLiteral("aa_department"), QStringLiteral("*"), QStringLiteral("name asc"),
            QStringLiteral("departmentid"), QStringLiteral("aa_department"), QStringLiteral("departmentid")};
}

bool TFrm_Clt_DepartmentList::MayExport()
{
    return CheckRight(QStringLiteral("0100206"), Refusal(QStringLiteral("导出")));
}

void TFrm_Clt_DepartmentList::OpenEditor(int editFlag)
{
    TFrm_Clt_DepartmentEdit1 editor(this);
    editor.EditFlag = editFlag;
    editor.CallerView = cxGrid1;
    editor.exec();
}

void TFrm_Clt_DepartmentList::SpBtAddClick()
{
    if (CheckRight(QStringLiteral("0100203"), Refusal(QStringLiteral("新增"))))
        OpenEditor(0);
}

void TFrm_Clt_DepartmentList::SpBtEditClick()
{
    if (CheckRight(QStringLiteral("0100204"), Refusal(QStringLiteral("修改"))) && !FDM_Master1.isEmpty())
        OpenEditor(1);
}

void TFrm_Clt_DepartmentList::SpBtDeleteClick()
{
    if (CheckRight(QStringLiteral("0100205"), Refusal(QStringLiteral("删除"))))
        DeleteTickedUnlessUsed(this, QStringLiteral("aa_department"), QStringLiteral("departmentid"));
}
