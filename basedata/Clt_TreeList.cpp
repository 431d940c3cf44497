/*
 * Shows a category table as a tree and either maintains it or lets the operator pick a node.
 * LoadTree reads the whole table, keeps the rows in FDM_Master1 and builds the nodes from them.
 * The add and change commands check the right, work out the parent from the selection and go
 * through OpenEditor, which reloads after a save; the delete commands call the database first and
 * then take the nodes away without reloading. In pick mode PickNode accepts the dialog, and
 * PickedKey and PickedName read the selection. TypeTable and TypeKeyField must be set before the
 * window is shown.
 */
#include "basedata/Clt_TreeList.h"

#include "basedata/CategorySave.h"
#include "basedata/Clt_TreeEdit1.h"
#include "core/data/DataHelpers.h"
#include "core/kit/RunJob.h"
#include "core/lookup/FillTypeTree.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/FlatButton.h"
#include "core/shell/Rights.h"
#include "core/session/Globals.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFrm_Clt_TreeList::TFrm_Clt_TreeList(QWidget *owner)
    : QDialog(owner)
{
    SpBtAdd1 = FlatButton(QStringLiteral("新增同级"), this);
    SpBtAdd2 = FlatButton(QStringLiteral("新增下级"), this);
    SpBtEdit = FlatButton(QStringLiteral("修改"), this);
    SpBtDelete = FlatButton(QStringLiteral("删除"), this);
    SpeedButton1 = FlatButton(QStringLiteral("开始更新"), this);
    SpeedButton1->hide();
    SpBtClose = FlatButton(QStringLiteral("退出"), this);
    auto *top = new QHBoxLayout;
    for (QPushButton *button : {SpBtAdd1, SpBtAdd2, SpBtEdit, SpBtDelete})
        top->addWidget(button);
    top->addStretch();
    top->addWidget(SpeedButton1);
    top->addWidget(SpBtClose);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setToolTip(QStringLiteral("单击右键操作"));
    // Every command works on one category.
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    AutoResfreshPop1 = new QMenu(this);
    N6 = AutoResfreshPop1->addAction(QStringLiteral("刷新"), this, &TFrm_Clt_TreeList::LoadTree);
    N6->setShortcut(Qt::Key_F5);
    // Adding the action to the dialog as well makes F5 work while the popup menu is closed.
    addAction(N6);
    N4 = AutoResfreshPop1->addAction(QStringLiteral("全部删除"), this, &TFrm_Clt_TreeList::N4Click);
    AutoResfreshPop1->addSeparator();
    AutoResfreshPop1->addAction(QStringLiteral("展开全部"), TreeView1, &QTreeWidget::expandAll);
    AutoResfreshPop1->addAction(QStringLiteral("只显示第一级"), TreeView1, &QTreeWidget::collapseAll);
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { AutoResfreshPop1->popup(TreeView1->viewport()->mapToGlobal(at)); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(TreeView1, 1);
    setMinimumSize(470, 500);

    connect(SpBtAdd1, &QPushButton::clicked, this, &TFrm_Clt_TreeList::SpBtAdd1Click);
    connect(SpBtAdd2, &QPushButton::clicked, this, &TFrm_Clt_TreeList::SpBtAdd2Click);
    connect(SpBtEdit, &QPushButton::clicked, this, &TFrm_Clt_TreeList::SpBtEditClick);
    connect(SpBtDelete, &QPushButton::clicked, this, &TFrm_Clt_TreeList::SpBtDeleteClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrm_Clt_TreeList::PickNode);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &TFrm_Clt_TreeList::PickNode);
    connect(SpBtClose, &QPushButton::clicked, this, &QDialog::reject);
    // Loading waits until the window is shown, which gives the caller time to set the table and
    // the mode.
    OnFormShow(this, [this] { LoadTree(); });
}

// Call this before showing the window: LoadTree reads PickMode when it fills the tree. "刷新" and
// the expand and collapse entries stay available.
void TFrm_Clt_TreeList::PreparePick()
{
    PickMode = 1;
    for (QPushButton *button : {SpBtAdd1, SpBtAdd2, SpBtEdit, SpBtDelete})
        button->hide();
    N4->setVisible(false);
    SpeedButton1->show();
}

void TFrm_Clt_TreeList::LoadTree()
{
    // The job works on its own copy of the table name and returns the rows by value, so it touches
    // no member of the window; only the second function updates the members and the tree.
    const QString table = TypeTable;
    RunJob(this, {WaitLoadingText, QStringLiteral("T_31050")},
           [table] {
               db::MemTable rows;
               LoadTableData(rows, 0, table, QStringLiteral("*"), QStringLiteral("tablecode asc"), 1, QString());
               return rows;
           },
           [this](db::MemTable rows) {
               FDM_Master1 = std::move(rows);
               FillTypeTree(FDM_Master1, PickMode == 1 ? 1 : 0, TreeView1, TypeKeyField);
               TreeView1->setFocus();
           });
}

