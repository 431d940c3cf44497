#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

// The value lists and set lists of a save request are SQL text. Read here item by item, so that
// the values can be bound to a statement compiled once instead of being compiled into every one.
// Each literal keeps the meaning SQLite gives it: a value bound in its place is stored with the
// same type and the same bits.

struct SqlLiteral {
    enum Kind {
        Null,          // null
        Integer,       // a whole number that fits 64 bits; value holds it
        Real,          // a number SQLite reads as floating point; value holds its text without sign
        NegativeReal,  // the same after a minus sign
        Text,          // a quoted text; value holds it with its quotes undone
        NotFinite,     // nan, inf or a number too large for a double: never a value to store
        Expression,    // anything else, kept as SQL text in value
    };
    Kind kind = Expression;
    QVariant value;
};

// Splits text at the commas that stand outside quotes and brackets; each item trimmed.
QList<QStringView> SplitSqlList(QStringView text);

// One item of a list.
SqlLiteral ReadSqlLiteral(QStringView item);

struct SqlAssignment {
    QString column;  // empty when the item is no "column=value"
    SqlLiteral value;
};

// "a=1,b='x'" item by item.
QList<SqlAssignment> ReadSqlAssignments(QStringView text);
