#pragma once

#include "platform/db/MemTable.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
namespace grid {
class DataGrid;
}

// "历史价格": the earlier slip lines of one payment item, newest slip first, paid to the payee of
// the slip being written, or to every payee with "显示全部收款单位" ticked; voided slips are listed
// too. It only shows and exports.
class TFrm_Clt_HistoryPrice1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_HistoryPrice1(QWidget *owner = nullptr);

    // Set by the caller before showing: its lines (the current one is the item asked about), the
    // text of its payee box and the current line's item code.
    db::MemTable *SourceLines = nullptr;
    QString PayeeName;
    QString ItemCode;

    QCheckBox *CheckBox1;  // "显示全部收款单位"
    QLabel *LB_Msg;
    QPushButton *SpeedButton2;  // "导出"
    QPushButton *SpBtClose;     // "退出"
    grid::DataGrid *cxGrid1;
    QMenu *AutoResfreshPop1;
    QAction *Refresh1;  // "刷新" (F5)
    QAction *N5;        // "表格列配置"

    // The lines of the last load.
    db::MemTable FDM_Master1;
    // False until the first load has ended: ticking the box while the window opens loads nothing.
    bool HistoryReady = false;

    void LoadPriceHistory();
    void ConfigureHistoryGrid();

private:
    void FormShow();
};

// "项目历史价格" of a slip frame: the history of the current line's item for payee, when there are
// lines.
void ShowPriceHistory(QWidget *owner, db::MemTable &lines, const QString &payee);
