#pragma once

#include "platform/db/MemTable.h"

#include <QDialog>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TFrm_AA_OneQuery;
class TFrm_AA_TwoQuery;
namespace grid {
class DataGrid;
}

// "编辑模板明细": the lines of one payment template, typed, picked through the item, unit and
// payment-way lookups of their cells, or taken many at once from the item selection of the slips
// (F2); each line's amount follows its quantity and price. "保存(&S)" stores the inserted, changed and
// deleted lines in one transaction; leaving with unsaved lines asks first.
class TFrm_AA_ChargeModalEdit1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_AA_ChargeModalEdit1(QWidget *owner = nullptr);

    // Set by the template window before showing.
    qint64 TemplateId = 0;
    QString TemplateName;
    // 1 once the lines were saved.
    int TemplateSavedFlag = 0;

    // The lines being edited; their change log is what a save stores.
    db::MemTable FDM_Detail1;

    QLabel *Label1;
    QPushButton *SpBtAdd;
    QPushButton *SpBtDelete;
    QPushButton *SpdOperator;
    QLabel *LB_Hint;
    grid::DataGrid *cxGrid2;
    QPushButton *BitBtn1;  // "保存(&S)"
    QPushButton *BitBtn3;  // "退出(&C)"
    QWidget *PL_OneQuery;
    TFrm_AA_OneQuery *Frm_AA_OneQuery1;
    QWidget *PL_TwoQuery;
    TFrm_AA_TwoQuery *Frm_AA_TwoQuery1;
    QMenu *DetailPop1;
    QAction *N1;   // 表格列配置
    QAction *N3;   // 新增一行
    QAction *N4;   // 插入一行
    QAction *N5;   // 删除一行
    QAction *N13;  // 删除全部行
    QAction *N11;  // 批量选择收费项目

    void LoadTemplateEditor();
    // "保存(&S)": refuses a line without an item code, else saves on a worker and closes when done.
    void CheckTemplateLines();
    // "批量选择收费项目": the item selection of the slips fills the lines.
    void SelectItems();
    void ConfigureColumns();

protected:
    // "退出(&C)", Esc and the close box all come here.
    void reject() override;

private:
    void BuildTemplateLineColumns(db::MemTable layout, const QStringList &lineRemarks);
};

// Stores the changes of lines (inserted, edited, deleted since the load) as the lines of template
// templateId in one transaction; the empty text on success, else the message to show.
QString SaveTemplateLines(const db::MemTable &lines, qint64 templateId, const QString &templateName);
