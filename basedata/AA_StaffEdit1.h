#pragma once

#include "basedata/EditorBoxes.h"

class ActivityIndicator;
class DateBox;
class PopupEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class StaffRightsGrid;
class TFrm_AA_OneQuery;
struct StaffInput;

// "员工资料": creates a staff member or changes one, with the role flags, the login permission and
// the rights grid; the staff row and its rights rows are saved in one transaction. Opened by the
// staff list (新增, 修改) and by the staff lookup's "新增". Nobody's password is shown or written
// here: passwords change only through ChangeLoginPassword.
class TFrm_AA_StaffEdit1 : public CatalogEditor
{
    Q_OBJECT
public:
    explicit TFrm_AA_StaffEdit1(QWidget *owner = nullptr);
    ~TFrm_AA_StaffEdit1() override;

    // staffid of the edited staff member, 0 when creating; after a save the saved one's key.
    int StaffId = 0;
    // True once a save changed the flags or rights of the operator at work: they take effect at his
    // next login, which the opener tells him.
    bool OperatorChangedFlag = false;

    DateBox *Edit_D1;  // 出生日期
    QComboBox *Box_Sex;
    QLineEdit *Edit5;  // 籍贯
    QComboBox *Box_EDU;
    QLineEdit *Edit6;  // 专业
    QLineEdit *Edit7;  // 毕业院校
    QLineEdit *Edit8;  // 职务
    PopupEdit *Box_Department;
    DateBox *Edit_D2;  // 入职日期
    DateBox *Edit_D3;  // 离职日期
    QLineEdit *Edit9;   // 身份证号
    QLineEdit *Edit10;  // 邮编
    QLineEdit *Edit11;  // 地址
    QLineEdit *Edit12;  // 微信
    QLineEdit *Edit13;  // 邮箱
    QLineEdit *Edit14;  // QQ
    QTextEdit *Memo1;   // 备注
    QCheckBox *CB_GLY;  // 管理员标志
    QCheckBox *CB_ZG;   // 主管标志
    QCheckBox *CB_KJ;   // 会计标志
    QCheckBox *CB_SKR;  // 付款人标志
    QCheckBox *CB_YWY;  // 业务员标志
    QCheckBox *CB_LZ;   // 离职标志
    QCheckBox *CB_DL;   // 登陆标志
    QLabel *LB_UpdateLog;
    QWidget *RightsPage;  // the tab "权限设置"
    StaffRightsGrid *StringGrid1;
    ActivityIndicator *AID_Right;
    QWidget *PL_OneQuery;
    TFrm_AA_OneQuery *Frm_AA_OneQuery1;

    void Edit9Exit();

protected:
    void BeforeLoad() override;
    RecordLoad Load() const override;
    void FillControls(int flag) override;
    RecordSave Save() override;
    void SavedRow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Who may change the administrator flag and the rights.
    void ApplyRightsRestriction();
    void StartRightsLoad();
    StaffInput ReadInput() const;

    // The save under way touches the operator at work.
    bool m_savingOperator = false;
};
