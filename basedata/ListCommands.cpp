/*
 * Gives base-data lists their command buttons and a shared delete for ticked rows. AddListCommands
 * creates and places the buttons but connects only "退出"; the list connects the others itself and
 * checks the right before calling DeleteTickedUnlessUsed.
 */
#include "basedata/ListCommands.h"

#include "basedata/UsedRowDelete.h"
#include "core/kit/ListPanel.h"
#include "core/kit/RowAction.h"
#include "core/start/Globals.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

QToolButton *CommandButton(const char *name, const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setAutoRaise(true);
    return button;
}

} // namespace

ListCommands AddListCommands(QHBoxLayout *toolBar, QWidget *parent)
{
    // The buttons fill the struct by position, so their order must match its members.
    ListCommands commands{CommandButton("SpBtAdd", QStringLiteral("新增"), parent),
                          CommandButton("SpBtEdit", QStringLiteral("修改"), parent),
                          CommandButton("SpBtDelete", QStringLiteral("删除"), parent),
                          CommandButton("SpBtClose", QStringLiteral("退出"), parent)};
    // Inserting at 0, 1 and 2 pushes what the row already holds to the right, while "退出" is
    // appended after it.
    toolBar->insertWidget(0, commands.SpBtAdd);
    toolBar->insertWidget(1, commands.SpBtEdit);
    toolBar->insertWidget(2, commands.SpBtDelete);
    toolBar->addWidget(commands.SpBtClose);
    QObject::connect(commands.SpBtClose, &QToolButton::clicked, parent, &QWidget::close);
    return commands;
}

void DeleteTickedUnlessUsed(ListPanel *list, const QString &table, const QString &keyField)
{
    if (list->FDM_Master1.isEmpty())
        return;
    const QList<int> rows = list->cxGrid1->selectedRows();
    if (!AskYesNo(QStringLiteral("是否确定删除？")) || rows.isEmpty())
        return;
    RunRowAction(list, {WaitDeletingText, QStringLiteral("B_11002"), QStringLiteral("删除失败！"), list->cxGrid1},
                 list->cxGrid1, list->FDM_Master1, rows,
                 {keyField,
                  [table, keyField](const RowValues &row) {
                      // Runs for one row at a time and finds the record by its key value;
                      // NameUsesOf supplies the places where a name of this table may be in use.
                      return DeleteUnlessUsed(table, keyField, row.value(keyField).toLongLong(), NameUsesOf(table));
                  }},
                 [list, keyField](const RowActionResult &result) {
                     // Only the rows reported as done leave the grid and FDM_Master1. They are
                     // found by key, not by row number, since numbers shift as rows disappear.
                     RemoveRowsByKey(list->cxGrid1, list->FDM_Master1, keyField, result.doneKeys);
                 });
}
