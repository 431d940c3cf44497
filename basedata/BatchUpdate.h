#pragma once

#include <QString>

namespace db {
class MemTable;
}

// One field set on the ticked rows of a catalog: a category or stop flag by number (Kind below 0,
// Column := Value), or a unit by name (Kind 0 and above, TextColumn := Text). Text, when the kind
// has one, is what the grid's TextColumn shows afterwards (the category's name).
struct BatchChange {
    int Kind = 0;
    int Value = 0;
    QString Column;
    QString Text;
    QString TextColumn;
};

// The SET list of the change, the same for every row, with the time and operator of the change.
QString BatchSetText(const BatchChange &change);

// Applies setText to row id of table (key column keyColumn), checked to exist, in its own
// transaction. The empty text or the message for the failure list.
[[nodiscard]] QString ApplyBatchChange(const QString &table, const QString &keyColumn, qint64 id,
                                       const QString &setText);

// Mirrors the change into row of a catalog's table: the fields of that name, a flag as a truth
// value.
void MirrorBatchChange(db::MemTable &rows, int row, const BatchChange &change);
