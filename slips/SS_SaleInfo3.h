#pragma once

#include "slips/SlipFormParts.h"
#include "slips/SlipSave.h"

#include "core/kit/ModuleWindow.h"
#include "core/kit/RunJob.h"
#include "platform/db/MemTable.h"

#include <QSet>

class ActivityIndicator;
class QComboBox;
class QLabel;
class QMenu;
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
class TFrm_SS_SaleInfo3 : public ModuleWindow, public SlipFormParts
{
    Q_OBJECT
public:
    explicit TFrm_SS_SaleInfo3(QWidget *parent = nullptr);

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
    // ---- the shared header: the slip parts, and the template
    QComboBox *Box_ChargeModal;
    // ---- the lines
    grid::DataGrid *cxGrid2;
    db::MemTable FDM_Detail1;
    ActivityIndicator *AID_Detail1;
    // ---- the bottom bar, with the slip buttons
    QLabel *Lb_ShowInfo;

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
    // The checks before a save; the snapshot and the payees to save when they pass.
    bool ValidateBatchSlip(SlipSnapshot &slip);
    void SaveBatch(const SlipSnapshot &slip);

    bool m_payeesListed = false;
    QSet<qint64> m_saved;
    JobSequence m_payeeLoads;
    JobSequence m_lineLoads;
};

// Makes "TFrm_SS_SaleInfo3" known to the module registry, which the ribbon opens it through.
void RegisterBatchSlip();
