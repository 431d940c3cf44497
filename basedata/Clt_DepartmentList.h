#pragma once

#include "core/kit/ListDialog.h"

class QToolButton;

// "部门目录": every department in name order, kept through the department editor.
class TFrm_Clt_DepartmentList : public ListDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_DepartmentList(QWidget *owner = nullptr);

    QToolButton *SpBtAdd;
    QToolButton *SpBtEdit;
    QToolButton *SpBtDelete;
    QToolButton *SpBtClose;

    void SpBtAddClick();
    void SpBtEditClick();
    void SpBtDeleteClick();

protected:
    ListQuery Query() const override;
    bool MayExport() override;

private:
    void OpenEditor(int editFlag);
};
