/*
 * Builds an editable grid over an in-memory table of lines and carries out its add, insert and
 * delete commands. The column builder hangs lookups and remark lists on the cells, and a lookup
 * first makes the clicked row the table's current one. The commands work on the table's current
 * row and then bring the grid after it. Adding first ends any typing, so a half-typed line is
 * posted before the rows move.
 */
#include "core/kit/LineGrid.h"

#include "core/data/DataHelpers.h"
#include "core/grid/GridKit.h"
#include "core/lookup/AA_OneQuery.h"
#include "core/lookup/AA_TwoQuery.h"

#include "platform/db/MemTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QLineEdit>
#include <QTableView>

namespace {

// The drop-down of a popup column (none for a field without a lookup).
std::function<void(QLineEdit *, int)> LineCellLookup(const QString &field, grid::DataGrid *grid, db::MemTable *lines,
                                                     const LineLookups &lookups)
{
    if (field == u"tablecode") {
        return [field, grid, lines, lookups](QLineEdit *cellEditor, int sourceRow) {
            // The lookup is handed the table and not a row, so the clicked row has to be current
            // before the lookup is set up.
            lines->setCurrentRow(sourceRow);
            SetupTwoQuery(lookups.twoQuery, 1, lines, grid, field, lookups.twoPanel, nullptr, nullptr, nullptr,
                          nullptr, nullptr, QStringLiteral("aa_goods"), QStringLiteral("goodsid"), QStringLiteral("*"),
                          QStringLiteral("goodsid"), QString());
            lookups.twoQuery->ShowUnderCell(cellEditor);
        };
    }
    QString table;
    if (field == u"unit_name")
        table = QStringLiteral("aa_unit");
    else if (field == u"d_skfs_name")
        table = QStringLiteral("aa_chargetype");
    else
        return {};
    return [field, table, grid, lines, lookups](QLineEdit *cellEditor, int sourceRow) {
        lines->setCurrentRow(sourceRow);
        // The key's name comes from the table's name without its first three characters: aa_unit
        // gives unitid, aa_chargetype gives chargetypeid.
        const QString key = table.mid(3) + QStringLiteral("id");
        SetupOneQuery(lookups.oneQuery, 1, lines, grid, field, lookups.onePanel, nullptr, table, key, QStringLiteral("*"),
                      key, QString());
        lookups.oneQuery->ShowUnderCell(cellEditor);
    };
}

} // namespace

grid::DataGrid *NewLineGrid(QWidget *parent, db::MemTable *lines)
{
    auto *grid = new grid::DataGrid(parent);
    grid->setObjectName(QStringLiteral("cxGrid2"));
    InitGridView(grid);
    grid->setEditable(true);
    // AddGridLine places a line by its row in the table, which shows as its place in the grid only
    // while the grid is unsorted.
    grid->setSortingEnabled(false);
    grid->setFooterVisible(true);
    grid->setCellPaintHook(HighlightNumericCell);
    grid->setTable(lines);
    return grid;
}

void BuildLineGridColumns(grid::DataGrid *grid, db::MemTable &lines, db::MemTable layout,
                          const QStringList &lineRemarks, const LineLookups &lookups)
{
    GridBuildOptions options;
    options.countRow = 0;
    // Runs while the columns are built and picks each column's extras by its d_colproperties
    // value. The popup handlers keep plain pointers to the grid, the table and the lookup panels,
    // so these must live as long as the columns do.
    options.customizeColumn = [grid, &lines, lineRemarks, lookups](grid::GridColumn &column,
                                                                   const db::MemTable &gridCfg) {
        switch (gridCfg.fieldValue(QStringLiteral("d_colproperties")).toInt()) {
        case 5:
            column.popupHandler = LineCellLookup(column.field, grid, &lines, lookups);
            break;
        case 7:
            column.displayFormat = ColumnDisplayFormat(gridCfg);
            break;
        case 8:
            column.comboItems = column.field == u"d_remark" ? lineRemarks : QStringList();
            break;
        default:
            break;
        }
    };
    BuildGridColumns(grid, layout, &lines, options);
}

