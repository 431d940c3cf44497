/*
 * Runs an action over chosen grid rows on a worker and takes finished rows out of a table.
 * RunRowAction copies the row values before the job starts, and the worker gathers finished keys
 * and failure lines. The result goes to done first, then the failure list opens.
 */
#include "core/kit/RowAction.h"

#include "core/work/Clt_ShowBillInfo.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QWidget>

namespace {

struct RowTarget {
    RowValues values;
    int number;
};

} // namespace

QList<int> ChosenRowsOrTell(grid::DataGrid *grid, const QString &untickedText)
{
    const QList<int> rows = grid->selectedRows();
    if (rows.isEmpty() && grid->viewRowCount() > 0)
        ShowInfoBox(untickedText);
    return rows;
}

void RunRowAction(QWidget *window, const JobOptions &options, grid::DataGrid *grid, const db::MemTable &table,
                  const QList<int> &rows, RowAction action, std::function<void(const RowActionResult &)> done)
{
    QList<RowTarget> targets;
    // Walks the choice backwards: rows 2, 5, 7 are queued as 7, 5, 2, and doneKeys keeps that
    // order.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        RowTarget target{{}, grid->viewRowOfSourceRow(*row) + 1};
        for (int field = 0; field < table.fieldCount(); ++field)
            target.values.insert(table.fieldName(field), table.value(*row, field));
        targets.append(target);
    }
    RunJob(
        window, options,
        [targets, action = std::move(action)] {
            RowActionResult result;
            for (const RowTarget &target : targets) {
                try {
                    const QString failure = action.perRow(target.values);
                    if (failure.isEmpty())
                        result.doneKeys.append(target.values.value(action.keyField));
                    else
                        result.failures += FailureLine(target.number, failure);
                } catch (const std::exception &error) {
                    // With three targets and a throw on the second, the first stays in doneKeys
                    // and the third is never tried.
                    result.failures += FailureExceptionLine(QString::fromUtf8(error.what()));
                    break;
                }
            }
            // Outside the try: a throw here fails the whole job, so done is not called although
            // rows were already processed.
            if (action.afterRows && !result.doneKeys.isEmpty())
                action.afterRows(result);
            return result;
        },
        [window, done = std::move(done)](const RowActionResult &result) {
            if (done)
                done(result);
            ShowFailedRecords(window, result.failures);
        });
}

void RemoveRowsByKey(grid::DataGrid *grid, db::MemTable &table, const QString &keyField, const QVariantList &keys)
{
    // Looks up each key afresh, since a deletion moves later rows up. The tick is cleared while
    // row still points at the record.
    for (const QVariant &key : keys) {
        const int row = table.find(keyField, key);
        if (row < 0)
            continue;
        grid->setRowTicked(row, false);
        table.deleteRow(row);
    }
}