// Builds the right code from a module and an index: "修改" on aa_goodstype gives module 7 and index
// 4, "新增" on aa_companytype gives 4 and 3. Any operation other than "新增" and "修改" is taken as a
// delete, index 5, and the same word goes into the refusal text, so pass it exactly as written
// here.
bool TFrm_Clt_TreeList::MayDo(const QString &operation)
{
    const bool goods = TypeTable == QLatin1String("aa_goodstype");
    if (!goods && TypeTable != QLatin1String("aa_companytype"))
        return true;
    const int module = goods ? 7 : 4;
    const int index = operation == QLatin1String("新增") ? 3 : operation == QLatin1String("修改") ? 4 : 5;
    return CheckRight(RightCode(module, index),
                      RightRefusalText(RefusalPathStaff, goods ? QStringLiteral("付款项目分类") : QStringLiteral("收款单位分类"),
                                       operation));
}

// Runs the editor modally for one category. Pass changed only for mode 2; its id, name and code
// are filled in before exec(), because the editor takes its baseline from the boxes when it is
// shown.
void TFrm_Clt_TreeList::OpenEditor(int mode, int parentId, const QTreeWidgetItem *changed)
{
    TFrm_Clt_TreeEdit1 editor(this);
    editor.CategoryEditMode = mode;
    editor.ParentId = parentId;
    editor.TypeTable = TypeTable;
    editor.TypeKeyField = TypeKeyField;
    if (changed) {
        const TypeNodeData node = TypeNodeOf(changed);
        editor.CategoryId = node.id;
        editor.Edit1->setText(node.name);
        editor.Edit2->setText(node.tablecode);
    }
    editor.exec();
    // SavedFlag counts rather than the dialog's result, since the operator may save several
    // categories and then leave with cancel.
    if (editor.SavedFlag)
        LoadTree();
}

void TFrm_Clt_TreeList::SpBtAdd1Click()
{
    if (!MayDo(QStringLiteral("新增")))
        return;
    const QTreeWidgetItem *selected = SelectedNode();
    // A sibling shares the parent of the selected node. With nothing selected, or a node that has
    // no parent, the new category gets parent -1.
    const QTreeWidgetItem *parent = selected ? selected->parent() : nullptr;
    OpenEditor(0, parent ? TypeNodeOf(parent).id : -1, nullptr);
}

void TFrm_Clt_TreeList::SpBtAdd2Click()
{
    if (!MayDo(QStringLiteral("新增")))
        return;
    const QTreeWidgetItem *selected = SelectedNode();
    // Here the selected node itself becomes the parent; without a selection the category is added
    // under -1.
    OpenEditor(1, selected ? TypeNodeOf(selected).id : -1, nullptr);
}

void TFrm_Clt_TreeList::SpBtEditClick()
{
    if (!MayDo(QStringLiteral("修改")))
        return;
    const QTreeWidgetItem *selected = SelectedNode();
    if (!selected)
        return;
    OpenEditor(2, selected->parent() ? TypeNodeOf(selected->parent()).id : -1, selected);
}

void TFrm_Clt_TreeList::SpBtDeleteClick()
{
    if (!MayDo(QStringLiteral("删除")))
        return;
    QTreeWidgetItem *selected = SelectedNode();
    if (!selected || !AskYesNo(QStringLiteral("是否确定删除数据？")))
        return;
    // A node with children is refused before the database is called, judged by the tree as it was
    // last loaded.
    if (selected->childCount() > 0) {
        ShowInfoBox(QStringLiteral("该类别包含下级分类，请先删除下级分类！"));
        return;
    }
    const QString failure = DeleteCategory(TypeTable, TypeKeyField, TypeNodeOf(selected).id);
    if (!failure.isEmpty()) {
        ShowInfoBox(failure);
        return;
    }
    // Deleting a QTreeWidgetItem also takes it out of its tree, so no reload is needed. It comes
    // last because the node's id is needed for the database call, and on failure the node has to
    // stay.
    delete selected;
}

void TFrm_Clt_TreeList::N4Click()
{
    if (!MayDo(QStringLiteral("删除")) || !AskYesNo(QStringLiteral("是否确定删除所有数据？")))
        return;
    const QString failure = DeleteAllCategories(TypeTable, TypeKeyField);
    if (!failure.isEmpty()) {
        ShowInfoBox(failure);
        return;
    }
    // The tree is emptied only once the database call reports no failure; after a failure it stays
    // as it was.
    TreeView1->clear();
}

void TFrm_Clt_TreeList::PickNode()
{
    // Double clicks arrive here in both modes, so maintenance mode has to ignore them.
    if (PickMode != 1)
        return;
    if (!SelectedNode()) {
        ShowInfoBox(QStringLiteral("请先选择类别！"));
        return;
    }
    // Tells the caller that a node was picked; leaving by "退出" does not set it.
    PickedFlag = 1;
    accept();
}

QTreeWidgetItem *TFrm_Clt_TreeList::SelectedNode() const
{
    // The current node alone is no choice: the tree makes its first node current when it takes the
    // focus after a load, without the operator picking it.
    const QList<QTreeWidgetItem *> selected = TreeView1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

int TFrm_Clt_TreeList::PickedKey() const
{
    const QTreeWidgetItem *item = SelectedNode();
    // Both the root "全部" and no selection give -1. PickNode refuses an empty selection, so after a
    // pick -1 means the root.
    return item ? TypeNodeOf(item).id : -1;
}

QString TFrm_Clt_TreeList::PickedName() const
{
    const QTreeWidgetItem *item = SelectedNode();
    return item ? TypeNodeOf(item).name : QString();
}
