/*
 * Builds the frame for one stored slip when the dialog is first shown, and lets the dialog end
 * only when no worker is running and the frame agrees. The creator sets BillId and BillType before
 * showing; showEvent hands the id to the frame, and done copies the frame's SlipSaved back to the
 * dialog.
 */
#include "slips/AA_ModalEdit1.h"

#include "slips/SS_SaleInfo1.h"
#include "slips/SS_SaleInfo2.h"
#include "core/shell/FormHelpers.h"
#include "platform/ui/Worker.h"

#include <QVBoxLayout>

TFrm_AA_ModalEdit1::TFrm_AA_ModalEdit1(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Frm_AA_ModalEdit1"));
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    RefuseCloseWhileWorking(this);
}

void TFrm_AA_ModalEdit1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A later show keeps the frame and whatever was typed in it.
    if (m_frame)
        return;
    if (BillType == 0)
        m_frame = new TFrm_SS_SaleInfo1(this);
    else if (BillType == 1)
        m_frame = new TFrm_SS_SaleInfo2(this);
    if (m_frame) {
        layout()->addWidget(m_frame);
        // Mode and id are in place before ResetSlip starts the slip.
        m_frame->EditMode = 1;
        m_frame->SlipId = BillId;
        m_frame->ResetSlip();
    }
    setWindowTitle(QStringLiteral("修改单据"));
    SizeDialogToMainWindow(this);
}

void TFrm_AA_ModalEdit1::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    EnforceMinFormSize(this);
}

void TFrm_AA_ModalEdit1::done(int result)
{
    // Esc and the close box come here too; a window at work stays open until its worker ended.
    if (HasRunningWorkerWithin(this))
        return;
    if (m_frame && !m_frame->MayClose())
        return;
    // Copied before QDialog::done, which emits finished(), so a slot on that signal already sees
    // the right value.
    SlipSaved = m_frame && m_frame->SlipSaved;
    QDialog::done(result);
}
