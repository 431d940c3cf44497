#pragma once

#include "basedata/import/ImportSheetRows.h"

// Kinds 0 and 1: every sheet row becomes one new payment item (aa_goods) or payee (aa_company),
// inserted with InsertRecord in a transaction of its own. A row whose code is stored already is
// refused; a row without a code (or a sheet without a code column) gets the next code of the kind's
// numbering rule, which is the code checked. Payee names are upper-cased (ASCII letters). A cell
// the row cannot use (a text as price, an error value) refuses the row.
class CatalogRowImporter : public SheetRowImporter
{
public:
    explicit CatalogRowImporter(const ImportMapping &mapping);
    void importRow(const SheetRow &row, int rowNumber, QList<ImportResultLine> &results) override;

    // The failure text of one row, empty when it was stored.
    QString importCatalogRow(const SheetRow &row);

private:
    ImportMapping m_mapping;
};
