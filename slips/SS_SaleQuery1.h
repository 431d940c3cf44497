#pragma once

#include "core/kit/ListWindow.h"
#include "core/kit/RunJob.h"

class ActivityIndicator;
class QMenu;
class QTreeWidget;

// "单据查询": the stored payment slips page by page, newest first, narrowed by a fixed date tree and
// the search box; the lines of the focused slip below. From the list the operator voids, un-voids
// and deletes the ticked slips, opens the focused slip's operation log, exports the list and
// changes the layout of either grid.
class TFrm_SS_SaleQuery1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFrm_SS_SaleQuery1(QWidget *parent = nullptr);
    ~TFrm_SS_SaleQuery1() override;

    // Newest first: by date, and within a day by entry. The index on billdate (with the key behind
    // it) gives this order for any date range without sorting the range.
    static inline const QString BillOrder = QStringLiteral("a.billdate desc,a.saleid desc");

    QTreeWidget *TreeView1;
    grid::DataGrid *cxGrid2;
    db::MemTable FDM_Detail1;
    ActivityIndicator *AID_Detail1;
    QToolButton *SpBtDelete;    // "删除"
    QToolButton *SpeedButton19; // "打印"
    QMenu *PM_Print;
    QToolButton *SpBtClose;     // "退出"

    // The state changes of the ticked slips: 0 "作废", 1 "反作废", 2 "删除".
    void ChangeSelectedBills(int stateAction);
    // "打印": the print styles as a popup under the button.
    void ShowPrintStyles();
    // Prints the ticked slips with the style: one merged job when the merged switch is on, else one
    // job per slip from the last ticked to the first.
    void PrintWithStyle(int styleId);
    // "修改单据": the focused slip in the modal edit window; the list reloads once it was saved.
    void ModifyBill();
    // "导出打印图片": the export dialog, then the ticked slips written to files.
    void ExportPrintImages();
    // "复制单据": the focused slip becomes a new unsaved slip in the entry window of its kind.
    void CopyBill();
    // "操作日志" of the focused slip.
    void ShowBillLog();
    // "表格列配置" of the line grid.
    void ConfigureLineGrid();
    // saleid of the slip whose lines the line grid shows or is loading; 0 for none.
    qint64 DetailBillId() const { return m_detailBillId; }

protected:
    ListQuery Query() const override;
    std::optional<QString> SearchCondition(int choice) const override;
    QString ListCondition() const override;
    bool MayExport() override;
    GridBuildOptions ColumnOptions() const override;

private:
    void BuildLineGrid();
    void LoadBillLines();
    void FocusedBillChanged();
    // The ticked rows in view order. When a list with rows has none ticked, the operator is told so.
    QList<int> TickedRowsOrSay() const;
    // The kind of the ticked slips (-1 when none is ticked); false, after telling the operator, when
    // slips of both kinds are ticked: one print style cannot serve both.
    bool TickedSlipKind(int &kind) const;
    // After a saved modification: that slip's row and its lines are read again, the row keeps the
    // focus, the rest of the page stays.
    void RefreshEditedBill(qint64 id);
    // Puts the fields of row freshRow of fresh into row of the bill list.
    void CopyBillRow(const db::MemTable &fresh, int freshRow, int row);
    // saleid of the focused row; 0 for none.
    qint64 FocusedBillId() const;

    QString m_detailFields;
    qint64 m_detailBillId = 0;
    // Only the newest line load may fill the line grid, so the grid ends up with the lines of the
    // slip focused last however the loads overtake each other.
    JobSequence m_lineLoads;
};

// Makes "TFrm_SS_SaleQuery1" known to the module registry, which the ribbon opens it through.
void RegisterSaleQuery();
