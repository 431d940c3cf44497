#pragma once

#include "basedata/CatalogBatch.h"
#include "core/kit/ListWindow.h"

class QAction;

// "收款单位目录": the payees by category and state, one page at a time, with the ten search modes;
// creates, edits and deletes payees through the payee editor and the failure list, and sets the
// category or the stop flag of the ticked payees at once.
class TFrm_AA_CompanyList : public ListWindow
{
    Q_OBJECT
public:
    explicit TFrm_AA_CompanyList(QWidget *parent = nullptr);

    QAction *N20;  // "更新单位类别"
    QAction *N2;   // "更新单位标志"

    // The pending batch change (kept until the next one).
    BatchChange Batch;

    void N20Click();
    void N2Click();

protected:
    // Enter in the search field's choice moves on to the search text.
    bool eventFilter(QObject *watched, QEvent *event) override;
    ListQuery Query() const override;
    std::optional<QString> SearchCondition(int choice) const override;

private:
    CatalogBatch BatchTarget();
    void OpenEditor(int editFlag);
};
