#pragma once

#include "basedata/BatchUpdate.h"

#include <QString>

class ListWindow;

// What a catalog's batch commands work on: its own table and key, the 修改 right that guards every
// batch command with its refusal text, and the catalog's pending change (kept until the next one).
struct CatalogBatch {
    ListWindow *catalog = nullptr;
    QString table;
    QString keyColumn;
    QString editRight;
    QString refusal;
    BatchChange *pending = nullptr;
};

// The category tree in pick mode on typeTable; the chosen node's key and name go into column and
// textColumn of the ticked rows (the root "全部" clears the category).
struct CategoryBatch {
    QString typeTable;
    QString typeKeyField;
    QString caption;
    QString column;
    QString textColumn;
};

// Each command checks the right and that rows are ticked ("请先勾选！"), lets the operator choose the
// new value, then updates the ticked rows one by one behind the wait display, mirrors each success
// into the catalog's grid and lists the failures.
void RunCategoryBatch(const CatalogBatch &batch, const CategoryBatch &category);

// The stop flag (kinds below 0) or the unit (kind 2) chosen in TFrm_AA_PatchEdit1, written to column.
void RunPatchBatch(const CatalogBatch &batch, int patchKind, const QString &column);
