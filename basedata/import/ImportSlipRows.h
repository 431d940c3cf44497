#pragma once

#include "basedata/import/ImportSheetRows.h"
#include "platform/db/MemTable.h"

// Kinds 2 and 3: consecutive sheet rows become payment slips, one save of the save engine per
// slip. Kind 2 (line layout): a slip takes the number of rows in its first row's "*明细行数"; its
// first row carries the header, every row one line. Kind 3 (item columns): the mapped item columns
// are named after payment items and hold the amount paid for each. Payees and items the catalogs
// lack are added by the save, inside the slip's transaction: a failed slip leaves none behind. A
// cell a slip cannot use (a text as amount, an error value) fails the slip, naming row and column.
class SlipRowImporter : public SheetRowImporter
{
public:
    explicit SlipRowImporter(const ImportMapping &mapping);
    void importRow(const SheetRow &row, int rowNumber, QList<ImportResultLine> &results) override;
    // A slip whose rows run past the last row of the sheet fails.
    void finish(QList<ImportResultLine> &results) override;

private:
    struct Line {
        QString code;
        QString name;
        QString spec;
        QString unit;
        double qty = 1;
        double price = 0;
        QString remark;
        QString payWay;
        QStringList custom = QStringList(6);
    };

    void startSlip(const SheetRow &row);
    void readHeader(const SheetRow &row);
    // The text, number or whole number of the key's cell; a cell it cannot use fails the slip.
    QString text(const SheetRow &row, const QString &key);
    double number(const SheetRow &row, int keyRow, double fallback);
    void refuse(const QString &refusal);
    void addLine(Line line);
    void setFailure(const QString &failure);
    QString saveSlip();
    void endSlip(QList<ImportResultLine> &results);

    ImportMapping m_mapping;
    db::MemTable m_structure;  // the columns of ss_saledetail
    int m_remaining = 0;
    int m_slipNumber = 0;
    int m_mode = 0;
    int m_rowNumber = 0;
    QString m_failure;
    QString m_billCode;
    QString m_payee;
    QStringList m_fields;
    QStringList m_values;
    db::MemTable m_lines;
};
