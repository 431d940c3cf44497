/*
 * Asks for one new value and leaves it in public members for the caller to read. Showing the
 * dialog decides from PatchKind what the box offers: two fixed choices for a negative kind, or
 * names loaded by a job for the others. Each choice carries a number as item data, and confirming
 * copies both number and text out before the dialog closes.
 */
#include "basedata/AA_PatchEdit1.h"

#include "core/data/DataHelpers.h"
#include "core/kit/RunJob.h"
#include "core/shell/FormHelpers.h"
#include "core/session/Globals.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_AA_PatchEdit1::TFrm_AA_PatchEdit1(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("批量更新"));
    Label4 = new QLabel(QStringLiteral("名称："), this);
    BoxGoodsFlag = new QComboBox(this);
    BoxGoodsFlag->setMaxVisibleItems(20);
    BoxGoodsFlag->installEventFilter(this);
    BitBtn2 = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn3 = new QPushButton(QStringLiteral("取消(&C)"), this);
    for (QPushButton *button : {BitBtn2, BitBtn3})
        button->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addWidget(Label4);
    row->addWidget(BoxGoodsFlag, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setFixedSize(360, 110);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_AA_PatchEdit1::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // The choices are filled on show, not here, so the caller can still set PatchKind after
    // construction.
    OnFormShow(this, [this] { FormShow(); });
}

void TFrm_AA_PatchEdit1::FormShow()
{
    if (PatchKind < 0) {
        BoxGoodsFlag->clear();
        BoxGoodsFlag->addItem(QStringLiteral("启用"), 0);
        BoxGoodsFlag->addItem(QStringLiteral("停用"), 1);
        // Index 1 preselects the stop choice, so confirming at once gives PatchValue 1.
        BoxGoodsFlag->setCurrentIndex(1);
        Label4->setText(PatchKind == -10 ? QStringLiteral("更新付款项目停用标志为：")
                                         : QStringLiteral("更新收款单位停用标志为："));
        return;
    }
    PatchTable = QStringLiteral("aa_unit");
    PatchKeyColumn = QStringLiteral("unitid");
    PatchTextColumn = QStringLiteral("unit_name");
    PatchCondition = QStringLiteral("useflag=0");
    Label4->setText(QStringLiteral("更新项目单位为："));
    LoadPatchChoices();
}

void TFrm_AA_PatchEdit1::LoadPatchChoices()
{
    RunJob(this, {WaitLoadingText, QStringLiteral("T_31120")},
           [table = PatchTable, key = PatchKeyColumn, condition = PatchCondition] {
               db::MemTable rows;
               LoadTableData(rows, 0, table, QStringLiteral("name,") + key, QStringLiteral(" name asc"), 1, condition);
               return rows;
           },
           [this](db::MemTable rows) {
               FDM_Master1 = std::move(rows);
               FillPatchChoices();
           });
}

void TFrm_AA_PatchEdit1::FillPatchChoices()
{
    BoxGoodsFlag->clear();
    // The blank first entry carries 0, so confirming an untouched list yields PatchValue 0 and an
    // empty PatchText.
    BoxGoodsFlag->addItem(QString(), 0);
    for (int row = 0; row < FDM_Master1.rowCount(); ++row)
        BoxGoodsFlag->addItem(FDM_Master1.value(row, QStringLiteral("name")).toString(),
                              FDM_Master1.value(row, PatchKeyColumn).toInt());
    FDM_Master1.clear();
    BoxGoodsFlag->setCurrentIndex(0);
}

void TFrm_AA_PatchEdit1::BitBtn2Click()
{
    PatchValue = BoxGoodsFlag->currentData().toInt();
    PatchText = BoxGoodsFlag->currentText();
    // Set only here: cancelling leaves PatchConfirmed as it was, 0 in a fresh dialog.
    PatchConfirmed = 1;
    accept();
}

bool TFrm_AA_PatchEdit1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == BoxGoodsFlag && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter only moves the focus to the confirm button; returning true keeps the key from
            // the box and the dialog.
            BitBtn2->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
