#pragma once

#include "core/kit/ModuleWindow.h"

class QAction;
class QMenu;
class SlipFrame;

// The new-slip window: an MDI child holding the frame of one slip kind, open for one slip after
// another. Its kind is fixed when it is made, so a later change of the ribbon's slip kind (another
// window opening) never changes what this window resets to.
class TFrm_AA_ModalAdd1 : public ModuleWindow
{
    Q_OBJECT
public:
    // kind 0 slip with lines, 1 without.
    TFrm_AA_ModalAdd1(int kind, QWidget *owner = nullptr);

    int SlipKind() const { return m_kind; }
    SlipFrame *Frame() const { return m_frame; }

    QMenu *Pop_CopyData;
    QAction *N1;  // 复制单据

    // "复制单据": the frame starts again and takes over the slip named by the copy ids; what was
    // typed is discarded. The main window calls it when the window of the copied slip's kind is open.
    Q_INVOKABLE void CopyData();

    // The window's caption for a slip kind.
    static QString CaptionOf(int kind);

    // A typed slip not saved yet; the frame asks before it goes.
    bool HasUnsavedChanges() const override;
    bool AskDiscardChanges() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_kind;
    SlipFrame *m_frame = nullptr;
    bool m_started = false;
};
