/*
 * Builds the list panel first, then gives it the setup shared by module windows.
 */
#include "core/kit/ListWindow.h"

#include "core/kit/ModuleWindow.h"

ListWindow::ListWindow(const QString &caption, const QString &gridName, const QStringList &searchChoices,
                       QWidget *parent)
    : ListPanel(caption, gridName, searchChoices, parent)
{
    MakeModuleWindow(this);
}
