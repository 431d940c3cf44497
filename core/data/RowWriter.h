#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace db {
class Connection;
}

// Writes the rows of one save. The value and set lists of a save request are SQL text; their
// literals are read once and bound to a statement compiled once per column list, so twenty lines
// of a slip cost one compile (the connection keeps it) instead of twenty, and each value is stored exactly as the literal
// would have stored it. A list that holds anything but literals runs as the text it is. A value
// that is no finite number (nan, inf) is refused with the table and column it was meant for.
class RowWriter
{
public:
    explicit RowWriter(db::Connection &connection);

    // "insert into table(columns,extraColumns)values(values,extraValues)".
    void insert(const QString &table, const QString &columns, const QString &values, const QStringList &extraColumns,
                const QVariantList &extraValues);
    // "update table set setList where keyColumn=key".
    void update(const QString &table, const QString &setList, const QString &keyColumn, const QVariant &key);
    // "update table set setList where condition".
    void update(const QString &table, const QString &setList, const QString &condition);

private:
    db::Connection &m_connection;
};
