#pragma once

#include "platform/grid/GridTypes.h"

#include <QList>

namespace db {
class MemTable;
}

// The tab "编号设置" of the system settings: the five numbering rules of xt_billconfig, edited in
// a grid, each showing in "示例" the first code it gives today.

// The grid's columns: type (read-only), mark, date part, separator and start number (drop-downs
// that also take typed text), the three switches, the example (read-only).
QList<grid::GridColumn> NumberingRuleColumns();

// Run on every post of a rule: a date part outside the six choices becomes "自定义", a start number
// outside its seven choices "0001"; then the example is made by the code generator of the slips
// and catalogs from the posted values.
void FDM_Master2BeforePost(db::MemTable &table);

// Fills every rule's example for today's date without counting it as a change: a window that was
// only looked at saves nothing.
void ShowRuleExamples(db::MemTable &table);
