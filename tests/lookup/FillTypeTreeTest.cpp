/*
 * Builds category trees from small in-memory tables and compares each finished widget with one
 * line of text. Rows become a db::MemTable, FillTypeTree puts them into a QTreeWidget, and the
 * Shape functions flatten the widget so that a whole hierarchy is checked by one string
 * comparison. The first test is about row order and broken parent links, the second about
 * expansion and the data read back through TypeNodeOf.
 */
#include "core/lookup/FillTypeTree.h"
#include "platform/db/MemTable.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

struct Category {
    int id;
    int parentid;
    const char *name;
};

db::MemTable Categories(const QList<Category> &rows)
{
    db::MemTable table;
    for (const char *field : {"companytypeid", "parentid", "name", "levelcode", "tablecode"})
        table.addField(QString::fromLatin1(field));
    QList<QVariantList> values;
    // Values follow the order of the addField calls above. Both codes derive from the id, so id 2
    // gets "L2" and "T2".
    for (const Category &row : rows)
        values << QVariantList{row.id, row.parentid, QString::fromUtf8(row.name), QStringLiteral("L%1").arg(row.id),
                               QStringLiteral("T%1").arg(row.id)};
    table.loadRows(values);
    return table;
}

// The tree as text: each node's name, its children in brackets.
QString Shape(const QTreeWidgetItem *item)
{
    QString text = item->text(0);
    if (item->childCount() == 0)
        return text;
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i)
        children << Shape(item->child(i));
    return text + QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString Shape(const QTreeWidget &tree)
{
    QStringList top;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        top << Shape(tree.topLevelItem(i));
    // Top-level nodes are parted by a space, so "全部[A] X" means that X stands beside the root and
    // not under it.
    return top.join(QLatin1Char(' '));
}

TEST(FillTypeTree, BuildsTheTreeWhateverTheOrderAndSurvivesBrokenParents)
{
    const struct {
        const char *what;
        QList<Category> rows;
        int withRoot;
        const char *shape;
    } cases[] = {
        {"children keep the rows' order", {{1, -1, "A"}, {2, 1, "A1"}, {3, 1, "A2"}, {4, -1, "B"}}, 1, "全部[A[A1,A2],B]"},
        {"parents after their children", {{3, 2, "C"}, {2, 1, "B"}, {1, -1, "A"}}, 1, "全部[A[B[C]]]"},
        {"without a root", {{1, -1, "A"}, {2, 1, "A1"}}, 0, "A[A1] "},
        {"a missing parent stays on top", {{1, -1, "A"}, {2, 99, "X"}}, 1, "全部[A] X"},
        {"its own parent stays on top", {{1, -1, "A"}, {5, 5, "S"}}, 1, "全部[A] S"},
        {"a cycle of parents stays reachable", {{1, 2, "P"}, {2, 1, "Q"}}, 1, "全部 Q[P]"},
    };
    for (const auto &c : cases) {
        QTreeWidget tree;
        FillTypeTree(Categories(c.rows), c.withRoot, &tree, QStringLiteral("companytypeid"));
        // trimmed() drops the space that ends the expected text of the case without a root; Shape
        // puts spaces only between nodes.
        EXPECT_EQ(Shape(tree), QString::fromUtf8(c.shape).trimmed()) << c.what;
    }
}

TEST(FillTypeTree, RootIsExpandedOneLevelAndNodesCarryTheirData)
{
    QTreeWidget tree;
    FillTypeTree(Categories({{1, -1, "A"}, {2, 1, "A1"}}), 1, &tree, QStringLiteral("companytypeid"));
    const QTreeWidgetItem *root = tree.topLevelItem(0);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_FALSE(root->child(0)->isExpanded());
    EXPECT_EQ(TypeNodeOf(root).id, -1);
    EXPECT_EQ(TypeNodeOf(root).levelcode, QStringLiteral("-1"));
    const TypeNodeData child = TypeNodeOf(root->child(0)->child(0));
    EXPECT_EQ(child.id, 2);
    EXPECT_EQ(child.parentid, 1);
    EXPECT_EQ(child.tablecode, QStringLiteral("T2"));

    // The second fill has to replace the first tree: an old root left at index 0 would still be
    // expanded. Items fetched from the first fill are not read after this.
    FillTypeTree(Categories({{1, -1, "A"}, {2, 1, "A1"}}), 0, &tree, QStringLiteral("companytypeid"));
    EXPECT_FALSE(tree.topLevelItem(0)->isExpanded()) << "without a root the tree is fully collapsed";
}

} // namespace
