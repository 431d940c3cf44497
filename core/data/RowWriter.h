#pragma once

#include "core/data/SqlLiterals.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <string>
#include <utility>
#include <vector>

class HeldStatements;
namespace db {
class Statement;
}

// Writes the rows of one save. The value and set lists of a save request are SQL text; their
// literals are read and bound to a statement compiled once per table, column list and kind of
// number, which the save holds for its later rows: twenty lines of a slip cost one compile (kept
// by the connection across saves) and one statement look-up instead of twenty. Each value is
// stored exactly as the literal would have stored it. A list that holds anything but literals runs
// as the text it is. A value that is no finite number (nan, inf) is refused with the table and
// column it was meant for.
class RowWriter
{
public:
    explicit RowWriter(HeldStatements &statements);

    // "insert into table(columns,extraColumns)values(values,extraValues)".
    void insert(const QString &table, const QString &columns, const QString &values, const QStringList &extraColumns,
                const QVariantList &extraValues);
    // "update table set setList where keyColumn=key".
    void update(const QString &table, const QString &setList, const QString &keyColumn, const QVariant &key);
    // "update table set setList where condition".
    void update(const QString &table, const QString &setList, const QString &condition);

private:
    // What a held statement was compiled for; a row of the same shape runs it again.
    struct Shape {
        QString table;
        QString columns;           // an insert's column list as the request wrote it
        QStringList extraColumns;  // an insert's own columns, or an update's set columns and key column
        std::string marks;         // how each literal is bound
        bool update = false;
        bool operator==(const Shape &other) const = default;
    };

    // The statement held for shape, reset for its next row, or nullptr.
    db::Statement *held(const Shape &shape);
    db::Statement &hold(const Shape &shape, const QString &sql);

    HeldStatements &m_statements;
    std::vector<std::pair<Shape, db::Statement *>> m_shapes;
    // Reused from row to row: a row reads its literals without allocating.
    QList<SqlLiteral> m_literals;
};
