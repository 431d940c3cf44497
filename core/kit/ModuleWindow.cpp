#include "core/kit/ModuleWindow.h"

#include "core/shell/FormHelpers.h"

#include <QCloseEvent>

ModuleWindow::ModuleWindow(const QString &caption, QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(caption);
    MakeModuleWindow(this);
}

bool ModuleWindow::HasUnsavedChanges() const
{
    return false;
}

bool ModuleWindow::AskDiscardChanges()
{
    return true;
}

void ModuleWindow::closeEvent(QCloseEvent *event)
{
    if (HasUnsavedChanges() && !AskDiscardChanges()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void MakeModuleWindow(QWidget *window)
{
    // A minimum rather than a resize on every resize event: inside an MDI sub-window the frame
    // sizes the window and honours its minimum.
    window->setMinimumSize(835, 500);
    SetupModuleWindow(window);
}
