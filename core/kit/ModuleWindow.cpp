#include "core/kit/ModuleWindow.h"

#include "core/shell/FormHelpers.h"

ModuleWindow::ModuleWindow(const QString &caption, QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(caption);
    MakeModuleWindow(this);
}

void MakeModuleWindow(QWidget *window)
{
    // A minimum rather than a resize on every resize event: inside an MDI sub-window the frame
    // sizes the window and honours its minimum.
    window->setMinimumSize(835, 500);
    SetupModuleWindow(window);
}
