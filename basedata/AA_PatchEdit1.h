#pragma once

#include "platform/db/MemTable.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

// "批量更新": the new value of one field for the ticked rows of a catalog: the stop flag of payees
// (PatchKind -11) or payment items (-10), or the unit of payment items (2, from the units in use).
// The caller reads PatchConfirmed, PatchValue, PatchTextColumn and PatchText after it closed.
class TFrm_AA_PatchEdit1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_AA_PatchEdit1(QWidget *owner = nullptr);

    int PatchKind = -11;
    int PatchConfirmed = 0;
    int PatchValue = 0;
    QString PatchTable;
    QString PatchKeyColumn;
    QString PatchCondition;
    QString PatchTextColumn;
    QString PatchText;

    db::MemTable FDM_Master1;
    QLabel *Label4;
    QComboBox *BoxGoodsFlag;
    QPushButton *BitBtn2;  // "确定(&O)"
    QPushButton *BitBtn3;  // "取消(&C)"

    void BitBtn2Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void LoadPatchChoices();
    void FillPatchChoices();
};
