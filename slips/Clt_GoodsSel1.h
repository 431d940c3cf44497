#pragma once

#include "core/kit/ListDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

// "批量选择付款项目": the payment items in use, by category and keyword, page by page; the ticked
// items become lines of the caller's line table in one click. A line with the item's code already
// there gets one more of it; otherwise a new line takes the item's code, name, 规格, unit, price and
// six user fields, quantity 1 and the default payment way. Each line is posted, so the caller's table
// computes its amount. "连续选择" keeps the window open for the next choice.
//
// Reached through the registry as "TFrm_Clt_GoodsSel1"; the caller sets the property TargetLines
// (a db::MemTable * with at least tablecode, name, goodsmodal, unit_name, qty, price, d_skfs_name and
// suserdef1 to suserdef6) and runs exec():
//   window->setProperty("TargetLines", QVariant::fromValue(&FDM_Detail1));
//   qobject_cast<ListDialog *>(window)->exec();
class TFrm_Clt_GoodsSel1 : public ListDialog
{
    Q_OBJECT
    Q_PROPERTY(db::MemTable *TargetLines MEMBER TargetLines)
public:
    explicit TFrm_Clt_GoodsSel1(QWidget *owner = nullptr);

    db::MemTable *TargetLines = nullptr;

    QPushButton *ToolButton7;  // "新增"
    QPushButton *ToolButton8;  // "修改"
    QPushButton *ToolButton1;  // "选择"
    QPushButton *ToolButton4;  // "    退出    "
    QLabel *Label1;
    QCheckBox *CheckBox1;  // "连续选择"

    // "选择": the ticked items into TargetLines, the last ticked first.
    void ToolButton1Click();
    void ToolButton7Click();
    void ToolButton8Click();

protected:
    ListQuery Query() const override;
    std::optional<QString> SearchCondition(int choice) const override;
    QString ListCondition() const override;

private:
    // One item of the list into TargetLines; throws when the line cannot be posted.
    void TakeItem(int row, const QString &payMethod);
    void OpenItemEditor(int editFlag);
};
