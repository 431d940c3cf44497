#pragma once

#include "platform/db/MemTable.h"

#include <QDialog>
#include <QString>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// One of the two category trees, loaded whole. In maintenance mode (PickMode 0, from the ribbon)
// the operator adds, changes and deletes categories through the category editor; in pick mode
// (PickMode 1, from a catalog's batch change of the category) the operator picks one node, the
// root "全部" (key -1) included, and the caller reads it from PickedNode() when PickedFlag is 1.
class TFrm_Clt_TreeList : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int PickMode MEMBER PickMode)
    Q_PROPERTY(QString TypeTable MEMBER TypeTable)
    Q_PROPERTY(QString TypeKeyField MEMBER TypeKeyField)
public:
    explicit TFrm_Clt_TreeList(QWidget *owner = nullptr);

    int PickMode = 0;
    QString TypeTable;
    QString TypeKeyField;
    int PickedFlag = 0;

    db::MemTable FDM_Master1;
    QPushButton *SpBtAdd1;  // "新增同级"
    QPushButton *SpBtAdd2;  // "新增下级"
    QPushButton *SpBtEdit;  // "修改"
    QPushButton *SpBtDelete;  // "删除"
    QPushButton *SpeedButton1;  // "开始更新", shown by pick-mode callers
    QPushButton *SpBtClose;  // "退出"
    QTreeWidget *TreeView1;
    QMenu *AutoResfreshPop1;
    QAction *N6;  // "刷新"
    QAction *N4;  // "全部删除"

    // Hides the maintenance commands and shows "开始更新", as the batch change of a catalog wants.
    void PreparePick();
    // The node the operator selected; nullptr when none is (every command then acts as on no node).
    QTreeWidgetItem *SelectedNode() const;
    // The key and name of the picked node: -1 and "全部" for the root.
    int PickedKey() const;
    QString PickedName() const;

    void LoadTree();
    void SpBtAdd1Click();
    void SpBtAdd2Click();
    void SpBtEditClick();
    void SpBtDeleteClick();
    void N4Click();
    void PickNode();

private:
    // The right of operation (新增, 修改 or 删除) on this window's table; refused with the notice.
    bool MayDo(const QString &operation);
    void OpenEditor(int mode, int parentId, const QTreeWidgetItem *changed);
};
