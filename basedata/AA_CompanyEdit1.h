#pragma once

#include "basedata/EditorBoxes.h"

class ActivityIndicator;
class CategoryPopup;
class PopupEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTextEdit;

// "收款单位资料": creates a payee or changes one. Opened by the payee catalog (新增, 修改) and by the
// payee lookup's "新增" (its search text as InitialName); each saved payee reaches the opener's
// grid as a row of it.
class TFrm_AA_CompanyEdit1 : public CatalogEditor
{
    Q_OBJECT
public:
    explicit TFrm_AA_CompanyEdit1(QWidget *owner = nullptr);

    // companyid of the edited payee, 0 when creating.
    int PayeeId = 0;

    PopupEdit *Box_Goodstype;  // 类别; its tag holds the category key, 0 for none
    QLineEdit *Edit5;   // 联系人
    QLineEdit *Edit6;   // 微信
    QLineEdit *Edit7;   // 邮编
    QLineEdit *Edit8;   // 地址
    QLineEdit *Edit12;  // 开户银行
    QLineEdit *Edit13;  // 开户账号
    QLineEdit *Edit14;  // 税号
    QLineEdit *Edit9;   // 网址
    QLineEdit *Edit10;  // 邮箱
    QLineEdit *Edit11;  // QQ
    QTextEdit *Memo1;   // 备注
    QCheckBox *CheckBox1;  // 停用标志
    QLabel *LB_UpdateLog;
    ActivityIndicator *AID_Tree;
    CategoryPopup *Categories;

protected:
    void BeforeLoad() override;
    RecordLoad Load() const override;
    void FillControls(int flag) override;
    RecordSave Save() override;

private:
    bool m_treeRequested = false;
};
