#pragma once

#include "core/kit/ListDialog.h"

class QCheckBox;
class QLabel;

// "历史价格": the earlier slip lines of one payment item, newest slip first, paid to the payee of
// the slip being written, or to every payee with "显示全部收款单位" ticked; voided slips are listed
// too. It only shows and exports: a list dialog of the kit on the layout "历史价格主项", every row at
// once, no search, and a grid menu of "刷新" and "表格列配置" only.
class TFrm_Clt_HistoryPrice1 : public ListDialog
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
    QToolButton *SpeedButton2;  // "导出"

protected:
    ListQuery Query() const override;
    QString ListCondition() const override;
    QVariantList ListValues() const override;
    GridBuildOptions ColumnOptions() const override;

private:
    void FormShow();
};

// "项目历史价格" of a slip frame: the history of the current line's item for payee, when there are
// lines.
void ShowPriceHistory(QWidget *owner, db::MemTable &lines, const QString &payee);
