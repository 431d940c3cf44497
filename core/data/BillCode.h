#pragma once

#include <QString>

namespace db {
class Connection;
}

// Table keys and user-visible codes.

// The next key of table from the counter table xt_tablekey (the counter row is created on first
// use and the first key is 1). Runs on the caller's connection, inside its transaction, so the key
// is the caller's until it commits. Throws db::Error when the counter cannot be read or advanced:
// a key is never handed out twice. With count > 1 the counter moves on by count at once and the
// first of the count consecutive keys is returned (the rows of one save take their keys together).
qint64 NextTableKey(db::Connection &connection, const QString &table, int count = 1);

// The next code of numbering rule rule (a row of xt_billconfig: 1 payment items, 2 payees, 3 staff,
// 4 slips with lines, 5 slips without) for today: the rule's prefix (bill mark, date pattern,
// separators, the operator's department mark) followed by the running number; never a code that a
// row of the rule's table already holds. Empty text when the rule is missing or unusable or the
// database fails.
QString BuildBillCode(int rule, db::Connection &connection);

// BuildBillCode on a connection of its own, for a number shown before the slip is saved.
QString BuildBillCodeOnNewConnection(int rule);

// A numbering rule as a row of xt_billconfig holds it.
struct BillCodeRule {
    QString mark;       // billmark
    QString pattern;    // codetype: 年, 年月, 月年, 年月日, 月日年; anything else has no date part
    QString separator;
    QString table;      // tablename
    int width = 0;      // characters of startno: digits of the running number
    bool dateSeparator = false;
    bool todayOnly = false;        // notype
    bool departmentLimit = false;
};

// The first code rule makes today, without the operator's department mark: the prefix BuildBillCode
// builds followed by the running number 1 at the rule's width. Empty when the rule has no width.
QString BillCodeExample(const BillCodeRule &rule);

// Rule number rule as xt_billconfig holds it. Throws db::Error when there is no such rule.
BillCodeRule ReadBillCodeRule(db::Connection &connection, int rule);

// Whether rule numbers on from the number at the right end of every code of its kind, whatever its
// date and mark: without notype, or with no prefix to count by.
bool RunsOn(const BillCodeRule &rule);

// The column that holds the codes of rule's table: tablecode in the catalogs, billcode in slips.
QString CodeColumnOf(const BillCodeRule &rule);

// The column that tells the kinds of rows in rule's table apart (billtype of slips: rule 4 numbers
// slips with lines, rule 5 slips without), or empty when every row is of the rule's kind.
QString KindColumnOf(const BillCodeRule &rule);
