#pragma once

#include "platform/db/MemTable.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QToolButton;
namespace grid {
class DataGrid;
}

// "表格列配置": the operator edits the captions, widths, order and visibility of one grid's columns,
// saves them as an own layout or restores the defaults. Opened by OpenGridConfig; the caller reads
// GridCfgChanged afterwards.
class TFrm_Clt_GridCfg : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_GridCfg(QWidget *owner = nullptr);
    ~TFrm_Clt_GridCfg() override;

    // Set by the caller before showing.
    QString GridCfgGridName;
    // "默认配置" or "自定义配置", after each load.
    QString GridCfgKindText;
    // 1 after a save or a restore.
    int GridCfgChanged = 0;

    // The rows being edited, a copy of the layout's rows.
    db::MemTable FDM_Master1;

    grid::DataGrid *cxGrid1;
    QToolButton *SpeedButton7;
    QPushButton *BitBtn1;
    QPushButton *BitBtn3;

    void FormShow();
    void BitBtn1Click();
    void SpeedButton7Click();

private:
    void StartLoadWorker();
    // Refuses a row without width or order, with the focus on the empty cell.
    bool CheckRowsComplete();
    void PostPendingEdit();
};
