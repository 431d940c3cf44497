#pragma once

#include "core/kit/RunJob.h"
#include "platform/db/MemTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace grid {
class DataGrid;
}

// One action over the operator's ticked rows (a delete, a void, an un-void ...), run on a worker
// behind the wait window from the last ticked row to the first. A row the action refuses gives the
// line "序号N：reason" (N the number the operator sees); an exception stops the run with its line.
// The lines end in the failure list; the rows done come back by key for the window to update.
//
//   const QList<int> rows = ChosenRowsOrTell(cxGrid1, QStringLiteral("请先勾选！"));
//   if (rows.isEmpty() || !AskYesNo(QStringLiteral("是否确定删除？"))) return;
//   RunRowAction(this, {WaitDeletingText, QStringLiteral("T_30001"), QStringLiteral("删除失败！"), cxGrid1},
//                cxGrid1, FDM_Master1, rows, {QStringLiteral("unitid"),
//                [](const RowValues &row) { return DeleteRecords("aa_unit", "unitid=" + row.value("unitid").toString()); }},
//                [this](const RowActionResult &result) { RemoveRowsByKey(cxGrid1, FDM_Master1, "unitid", result.doneKeys); });
// (ShowFailedRecords runs after done.)

// A row's values by field name (in any case, as the table's own fields), copied on the GUI
// thread for the worker.
class RowValues
{
public:
    QVariant value(const QString &field) const { return m_values.value(field.toLower()); }
    void insert(const QString &field, const QVariant &value) { m_values.insert(field.toLower(), value); }

private:
    QHash<QString, QVariant> m_values;
};

struct RowActionResult {
    // The keys of the rows the action did, in the order it did them.
    QVariantList doneKeys;
    // The "序号N：..." lines of the rows it did not.
    QString failures;
    // What afterRows read on the worker (for instance the changed rows as they are now).
    db::MemTable fresh;
};

struct RowAction {
    QString keyField;
    // On the worker: the empty text when the row is done, else the reason.
    std::function<QString(const RowValues &row)> perRow;
    // On the worker, after the rows, optional: fills result.fresh from result.doneKeys.
    std::function<void(RowActionResult &result)> afterRows = {};
};

// The rows a command over the operator's choice works on (the ticked rows while the grid shows its
// check boxes, else the focused row). When rows are listed but none is chosen, untickedText tells
// the operator to tick first; an empty list says nothing. Either way the command then does nothing.
QList<int> ChosenRowsOrTell(grid::DataGrid *grid, const QString &untickedText);

// Runs action over rows (table rows in the order the view shows them); done gets the result on the
// GUI thread, then the failure list shows the lines.
void RunRowAction(QWidget *window, const JobOptions &options, grid::DataGrid *grid, const db::MemTable &table,
                  const QList<int> &rows, RowAction action, std::function<void(const RowActionResult &)> done);

// Unticks and removes the rows of table whose keyField holds one of keys.
void RemoveRowsByKey(grid::DataGrid *grid, db::MemTable &table, const QString &keyField, const QVariantList &keys);
