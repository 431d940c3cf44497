#pragma once

#include "basedata/import/ImportMapping.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace sheet {
struct SheetText;
}

// One line of the result lists: "导入成功！行(2)", "导入失败！第(3)笔付款单！付款明细为空！", ...
struct ImportResultLine {
    bool failed = false;
    QString text;
};

// How one import kind turns sheet rows into stored rows. Rows come strictly in sheet order; a
// row's results (none, one or more lines) are appended to results.
class SheetRowImporter
{
public:
    virtual ~SheetRowImporter() = default;
    // rowNumber: the row's number in the sheet (the first data row is 2).
    virtual void importRow(const QStringList &row, int rowNumber, QList<ImportResultLine> &results) = 0;
    // After the last row: what is still open is listed.
    virtual void finish(QList<ImportResultLine> &) {}
};

std::unique_ptr<SheetRowImporter> MakeSheetRowImporter(const ImportMapping &mapping);

// Imports every data row of sheet (the rows below its first) with the mapping's kind, calling
// report for every result line and progress after every row with the rows done. Every failure
// line is written to the error log (C_10000) after the run. On the calling thread: the import
// window runs it on a worker.
void ImportSheetRows(const ImportMapping &mapping, const sheet::SheetText &sheet,
                     const std::function<void(const ImportResultLine &)> &report,
                     const std::function<void(int rowsDone)> &progress);

// The cell of the key's mapped column, blanks around it removed; empty when the key is not mapped.
QString MappedText(const ImportMapping &mapping, const QStringList &row, int keyRow);

// True when no cell of the row holds more than blanks.
bool IsBlankRow(const QStringList &row);

// A number as a sheet cell holds it ("1,234.50" too); nothing for an empty or unreadable text.
bool ReadSheetNumber(const QString &text, double *number);
