/*
 * Turns rows of a table into tree nodes, each carrying its TypeNodeData in the item's user role,
 * where TypeNodeOf reads it back. FillTypeTree works in two passes: it first creates a top-level
 * node per row and indexes it by id, then moves the nodes under their parents, so a child may come
 * before its parent in the data. FillNameTree needs no second pass, as its nodes go straight under
 * the root.
 */
#include "core/lookup/FillTypeTree.h"

#include "platform/db/MemTable.h"

#include <QApplication>
#include <QHash>
#include <QStyle>
#include <QTreeWidget>

namespace {
// The open folder is added for the Selected mode, so the selected node looks open whether or not
// it is expanded.
QIcon NodeIcon()
{
    QStyle *style = QApplication::style();
    QIcon icon = style->standardIcon(QStyle::SP_DirClosedIcon);
    icon.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    return icon;
}

// A node of data under parent (a tree or a node).
template <class Parent>
QTreeWidgetItem *NewNode(Parent *parent, const TypeNodeData &data, const QIcon &icon)
{
    auto *item = new QTreeWidgetItem(parent, {data.name});
    item->setData(0, Qt::UserRole, QVariant::fromValue(data));
    item->setIcon(0, icon);
    return item;
}

// An item counts as within itself, which is how a row naming itself as parent is caught.
bool IsWithin(const QTreeWidgetItem *item, const QTreeWidgetItem *ancestor)
{
    for (const QTreeWidgetItem *node = item; node; node = node->parent())
        if (node == ancestor)
            return true;
    return false;
}
} // namespace

// A null item, such as no current selection, gives the default data: id 0, parentid -1 and empty
// texts.
TypeNodeData TypeNodeOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole).value<TypeNodeData>() : TypeNodeData();
}

void FillTypeTree(const db::MemTable &dataset, int withRoot, QTreeWidget *tree, const QString &keyField)
{
    tree->clear();
    tree->setUpdatesEnabled(false);
    const QIcon icon = NodeIcon();
    QHash<int, QTreeWidgetItem *> index;
    if (withRoot) {
        const TypeNodeData root{-1, -1, QStringLiteral("全部"), QStringLiteral("-1"), QStringLiteral("-1")};
        index.insert(-1, NewNode(tree, root, icon));
    }
    QList<QTreeWidgetItem *> rows;
    for (int row = 0; row < dataset.rowCount(); ++row) {
        const QVariant parent = dataset.value(row, QStringLiteral("parentid"));
        TypeNodeData data;
        data.id = dataset.value(row, keyField).toInt();
        // A null parent becomes -1, the id of the root node. Without a root the index has no -1,
        // so the row stays at the top.
        data.parentid = parent.isNull() ? -1 : parent.toInt();
        data.name = dataset.value(row, QStringLiteral("name")).toString();
        data.levelcode = dataset.value(row, QStringLiteral("levelcode")).toString();
        data.tablecode = dataset.value(row, QStringLiteral("tablecode")).toString();
        QTreeWidgetItem *node = NewNode(tree, data, icon);
        index.insert(data.id, node);
        rows << node;
    }
    // Rows move under their parents in the rows' order, so children keep the order of the data.
    for (QTreeWidgetItem *node : std::as_const(rows)) {
        QTreeWidgetItem *parent = index.value(TypeNodeOf(node).parentid);
        // Stops cycles. If row 1 names 2 and row 2 names 1, node 1 moves under 2 first; then 2
        // would go under its own child, so it stays at the top.
        if (!parent || IsWithin(parent, node))
            continue;
        // The node must be taken out first, because Qt's addChild ignores an item that still
        // belongs to a tree.
        QTreeWidgetItem *taken = node->parent() ? node->parent()->takeChild(node->parent()->indexOfChild(node))
                                                : tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
        parent->addChild(taken);
    }
    tree->collapseAll();
    if (withRoot && tree->topLevelItemCount() > 0)
        tree->topLevelItem(0)->setExpanded(true);
    tree->setUpdatesEnabled(true);
}

void FillNameTree(const db::MemTable &names, QTreeWidget *tree, const QString &keyField)
{
    tree->clear();
    const QIcon icon = NodeIcon();
    QTreeWidgetItem *root = NewNode(tree, {-1, -1, QStringLiteral("全部"), QStringLiteral("-1"), QStringLiteral("-1")}, icon);
    for (int row = 0; row < names.rowCount(); ++row) {
        TypeNodeData data;
        data.id = names.value(row, keyField).toInt();
        // parentid keeps its default of -1, which matches the root the node is placed under.
        data.name = names.value(row, QStringLiteral("name")).toString();
        NewNode(root, data, icon);
    }
    tree->expandAll();
}
