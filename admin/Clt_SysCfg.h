#pragma once

#include "platform/db/MemTable.h"

#include <QDialog>

class ActivityIndicator;
class QPushButton;
class QTabWidget;
class SysCfgSwitchPanel;
namespace grid {
class DataGrid;
}

// The system settings ("系统设置"), for administrators: the settings of xt_accountset on "功能设置"
// and the numbering rules of xt_billconfig on "编号设置", saved together in one request of the save
// engine (one transaction, one log row when a row changed). After a successful save the window
// closes with SavedFlag set, and the main window reloads the settings, so they take effect at once.
class TFrm_Clt_SysCfg : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool SavedFlag READ savedFlag)
public:
    explicit TFrm_Clt_SysCfg(QWidget *owner = nullptr);
    ~TFrm_Clt_SysCfg() override;

    db::MemTable FDM_Master1;  // the settings rows
    db::MemTable FDM_Master2;  // the numbering rules
    // 1 once the settings were saved.
    int SettingsSavedFlag = 0;
    bool savedFlag() const { return SettingsSavedFlag == 1; }

    QTabWidget *PageControl1;
    SysCfgSwitchPanel *cxGDBTV_M1;
    grid::DataGrid *cxGrid2;
    ActivityIndicator *AID_Tree;  // turns while the rules load
    QPushButton *BitBtn4;  // "保存(&S)"
    QPushButton *BitBtn1;  // "退出(&C)"

    void BitBtn4Click();

private:
    void FormShow();
    void StartSettingsSave();
};
