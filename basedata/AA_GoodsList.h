#pragma once

#include "basedata/CatalogBatch.h"
#include "core/kit/ListWindow.h"

class QAction;
class QMenu;

// "付款项目目录": the payment items of a category (and its sub-categories) page by page, in use,
// stopped or all, searched by code, name, 规格 (size or model), unit or remark; kept through the item
// editor, deleted, exported, and changed in bulk (category, unit, stop mark of the ticked rows).
class TFrm_AA_GoodsList : public ListWindow
{
    Q_OBJECT
public:
    explicit TFrm_AA_GoodsList(QWidget *parent = nullptr);

    QMenu *N2;     // "批量更新"
    QAction *N20;  // "更新项目类别"
    QAction *N9;   // "更新项目单位"
    QAction *N21;  // "更新项目标志"

    // The pending batch change (kept until the next one).
    BatchChange Batch;

    void N20Click();
    void N9Click();
    void N21Click();

protected:
    ListQuery Query() const override;
    std::optional<QString> SearchCondition(int choice) const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CatalogBatch BatchTarget();
    void OpenEditor(int editFlag);
};
