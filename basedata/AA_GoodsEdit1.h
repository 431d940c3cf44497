#pragma once

#include "basedata/EditorBoxes.h"

class ActivityIndicator;
class CategoryPopup;
class PopupEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TFrm_AA_OneQuery;

// "付款项目资料": a payment item's name, code (made by numbering rule 1 when left empty), initials,
// 规格 (size or model), category, unit, price, six user fields, remark and stop mark. Opened by the item
// catalog and by the "新增" of the slip's item lookup; its labels follow the catalog's captions.
class TFrm_AA_GoodsEdit1 : public CatalogEditor
{
    Q_OBJECT
public:
    explicit TFrm_AA_GoodsEdit1(QWidget *owner = nullptr);

    int ItemId = 0;

    PopupEdit *Box_Goodstype;
    PopupEdit *Box_Unit;
    QLineEdit *Edit10;  // price
    QList<QLineEdit *> UserFields;  // Edit16 ... Edit21
    QTextEdit *Memo1;
    QCheckBox *CheckBox1;  // "停用标志："
    QLabel *LB_UpdateLog;
    CategoryPopup *Categories;
    ActivityIndicator *AID_Tree;
    QWidget *PL_OneQuery;
    TFrm_AA_OneQuery *Frm_AA_OneQuery1;

    // The price as the box holds it; below zero without negative amounts, or unreadable: 0.
    void ClampNegativePrice();
    double Price() const;
    void ShowPrice(double price);

protected:
    void BeforeLoad() override;
    RecordLoad Load() const override;
    void FillControls(int flag) override;
    bool CheckInput() override;
    RecordSave Save() override;
    QStringList FieldsNotHandedBack() const override;

private:
    double m_price = 0;
};
