#pragma once

#include "basedata/import/ImportMapping.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace sheet {
struct SheetCell;
struct SheetCells;
}

// One sheet row's cells.
using SheetRow = QList<sheet::SheetCell>;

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
    virtual void importRow(const SheetRow &row, int rowNumber, QList<ImportResultLine> &results) = 0;
    // After the last row: what is still open is listed.
    virtual void finish(QList<ImportResultLine> &) {}
};

std::unique_ptr<SheetRowImporter> MakeSheetRowImporter(const ImportMapping &mapping);

// Imports every data row of sheet (the rows below its first) with the mapping's kind, calling
// report for every result line and progress after every row with the rows done. Every failure
// line is written to the error log (C_10000) after the run. On the calling thread: the import
// window runs it on a worker.
void ImportSheetRows(const ImportMapping &mapping, const sheet::SheetCells &sheet,
                     const std::function<void(const ImportResultLine &)> &report,
                     const std::function<void(int rowsDone)> &progress);

// What a field takes from the cell of its key's mapped column. A field takes what the cell stores,
// never a number read back from the text its format shows. A cell it cannot use is refused with a
// text naming the column and the key, as in "列(F)单价不是数值（abc）！"; the caller says which row.
enum class Taken { Empty, Value, Refused };

// A text field: a text as stored, a number, date or truth value as the sheet shows it (a whole
// number in General with all its digits), blanks around it removed. An error value is refused.
// An unmapped key gives Empty.
Taken TextField(const ImportMapping &mapping, const SheetRow &row, int keyRow, QString *text, QString *refusal);
// A number field: the number stored; a text that is a plain number ("12.5", "-3") too, but no text
// with a currency sign, grouping or percent. Dates, truth values, errors and other texts are refused.
Taken NumberField(const ImportMapping &mapping, const SheetRow &row, int keyRow, double *number, QString *refusal);
// A whole-number field (a count, a mode): a number field whose value has no fraction.
Taken WholeNumberField(const ImportMapping &mapping, const SheetRow &row, int keyRow, int *number, QString *refusal);

// The column's letters as the sheet names them: 0 "A", 26 "AA".
QString ColumnLetters(int column);

// True when no cell of the row holds more than blanks.
bool IsBlankRow(const SheetRow &row);
