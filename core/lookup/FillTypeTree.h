#pragma once

#include <QMetaType>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
namespace db {
class MemTable;
}

// What each node of a category tree carries (in the item's Qt::UserRole).
struct TypeNodeData {
    int id = 0;
    int parentid = -1;  // -1 for a top category
    QString name;
    QString levelcode;
    QString tablecode;
};
Q_DECLARE_METATYPE(TypeNodeData)

// Builds the category tree of the rows of dataset (fields keyField, parentid, name, levelcode,
// tablecode): each row under the row its parentid names, in the rows' order; with withRoot a first
// node "全部" (id -1) holds the top categories and is expanded one level, otherwise the tree ends
// fully collapsed. A row whose parent is missing, or that would end up inside itself (its own parent,
// or a cycle of parents), stays at the top level.
void FillTypeTree(const db::MemTable &dataset, int withRoot, QTreeWidget *tree, const QString &keyField);

// Builds a flat tree of the rows of names (fields keyField, name): a first node "全部" (id -1) holding
// one node per row in the rows' order (its id and name), fully expanded.
void FillNameTree(const db::MemTable &names, QTreeWidget *tree, const QString &keyField);

// The data of a node built by FillTypeTree or FillNameTree.
TypeNodeData TypeNodeOf(const QTreeWidgetItem *item);
