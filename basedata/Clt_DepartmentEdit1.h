#pragma once

#include "core/kit/RecordDialog.h"

class QCheckBox;
class QLineEdit;

// "部门资料": a department's name, initials, person in charge, code prefix of its bill numbers,
// remark and stop mark. Opened by the department list and by the "新增" of the department lookup.
class TFrm_Clt_DepartmentEdit1 : public RecordDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_DepartmentEdit1(QWidget *owner = nullptr);

    int DepartmentId = 0;

    QLineEdit *Edit1;  // "名称："
    QLineEdit *Edit5;  // "助记码："
    QLineEdit *Edit2;  // "负责人："
    QLineEdit *Edit4;  // "单据代号："
    QLineEdit *Edit3;  // "备注："
    QCheckBox *CheckBox1;  // "停用标志"

protected:
    void BeforeLoad() override;
    RecordLoad Load() const override;
    void FillControls(int flag) override;
    bool CheckInput() override;
    RecordSave Save() override;
};
