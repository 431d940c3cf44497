#pragma once

#include "slips/SlipSave.h"

#include "core/kit/ModuleWindow.h"
#include "core/kit/RunJob.h"
#include "platform/db/MemTable.h"

#include <QSet>

class ActivityIndicator;
class PopupEdit;
class TFrm_AA_OneQuery;
class TFrm_AA_TwoQuery;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
namespace grid {
class DataGrid;
}

// "批量付款开单": one slip with detail lines for each ticked payee in one go. The payees come from
// the payee category tree, the shared header from the boxes, the lines from a payment template;
// every payee's slip is saved in its own transaction with its own bill number, its name and bank
// data. A payee saved once is unticked and marked, so saving again after failures only saves the
// payees still missing.
class TFrm_SS_SaleInfo3 : public ModuleWindow
{
    Q_OBJECT
public:
    explicit TFrm_SS_SaleInfo3(QWidget *parent = nullptr);
    ~TFrm_SS_SaleInfo3() override;

    // ---- the payee category tree in the slide-out pane
    QToolButton *SpeedButton1;
    QWidget *SplitView1;
    QTreeWidget *TreeView1;
    ActivityIndicator *AID_Tree1;
    QMenu *TreePop1;
    // ---- the ticked payee list
    grid::DataGrid *cxGrid1;
    db::MemTable FDM_Master1;
    ActivityIndicator *AID_Master1;
    QMenu *AutoResfreshPop1;
    // ---- the shared header
    QLabel *LB_BillTitle;
    ActivityIndicator *AID_Label;
    QLabel *Label23;
    QDateEdit *DateTimePicker1;
    QLineEdit *EditOP;
    PopupEdit *Box_ZG;
    PopupEdit *Box_KJ;
    PopupEdit *Box_SKR;
    PopupEdit *Box_YWY;
    PopupEdit *Box_Department;
    PopupEdit *Box_SKFS;
    QComboBox *Edit2;
    QComboBox *Box_ChargeModal;
    // ---- the lines
    grid::DataGrid *cxGrid2;
    db::MemTable FDM_Detail1;
    ActivityIndicator *AID_Detail1;
    // ---- the bottom bar
    QLabel *Lb_ShowInfo;
    QPushButton *BitBtn4;  // 新单(&N)
    QPushButton *BitBtn1;  // 保存(&S)
    QPushButton *BitBtn3;  // 退出(&C)

    QWidget *PL_OneQuery;
    TFrm_AA_OneQuery *Frm_AA_OneQuery1;
    QWidget *PL_TwoQuery;
    TFrm_AA_TwoQuery *Frm_AA_TwoQuery1;

    int TemplateId = 0;
    bool ListsReady = false;

    // The header back to its defaults, the payee list emptied, both grids rebuilt, the first
    // template's lines loaded, saving enabled.
    void ResetBatchSlip();
    // Rebuilds the payee grid (and, with lines, the line grid) from the layouts, then reloads.
    void ConfigureBatchGrids(bool lines);
    void LoadPayeeList();
    void LoadPayeeTypeTree();
    void LoadTemplateLines();
    // "保存(&S)": right, question, checks, then the batch.
    void BitBtn1Click();
    void BitBtn4Click();
    // The companyid of every payee saved since the last reset.
    const QSet<qint64> &SavedPayees() const { return m_saved; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *BuildHeader();
    void BuildLookups();
    // The checks before a save; the snapshot and the payees to save when they pass.
    bool ValidateBatchSlip(SlipSnapshot &slip);
    void SaveBatch(const SlipSnapshot &slip);

    bool m_payeesListed = false;
    QSet<qint64> m_saved;
    QList<QWidget *> m_enterOrder;
    JobSequence m_payeeLoads;
    JobSequence m_lineLoads;
};

// Makes "TFrm_SS_SaleInfo3" known to the module registry, which the ribbon opens it through.
void RegisterBatchSlip();
