#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

// The value lists and set lists of a save request are SQL text. Read here item by item, so that
// the values can be bound to a statement compiled once instead of being compiled into every one.
// Each literal keeps the meaning SQLite gives it: a value bound in its place is stored with the
// same type and the same bits. A literal points into the text it was read from, which must outlive
// it: reading copies nothing, so a save's twenty lines cost no allocation per value.

struct SqlLiteral {
    enum Kind {
        Null,          // null
        Integer,       // a whole number that fits 64 bits; integer holds it
        Real,          // a number SQLite reads as floating point; text holds it without sign
        NegativeReal,  // the same after a minus sign
        Text,          // a quoted text; text holds what stands between the quotes, quotes still doubled
        NotFinite,     // nan, inf or a number too large for a double: never a value to store
        Expression,    // anything else; text holds the item
    };
    Kind kind = Expression;
    QStringView text;
    qint64 integer = 0;

    // A Text literal's text with its doubled quotes undone.
    QString unquoted() const;
    // The value to bind: NULL, the integer, the digits of a real, the unquoted text, or the item.
    QVariant value() const;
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
