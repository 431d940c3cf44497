/*
 * Lists the departments by name and opens the department editor for creating or changing one. The
 * constructor sets up the columns and commands, Query tells the base class what to read and how to
 * delete, and the commands come back to OpenEditor with the edit mode.
 */
#include "basedata/Clt_DepartmentList.h"

#include "basedata/Clt_DepartmentEdit1.h"
#include "basedata/UsedRowDelete.h"
#include "core/grid/FixedColumn.h"
#include "core/shell/Rights.h"
#include "platform/grid/DataGrid.h"

TFrm_Clt_DepartmentList::TFrm_Clt_DepartmentList(QWidget *owner)
    : ListDialog(QStringLiteral("部门目录"), QString(), {}, owner)
{
    UseAllRows();
    // The first argument of a column is the field name in aa_department, which Query reads with
    // all its fields.
    UseFixedColumns({FixedColumn(QStringLiteral("name"), QStringLiteral("名称"), 150),
                     FixedColumn(QStringLiteral("namecode"), QStringLiteral("助记码"), 80),
                     FixedColumn(QStringLiteral("controller"), QStringLiteral("负责人"), 80),
                     FixedColumn(QStringLiteral("billmark"), QStringLiteral("单据代号"), 80),
                     FixedColumn(QStringLiteral("remark"), QStringLiteral("备注"), 160),
                     ReadOnlyColumn(QStringLiteral("useflag"), QStringLiteral("停用标志"), 80, grid::EditorKind::CheckBox)});
    HideSearch();
    // The first two right codes are the same ones the department editor sets for itself, so a
    // change to them belongs in both places.
    UseRecordCommands({QStringLiteral("0100203"), QStringLiteral("0100204"), QStringLiteral("0100205"),
                       QStringLiteral("0100206"), ModuleRefusal(RefusalPathBaseData, QStringLiteral("部门目录")),
                       [this](int editFlag) { OpenEditor(editFlag); }});
}

ListQuery TFrm_Clt_DepartmentList::Query() const
{
    // The table and key are named for the query, for the delete and for the check of use; all
    // three must mean the same row.
    return {.from = QStringLiteral("aa_department"),
            .fields = QStringLiteral("*"),
            .order = QStringLiteral("name asc"),
            .keyField = QStringLiteral("departmentid"),
            .deleteTable = QStringLiteral("aa_department"),
            .deleteKey = QStringLiteral("departmentid"),
            .deleteRow = DeleteRowUnlessUsed(QStringLiteral("aa_department"), QStringLiteral("departmentid"))};
}

void TFrm_Clt_DepartmentList::OpenEditor(int editFlag)
{
    // The editor lives on the stack and exec returns only when it is closed, so it is gone before
    // this method ends; it has to be prepared with the mode before it is shown.
    TFrm_Clt_DepartmentEdit1 editor(this);
    PrepareEditor(editor, editFlag);
    editor.exec();
}
