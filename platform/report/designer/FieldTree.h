#pragma once

#include "platform/report/designer/DesignerSources.h"

#include <QTreeWidget>

// The names a template may use: the data sets with their fields, the system variables and the
// registered functions by category with their descriptions. A field is dragged onto the page to
// place a memo bound to it; a double click hands the item's expression to insertRequested.
namespace report {

class FieldTree : public QTreeWidget
{
    Q_OBJECT
public:
    FieldTree(const DesignerSources &sources, QWidget *parent = nullptr);

    // The expression an item stands for: [ds."field"], [Page#], AmtToCN(); empty for a heading.
    static QString ExpressionOf(const QTreeWidgetItem *item);

signals:
    void insertRequested(const QString &text);

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;
};

} // namespace report
