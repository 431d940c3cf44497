/*
 * Builds a two-level tree of period names and turns the picked one into an SQL condition. A node's
 * text is itself the key given to BuildQuickFilterCondition, so changing a text changes the query.
 */
#include "core/grid/DateTree.h"

#include "core/grid/GridKit.h"

#include <QTreeWidget>

void FillDateTree(QTreeWidget *tree, const QStringList &extraNodes)
{
    auto *all = new QTreeWidgetItem(tree, {QStringLiteral("全部")});
    const QStringList periods = {QStringLiteral("今日"), QStringLiteral("昨日"), QStringLiteral("本周"),
                                 QStringLiteral("上周"), QStringLiteral("本月"), QStringLiteral("上月"),
                                 QStringLiteral("今年"), QStringLiteral("去年")};
    for (const QString &node : periods + extraNodes)
        new QTreeWidgetItem(all, {node});
    tree->expandAll();
    tree->setCurrentItem(all->child(0));
}

QString DateTreeCondition(const QTreeWidget *tree, const QString &dateField)
{
    const QTreeWidgetItem *node = tree->currentItem();
    // The root alone has no parent, so it yields no condition, just as no selection does.
    if (!node || !node->parent())
        return QString();
    return QStringLiteral(" and ") + BuildQuickFilterCondition(node->text(0), dateField);
}
