#pragma once

#include <QWidget>

// The base of every module window, an MDI child of the main window: it opens at the main window's
// client size and never smaller than 835 x 500, selects its bottom tab whenever it becomes active
// and removes the tab when it goes, closes on Esc, refuses to close while one of its jobs runs,
// and frees itself when closed. The derived window names itself by its caption.
//
// A window that holds typed work until it is saved says so through HasUnsavedChanges and asks
// its own question in AskDiscardChanges: its close box, Esc, its tab's close button and the end of
// the program all ask there before that work is thrown away.
class ModuleWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ModuleWindow(const QString &caption, QWidget *parent = nullptr);

    // Whether closing now would throw away typed work that is not saved.
    virtual bool HasUnsavedChanges() const;
    // The window's own question before its unsaved work goes; true when the operator lets it go.
    virtual bool AskDiscardChanges();

protected:
    void closeEvent(QCloseEvent *event) override;
};

// Makes window a module window as above (for kit windows that derive from another base).
void MakeModuleWindow(QWidget *window);
