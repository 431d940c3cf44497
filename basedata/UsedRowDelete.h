#pragma once

#include <QList>
#include <QString>

#include <functional>

// Where a base-data row's name is carried as text (a unit on items and lines, a department on staff
// and slips): such a row is kept while any of these still names it, since the text would then name
// nothing the operator can pick again.
struct NameUse {
    QString table;
    QString column;
};

// The uses of the names of the dictionary tables and departments that keep them from deletion.
QList<NameUse> NameUsesOf(const QString &table);

// Deletes row id of table (key column keyField) unless one of uses still names it (column name of the
// row), both in one transaction. The empty text, "删除失败！该资料已被使用！" or "删除失败！".
[[nodiscard]] QString DeleteUnlessUsed(const QString &table, const QString &keyField, qint64 id,
                                       const QList<NameUse> &uses);

// The per-row delete of a list (ListQuery::deleteRow) that keeps rows of table still named elsewhere.
std::function<QString(qint64 id)> DeleteRowUnlessUsed(const QString &table, const QString &keyField);
