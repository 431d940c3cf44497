/*
 * Runs a list panel as a modal window: exec() waits in a nested event loop, and hiding the window
 * ends that loop.
 */
#include "core/kit/ListDialog.h"

#include "core/shell/FormHelpers.h"

#include <QEventLoop>

ListDialog::ListDialog(const QString &caption, const QString &gridName, const QStringList &searchChoices,
                       QWidget *owner)
    : ListPanel(caption, gridName, searchChoices, owner)
{
    setWindowFlag(Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    SetupGridDialog(this);
}

void ListDialog::exec()
{
    QEventLoop loop;
    // Set before show() and cleared afterwards, so a hide outside exec() finds no loop to quit.
    m_loop = &loop;
    show();
    loop.exec(QEventLoop::DialogExec);
    m_loop = nullptr;
}

void ListDialog::hideEvent(QHideEvent *event)
{
    ListPanel::hideEvent(event);
    if (m_loop)
        m_loop->quit();
}