QStringList LoadRemarkNames(int typeFlag)
{
    db::MemTable remarks;
    LoadTableData(remarks, 0, QStringLiteral("aa_remark a"), QStringLiteral("name"),
                  QStringLiteral("defaultflag desc,name asc"), 1, QStringLiteral("useflag=0 and typeflag=?"),
                  {typeFlag});
    QStringList names;
    for (int row = 0; row < remarks.rowCount(); ++row)
        names << remarks.value(row, 0).toString();
    return names;
}

void PostPendingGridLine(grid::DataGrid *grid, db::MemTable &lines)
{
    // Taking the focus from an open cell editor makes the delegate commit its text, so this has to
    // come before the post below, or the last typed value would miss it.
    if (QWidget *editor = grid->view()->indexWidget(grid->view()->currentIndex()))
        editor->clearFocus();
    grid->view()->setFocus();
    if (lines.isEditing())
        lines.post();
}

void AddGridLine(grid::DataGrid *grid, db::MemTable &lines, bool insertBefore, const QStringList &keys)
{
    if (lines.fieldCount() == 0)
        return;
    PostPendingGridLine(grid, lines);
    // Read after the pending line is posted and before the append, which adds a row of its own.
    const int before = lines.currentRow();
    lines.append();
    lines.setFieldValue(QStringLiteral("qty"), 1.0);
    lines.setFieldValue(QStringLiteral("price"), 0.0);
    lines.post();
    if (insertBefore && before >= 0) {
        const int last = lines.rowCount() - 1;
        // Walks from the end upwards so that no row is overwritten before it has been copied. With
        // lines A, B, C and B current (before = 1), the append makes row 3; C goes to row 3, B to
        // row 2, and row 1 is free for the new line. Fields in keys are skipped, so row 1 keeps
        // the key that B had.
        for (int row = last; row > before; --row) {
            const QVariantList moved = lines.rowValues(row - 1);
            for (int field = 0; field < lines.fieldCount(); ++field) {
                if (!keys.contains(lines.fieldName(field), Qt::CaseInsensitive))
                    lines.setValue(row, field, moved.value(field));
            }
        }
        // The freed row still holds the old line's values; they are reset to those of a new line,
        // and fields without a default become null.
        for (int field = 0; field < lines.fieldCount(); ++field) {
            const QString name = lines.fieldName(field);
            if (keys.contains(name, Qt::CaseInsensitive))
                continue;
            QVariant value;
            if (name == u"qty")
                value = 1.0;
            else if (name == u"price" || name == u"amt")
                value = 0.0;
            lines.setValue(before, field, value);
        }
        // The values above were set directly, so the new line goes through edit and post once more
        // to run the table's before-post hook on it.
        lines.setCurrentRow(before);
        lines.edit();
        lines.post();
    }
    // Without columns there is no cell to open; the line is added all the same.
    if (grid->columnCount() > 0) {
        const QList<int> visible = grid->visibleColumns();
        grid->setFocus();
        grid->setCurrentCell(grid->viewRowOfSourceRow(lines.currentRow()), visible.isEmpty() ? 0 : visible.first());
        grid->view()->edit(grid->view()->currentIndex());
    }
}

void DeleteGridLines(grid::DataGrid *grid, db::MemTable &lines, bool all)
{
    if (lines.rowCount() == 0 || !AskYesNo(QStringLiteral("是否确定删除数据？")))
        return;
    // The edit is dropped only after the operator has agreed, so answering no leaves the typing as
    // it was.
    if (lines.isEditing())
        lines.cancel();
    if (!all) {
        if (lines.currentRow() >= 0)
            lines.deleteCurrent();
        return;
    }
    // Repainting is held back while the lines go one by one. Row 0 is deleted each time, since the
    // rows behind it move up.
    grid->setUpdatesEnabled(false);
    while (lines.rowCount() > 0)
        lines.deleteRow(0);
    grid->setUpdatesEnabled(true);
}
