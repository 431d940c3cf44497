#pragma once

#include "core/kit/ListDialog.h"

// "部门目录": every department in name order, kept through the department editor.
class TFrm_Clt_DepartmentList : public ListDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_DepartmentList(QWidget *owner = nullptr);

protected:
    ListQuery Query() const override;

private:
    void OpenEditor(int editFlag);
};
