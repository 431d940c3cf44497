#pragma once

#include <QString>

class ListPanel;
class QHBoxLayout;
class QToolButton;
class QWidget;

// The flat command buttons of the base-data lists: "新增", "修改", "删除" before the search and
// "退出" at the right of the row above the grid.
struct ListCommands {
    QToolButton *SpBtAdd;
    QToolButton *SpBtEdit;
    QToolButton *SpBtDelete;
    QToolButton *SpBtClose;
};

ListCommands AddListCommands(QHBoxLayout *toolBar, QWidget *parent);

// "删除" of a base-data list, after its right was checked: asks, then deletes the ticked rows of
// table (key column keyField) from the last to the first, keeping those whose name is still in use
// (see UsedRowDelete.h); the rows kept are listed in the failure list.
void DeleteTickedUnlessUsed(ListPanel *list, const QString &table, const QString &keyField);
