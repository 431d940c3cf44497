/*
 * Fills a tree with data sets, variables and functions and turns its items into expression text.
 * The constructor stores each entry's kind and names in item roles; ExpressionOf reads only those
 * roles, so tooltips, double clicks and drags agree on the text. Only a single field can be
 * dragged.
 */
#include "platform/report/designer/FieldTree.h"

#include "platform/report/designer/DesignerCanvas.h"

#include <QHeaderView>
#include <QMimeData>

namespace report {

namespace {

enum Role { KindRole = Qt::UserRole, DataSetRole, NameRole };
// Heading must stay 0: data that was never set converts to 0, so category items, which get no
// role, count as headings.
enum ItemKind { Heading, Field, Variable, Function };

} // namespace

FieldTree::FieldTree(const DesignerSources &sources, QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderLabel(QStringLiteral("数据"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);

    auto *dataSets = new QTreeWidgetItem(this, {QStringLiteral("数据集")});
    for (const DataSet &ds : sources.dataSets) {
        auto *set = new QTreeWidgetItem(dataSets, {ds.name});
        set->setData(0, KindRole, Heading);
        for (const QString &field : ds.fields) {
            auto *item = new QTreeWidgetItem(set, {field});
            item->setData(0, KindRole, Field);
            item->setData(0, DataSetRole, ds.name);
            item->setData(0, NameRole, field);
            // Set after the roles, because ExpressionOf builds the text from them.
            item->setToolTip(0, ExpressionOf(item));
        }
    }
    auto *variables = new QTreeWidgetItem(this, {QStringLiteral("系统变量")});
    for (const QString &v : SystemVariables()) {
        auto *item = new QTreeWidgetItem(variables, {v});
        item->setData(0, KindRole, Variable);
        item->setData(0, NameRole, v);
    }
    auto *functions = new QTreeWidgetItem(this, {QStringLiteral("函数")});
    QHash<QString, QTreeWidgetItem *> categories;
    for (const RegisteredFunction &f : sources.functions) {
        // A reference into the hash: a new category starts as null and the item made below is
        // stored through it.
        QTreeWidgetItem *&category = categories[f.category];
        if (!category)
            category = new QTreeWidgetItem(functions, {f.category});
        auto *item = new QTreeWidgetItem(category, {f.name});
        item->setData(0, KindRole, Function);
        item->setData(0, NameRole, f.name);
        item->setToolTip(0, QStringLiteral("%1\n%2").arg(f.declaration, f.description));
        item->setStatusTip(0, f.description);
    }
    for (QTreeWidgetItem *top : {dataSets, variables, functions})
        top->setData(0, KindRole, Heading);
    expandToDepth(1);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Headings give an empty text and so request nothing.
        if (const QString text = ExpressionOf(item); !text.isEmpty())
            emit insertRequested(text);
    });
}

QString FieldTree::ExpressionOf(const QTreeWidgetItem *item)
{
    const QString name = item->data(0, NameRole).toString();
    switch (item->data(0, KindRole).toInt()) {
    case Field: return QStringLiteral("[%1.\"%2\"]").arg(item->data(0, DataSetRole).toString(), name);
    case Variable: return QStringLiteral("[%1]").arg(name);
    // A function comes without brackets, as it is a part of an expression.
    case Function: return name + QStringLiteral("()");
    default: return QString();
    }
}

QStringList FieldTree::mimeTypes() const
{
    return {DesignerCanvas::kFieldMime};
}

QMimeData *FieldTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // With a null result the view starts no drag.
    if (items.size() != 1 || items.first()->data(0, KindRole).toInt() != Field)
        return nullptr;
    auto *data = new QMimeData;
    const QTreeWidgetItem *item = items.first();
    // Data set and field travel as two lines of UTF-8, with the bracketed expression beside them
    // as plain text.
    data->setData(DesignerCanvas::kFieldMime,
                  (item->data(0, DataSetRole).toString() + QLatin1Char('\n') + item->data(0, NameRole).toString()).toUtf8());
    data->setText(ExpressionOf(item));
    return data;
}

} // namespace report
