#pragma once

#include "slips/SlipFrame.h"

#include <functional>
#include <memory>

class AmountStrip;
class QAction;
class QMenu;
class QToolButton;

// The slip with detail lines: the shared header, a grid of payment items with quantity, price and
// amount, payment templates that fill the lines, and the total in capitals and digit boxes.
class TFrm_SS_SaleInfo1 : public SlipFrame
{
    Q_OBJECT
public:
    explicit TFrm_SS_SaleInfo1(QWidget *host);
    ~TFrm_SS_SaleInfo1() override;

    int TemplateId = 0;
    bool ListsReady = false;

    QToolButton *SpBtAdd;
    QToolButton *SpBtDelete;
    QToolButton *SpdOperator;
    QLabel *Label10;
    QComboBox *Box_ChargeModal;
    grid::DataGrid *cxGrid2;
    AmountStrip *LB_FixedAmountStrip;
    QMenu *DetailPop1;
    QAction *N1;   // 表格列配置
    QAction *N12;  // 项目历史价格
    QAction *N3;   // 新增一行
    QAction *N4;   // 插入一行
    QAction *N5;   // 删除一行
    QAction *N13;  // 删除全部行
    QAction *N11;  // 批量选择付款项目
    QAction *N7;   // 导出明细到文件
    QAction *N8;   // 导出付款信息到粘贴板

    void AddLine(bool insertBefore);
    void DeleteLine();
    void DeleteAllLines();
    void ConfigureColumns();
    void CopyPaymentNotice();
    // "批量选择付款项目": the items ticked in the item selection become lines.
    void SelectItems();
    // The lines of the template chosen in Box_ChargeModal replace the lines.
    void LoadTemplateLines();
    // Recomputes the totals shown under the grid.
    void ShowTotals();

protected:
    void LoadSlipDetails(qint64 slipId, qint64 copySourceId) override;
    void ClearOwnPart() override;
    void LockOwnPart() override;
    void HideNewSlipControls() override;
    bool CompleteSnapshot(SlipSnapshot &slip) override;

private:
    // The templates of a new slip in Box_ChargeModal, the empty choice first.
    void FillTemplateBox(const db::MemTable &templates);
    // The line grid's columns from the layout; the remark column lists lineRemarks.
    void BuildLineGrid(db::MemTable layout, const QStringList &lineRemarks);
    void PostPendingLine();

    class TotalsObserver;
    std::unique_ptr<TotalsObserver> m_totals;
};
