#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A named table of rows handed to the report engine: a copy, so preparing can run on a worker while
// the source tables change. The field list is known even when there are no rows.
namespace report {

struct DataSet {
    QString name;
    QStringList fields;
    QList<QVariantList> rows;

    // Field names compare without regard to letter case; -1 when absent.
    int fieldIndex(const QString &field) const;
};

} // namespace report
