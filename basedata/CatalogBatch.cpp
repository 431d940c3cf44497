/*
 * Runs the batch commands of a catalog: ticked rows are collected first, then a chooser window
 * asks for the new value, and the result becomes the catalog's pending change. StartBatchUpdate
 * turns that change into one SET list and applies it to the rows one at a time. Leaving at any
 * step before the update keeps both the rows and the pending change as they were.
 */
#include "basedata/CatalogBatch.h"

#include "basedata/AA_PatchEdit1.h"
#include "basedata/Clt_TreeList.h"
#include "core/kit/ListWindow.h"
#include "core/kit/RowAction.h"
#include "core/shell/Rights.h"
#include "core/session/Globals.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBoxes.h"

namespace {

// An empty list means either that the right is lacking or that no row is ticked; the callers stop
// in both cases.
QList<int> TickedForBatch(const CatalogBatch &batch)
{
    if (!CheckRight(batch.editRight, batch.refusal))
        return {};
    return ChosenRowsOrTell(batch.catalog->cxGrid1, QStringLiteral("请先勾选！"));
}

void StartBatchUpdate(const CatalogBatch &batch, const QList<int> &rows)
{
    ListWindow *catalog = batch.catalog;
    // A copy, so the running update and its mirror don't depend on what *batch.pending holds
    // later.
    const BatchChange change = *batch.pending;
    // Built before the loop over the rows, so all rows of one batch carry the same time and
    // operator.
    const QString setText = BatchSetText(change);
    const QString table = batch.table;
    const QString keyColumn = batch.keyColumn;
    RunRowAction(catalog, {WaitSavingText, QStringLiteral("T_31020"), QStringLiteral("更新失败！"), catalog->cxGrid1},
                 catalog->cxGrid1, catalog->FDM_Master1, rows,
                 {keyColumn,
                  [table, keyColumn, setText](const RowValues &row) {
                      return ApplyBatchChange(table, keyColumn, row.value(keyColumn).toLongLong(), setText);
                  }},
                 [catalog, keyColumn, change](const RowActionResult &result) {
                     for (const QVariant &key : result.doneKeys) {
                         // Looked up by key and not by the ticked row number; a key that is no
                         // longer in the table is skipped.
                         const int row = catalog->FDM_Master1.find(keyColumn, key);
                         if (row >= 0)
                             MirrorBatchChange(catalog->FDM_Master1, row, change);
                     }
                 });
}

} // namespace

void RunCategoryBatch(const CatalogBatch &batch, const CategoryBatch &category)
{
    const QList<int> rows = TickedForBatch(batch);
    if (rows.isEmpty())
        return;
    TFrm_Clt_TreeList chooser(batch.catalog);
    chooser.setWindowTitle(category.caption);
    chooser.TypeTable = category.typeTable;
    chooser.TypeKeyField = category.typeKeyField;
    chooser.PreparePick();
    chooser.exec();
    if (chooser.PickedFlag != 1)
        return;
    const int key = chooser.PickedKey();
    // The root "全部" means no category.
    *batch.pending = {-20, key > 0 ? key : 0, category.column, key > 0 ? chooser.PickedName() : QString(),
                      category.textColumn};
    StartBatchUpdate(batch, rows);
}

void RunPatchBatch(const CatalogBatch &batch, int patchKind, const QString &column)
{
    const QList<int> rows = TickedForBatch(batch);
    if (rows.isEmpty())
        return;
    TFrm_AA_PatchEdit1 chooser(batch.catalog);
    chooser.PatchKind = patchKind;
    chooser.exec();
    if (chooser.PatchConfirmed != 1)
        return;
    *batch.pending = {patchKind, chooser.PatchValue, column, chooser.PatchText, chooser.PatchTextColumn};
    StartBatchUpdate(batch, rows);
}
