#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace sheet {
struct SheetCells;
}

// What an import takes from a sheet: the system's keys of the import kind, the sheet column chosen
// for each and, for the catalogs, the table column each key fills.
//
// Kinds: 0 payment items, 1 payees, 2 slips in line layout, 3 slips in item-column layout.
enum ImportKindNumber { ImportItems = 0, ImportPayees = 1, ImportSlipLines = 2, ImportSlipColumns = 3 };

struct ImportMapping {
    int kind = ImportItems;
    QStringList keys;          // in the order the mapping shows them
    QStringList fieldNames;    // kinds 0 and 1: the table column of each key; empty for slips
    QList<int> columns;        // the sheet column of each key, -1 when none is chosen
    QStringList columnNames;   // the sheet's column names, from its first row

    // The sheet column mapped to key, -1 when none.
    int columnOf(const QString &key) const;
};

QStringList ImportKeys(int kind);
QStringList ImportFieldNames(int kind);

// The shipped template workbook of the kind, a file name inside Template/.
QString ImportTemplateName(int kind);

// The names of a sheet's columns as its first row shows them; a column without a name is called
// "F" and its number, as spreadsheet drivers call it.
QStringList SheetColumnNames(const sheet::SheetCells &sheet);

// The mapping of kind with every key matched automatically: the first sheet column whose name is
// the key, or the key without its leading "*".
ImportMapping AutoMatchedMapping(int kind, const QStringList &columnNames);

// True when every key with "*" has a column.
bool RequiredKeysMapped(const ImportMapping &mapping);
