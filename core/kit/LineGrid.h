#pragma once

#include <QStringList>

class QWidget;
class TFrm_AA_OneQuery;
class TFrm_AA_TwoQuery;
namespace db {
class MemTable;
}
namespace grid {
class DataGrid;
}

// An editable grid of payment lines (the slip's lines, a payment template's lines): its columns from
// the operator's layout with the item, unit and payment-way lookups in their cells, and the line
// commands. Every change goes through the table's post, so its before-post hook (the line amount)
// runs for each line.

// The lookup panels of the window that holds the grid, shared by every cell.
struct LineLookups {
    TFrm_AA_OneQuery *oneQuery = nullptr;
    QWidget *onePanel = nullptr;
    TFrm_AA_TwoQuery *twoQuery = nullptr;
    QWidget *twoPanel = nullptr;
};

// A new line grid named cxGrid2 over lines: editable in place, unsorted, with its footer and the
// coloured numbers.
grid::DataGrid *NewLineGrid(QWidget *parent, db::MemTable *lines);

// Builds the grid's columns from layout (closing lines): a popup column on tablecode picks a payment
// item for the whole line, on unit_name a unit, on d_skfs_name a payment way; calculator columns take
// their display format; a combo column on d_remark lists lineRemarks.
void BuildLineGridColumns(grid::DataGrid *grid, db::MemTable &lines, db::MemTable layout,
                          const QStringList &lineRemarks, const LineLookups &lookups);

// The names of the remarks in use of typeFlag (0 for a slip's header, 1 for lines), in the order the
// remark boxes list them. Any thread.
QStringList LoadRemarkNames(int typeFlag);

// Ends the cell editing and posts the line being typed.
void PostPendingGridLine(grid::DataGrid *grid, db::MemTable &lines);
// A new line with quantity 1 and price 0, after the last (or, with insertBefore, in place of the
// current line, which moves down with the lines after it; the lines keep no order column). The
// fields named in keys stay with their rows. The new line's first cell opens for typing.
void AddGridLine(grid::DataGrid *grid, db::MemTable &lines, bool insertBefore, const QStringList &keys);
// Asks "是否确定删除数据？", then deletes the current line (every line with all).
void DeleteGridLines(grid::DataGrid *grid, db::MemTable &lines, bool all);
