#pragma once

#include "slips/SaleStatsCondition.h"

#include "core/grid/GridKit.h"
#include "core/kit/ModuleWindow.h"
#include "platform/db/MemTable.h"

#include <QList>

class PopupEdit;
class TFrm_AA_OneQuery;
class TFrm_AA_TwoQuery;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
namespace grid {
class DataGrid;
}

// What the two statistics windows over slip lines share: at the left the conditions on two tabs
// with "全勾" and "全清", the statistics kind and "统计"; at the right a switch, the caption of the
// last run, "导出", "退出" and the grid. "统计" keeps the ticked conditions as the window's
// condition; every run rebuilds the columns from the grid's layout and then loads the rows, "刷新"
// only loads them again. The windows open on this month's slips that are not voided.
class SaleStatsWindow : public ModuleWindow
{
    Q_OBJECT
public:
    struct Setup {
        QString caption;
        QString gridName;
        QStringList kinds;        // captions of the statistics kinds, in order
        QString switchCaption;    // the switch above the grid
        bool switchOn = false;    // the switch when the window opens
        QString exportRight;
        QString lineRemarkCaption;  // the caption of the line remark condition
        bool highlightNumbers = false;
        bool groupCommands = false;  // "收拢" and "展开" in the grid's popup menu
    };
    SaleStatsWindow(const Setup &setup, QWidget *parent = nullptr);
    ~SaleStatsWindow() override;

    // ---- conditions, "统计条件1"
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QCheckBox *CheckBox1;  // 开单日期
    QDateEdit *DateTimePicker1;
    QDateEdit *DateTimePicker2;
    QCheckBox *CheckBox9;  // 作废日期
    QDateEdit *DateTimePicker3;
    QDateEdit *DateTimePicker4;
    QCheckBox *CheckBox4;  // 单据编号
    QLineEdit *Edit2;
    QCheckBox *CheckBox5;  // 开单人
    PopupEdit *Box_KDR;
    QCheckBox *CheckBox3;  // 收款单位
    PopupEdit *Box_Company;
    QCheckBox *CheckBox8;  // 开户银行
    QLineEdit *Edit5;
    QCheckBox *CheckBox10;  // 开户账号
    QLineEdit *Edit3;
    QCheckBox *CheckBox13;  // 税号
    QLineEdit *Edit4;
    QCheckBox *CheckBox14;  // 单据状态
    QComboBox *Box_BillState;
    // ---- "统计条件2"
    QCheckBox *CheckBox6;  // 主管
    PopupEdit *Box_ZG;
    QCheckBox *CheckBox11;  // 会计
    PopupEdit *Box_KJ;
    QCheckBox *CheckBox12;  // 付款人
    PopupEdit *Box_SKR;
    QCheckBox *CheckBox2;  // 业务员
    PopupEdit *Box_YWY;
    QCheckBox *CheckBox7;  // 业务部门
    PopupEdit *Box_Department;
    QCheckBox *CheckBox15;  // 付款方式
    PopupEdit *Box_SKFS;
    QCheckBox *CheckBox16;  // 付款备注
    QLineEdit *Edit1;
    QCheckBox *CheckBox17;  // 项目编号
    QLineEdit *Edit7;
    QCheckBox *CheckBox18;  // 项目名称
    QLineEdit *Edit8;
    QCheckBox *CheckBox19;  // 项目说明 / 付款说明
    QLineEdit *Edit6;

    QGroupBox *RadioGroup1;
    QButtonGroup *RadioButtons;
    QPushButton *SpeedButton26;  // 全勾
    QPushButton *SpeedButton27;  // 全清
    QPushButton *SpeedButton3;   // 统计

    QCheckBox *CheckBox23;
    QLabel *LB_Msg;
    QToolButton *SpeedButton2;  // 导出
    QToolButton *SpBtClose;     // 退出
    grid::DataGrid *cxGrid1;
    db::MemTable FDM_Master1;
    QMenu *PopupMenu1;

    QWidget *PL_OneQuery;
    TFrm_AA_OneQuery *Frm_AA_OneQuery1;
    QWidget *PL_TwoQuery;
    TFrm_AA_TwoQuery *Frm_AA_TwoQuery1;

    // The condition of the last run ("统计" or the opening).
    StatsCondition LastCondition;

    // The chosen statistics kind (index into the kinds).
    int StatsKind() const;
    // "统计": the ticked conditions become the window's condition, then columns and rows anew.
    void RunStatistics();
    // Columns from the layout, then the rows.
    void StartLayout();
    // "刷新": the rows of the last condition under the current kind and switch.
    void StartLoad();
    void ExportGrid();
    void ConfigureGrid();
    // "收拢" / "展开": every group.
    void ExpandGroups(bool expanded);

    // The statement of a load: "select fields from from where where order by order" with params
    // bound in order; and the caption of the run.
    struct StatsStatement {
        QString from;
        QString fields;
        QString order;
        QString where;
        QString message;
        QVariantList params;
    };

protected:
    // The statement of a load, built on the GUI thread from the current choices.
    virtual StatsStatement Statement(const StatsCondition &condition) const = 0;
    virtual GridBuildOptions ColumnOptions() const = 0;

    const Setup &setup() const { return m_setup; }

private:
    QWidget *BuildConditionPane();
    void BuildLookups();
    QList<StatsFilter> TickedFilters() const;

    Setup m_setup;
};
