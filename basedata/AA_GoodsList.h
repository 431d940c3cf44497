#pragma once

#include "core/kit/ListWindow.h"

class QAction;
class QRadioButton;
class QToolButton;

// "付款项目目录": the payment items of a category (and its sub-categories) page by page, in use,
// stopped or all, searched by code, name, 规格 (size or model), unit or remark; kept through the item
// editor, deleted, exported, and changed in bulk (category, unit, stop mark of the ticked rows).
class TFrm_AA_GoodsList : public ListWindow
{
    Q_OBJECT
public:
    explicit TFrm_AA_GoodsList(QWidget *parent = nullptr);

    QToolButton *SpBtAdd;
    QToolButton *SpBtEdit;
    QToolButton *SpBtDelete;
    QToolButton *SpBtClose;
    QRadioButton *RadioButton1;  // "全部"
    QRadioButton *RadioButton2;  // "正常"
    QRadioButton *RadioButton3;  // "停用"

    void SpBtAddClick();
    void SpBtEditClick();
    void SpBtDeleteClick();

protected:
    ListQuery Query() const override;
    std::optional<QString> SearchCondition(int choice) const override;
    QString ListCondition() const override;
    bool MayDelete() override;
    bool MayExport() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void OpenEditor(int editFlag);
};
