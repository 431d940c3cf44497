/*
 * Hosts one slip entry frame, chosen by kind, in a module window whose whole area it fills. The
 * frame is built in the constructor but reset only at the first show. Questions about unsaved
 * changes and closing are passed on to it.
 */
#include "slips/AA_ModalAdd1.h"

#include "slips/SS_SaleInfo1.h"
#include "slips/SS_SaleInfo2.h"

#include <QMenu>
#include <QVBoxLayout>

TFrm_AA_ModalAdd1::TFrm_AA_ModalAdd1(int kind, QWidget *owner)
    : ModuleWindow(CaptionOf(kind), owner)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("Frm_AA_ModalAdd1"));
    Pop_CopyData = new QMenu(this);
    Pop_CopyData->setObjectName(QStringLiteral("Pop_CopyData"));
    N1 = Pop_CopyData->addAction(QStringLiteral("复制单据"), this, &TFrm_AA_ModalAdd1::CopyData);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (kind == 0)
        m_frame = new TFrm_SS_SaleInfo1(this);
    else if (kind == 1)
        m_frame = new TFrm_SS_SaleInfo2(this);
    // A kind other than 0 or 1 creates no frame, so the other methods test m_frame first.
    if (m_frame) {
        m_frame->EditMode = 0;
        m_frame->SlipId = 0;
        layout->addWidget(m_frame);
    }
}

QString TFrm_AA_ModalAdd1::CaptionOf(int kind)
{
    return kind == 1 ? QStringLiteral("无明细付款开单") : QStringLiteral("有明细付款开单");
}

void TFrm_AA_ModalAdd1::showEvent(QShowEvent *event)
{
    ModuleWindow::showEvent(event);
    if (m_started || !m_frame)
        return;
    // Set before the reset, so a later show event does not reset a slip already being filled in.
    m_started = true;
    m_frame->ResetSlip();
}

bool TFrm_AA_ModalAdd1::HasUnsavedChanges() const
{
    return m_frame && m_frame->HasUnsavedChanges();
}

bool TFrm_AA_ModalAdd1::AskDiscardChanges()
{
    return !m_frame || m_frame->MayClose();
}

void TFrm_AA_ModalAdd1::CopyData()
{
    if (m_frame)
        m_frame->ResetSlip();
}
