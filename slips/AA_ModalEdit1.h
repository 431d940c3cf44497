#pragma once

#include <QDialog>

class SlipFrame;

// The edit window: a modal dialog over one stored slip. It closes after a successful save and then
// reports SlipSaved, so the bill list knows to reload.
class TFrm_AA_ModalEdit1 : public QDialog
{
    Q_OBJECT
    // Set by the creator before the window shows; read by it after the window closed.
    Q_PROPERTY(int BillId MEMBER BillId)
    Q_PROPERTY(int BillType MEMBER BillType)
    Q_PROPERTY(bool SlipSaved MEMBER SlipSaved)
public:
    explicit TFrm_AA_ModalEdit1(QWidget *owner = nullptr);

    int BillId = 0;
    int BillType = 0;
    bool SlipSaved = false;

    SlipFrame *Frame() const { return m_frame; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    SlipFrame *m_frame = nullptr;
};
