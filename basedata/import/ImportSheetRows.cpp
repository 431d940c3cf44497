/*
 * Runs an import over the data rows of a sheet and supplies the cell readers that the importers
 * share. Each row goes to the importer made for the mapping's kind, and the lines it yields are
 * reported at once, before progress is told. After the last row finish gets its turn, since an
 * importer may still hold something open. The readers answer with Empty, Value or Refused, so a
 * caller can tell a missing cell from an unusable one and choose its own default.
 */
#include "basedata/import/ImportSheetRows.h"

#include "basedata/import/ImportCatalogRows.h"
#include "basedata/import/ImportSlipRows.h"
#include "core/common/ErrorLog.h"
#include "core/data/CodeText.h"
#include "platform/sheet/WorkbookReader.h"
#include "platform/sys/FloatFormat.h"

#include <cmath>

std::unique_ptr<SheetRowImporter> MakeSheetRowImporter(const ImportMapping &mapping)
{
    // Only the two catalog kinds are named; every other number gets the slip importer.
    if (mapping.kind == ImportItems || mapping.kind == ImportPayees)
        return std::make_unique<CatalogRowImporter>(mapping);
    return std::make_unique<SlipRowImporter>(mapping);
}

void ImportSheetRows(const ImportMapping &mapping, const sheet::SheetCells &sheet,
                     const std::function<void(const ImportResultLine &)> &report,
                     const std::function<void(int rowsDone)> &progress)
{
    const std::unique_ptr<SheetRowImporter> importer = MakeSheetRowImporter(mapping);
    QStringList failures;
    QList<ImportResultLine> results;
    // Passes on what has gathered in results and empties it, so that no line is reported twice.
    // Failures are also kept aside for the error log.
    const auto hand = [&] {
        for (const ImportResultLine &line : std::as_const(results)) {
            if (line.failed)
                failures << line.text;
            report(line);
        }
        results.clear();
    };
    // Row 0 holds the headings. Index 1 is row 2 as the sheet numbers it, hence row + 1 for the
    // importer, while progress gets the plain index, which equals the data rows done.
    for (int row = 1; row < sheet.rows.size(); ++row) {
        importer->importRow(sheet.rows.at(row), row + 1, results);
        hand();
        progress(row);
    }
    // Lines added by finish need a hand-over of their own, as the loop's last one is already past.
    importer->finish(results);
    hand();
    for (const QString &failure : std::as_const(failures))
        WriteErrorLog(0, -1, -1, QStringLiteral("C_10000"), failure);
}

namespace {

const sheet::SheetCell &MappedCell(const ImportMapping &mapping, const SheetRow &row, int keyRow, int *column)
{
    // Static because a reference is returned. It stands in for an unmapped key and for a row that
    // ends before the mapped column.
    static const sheet::SheetCell empty;
    *column = mapping.columns.value(keyRow, -1);
    return *column >= 0 && *column < row.size() ? row.at(*column) : empty;
}

// Builds the text from column letters, the bare key and the reason: key "*明细行数" in column 0 with
// the value 1.5 gives "列(A)明细行数不是整数（1.5）！".
QString Refusal(const ImportMapping &mapping, int keyRow, int column, const QString &why)
{
    QString key = mapping.keys.value(keyRow);
    if (key.startsWith(QLatin1Char('*')))
        key.remove(0, 1);
    // "付款单模式(0-有明细模式 1-无明细模式)" is named by what stands before its explanation.
    key = key.section(QLatin1Char('('), 0, 0);
    return QStringLiteral("列(%1)%2%3").arg(ColumnLetters(column), key, why);
}

} // namespace

Taken TextField(const ImportMapping &mapping, const SheetRow &row, int keyRow, QString *text, QString *refusal)
{
    int column = -1;
    const sheet::SheetCell &cell = MappedCell(mapping, row, keyRow, &column);
    text->clear();
    if (cell.kind == sheet::SheetCell::Kind::Error) {
        *refusal = Refusal(mapping, keyRow, column, QStringLiteral("是错误值（%1）！").arg(cell.text));
        return Taken::Refused;
    }
    *text = TrimBlanks(cell.text);
    return text->isEmpty() ? Taken::Empty : Taken::Value;
}

// The number is written only when the answer is Value, so a default the caller put there survives
// an empty or refused cell.
Taken NumberField(const ImportMapping &mapping, const SheetRow &row, int keyRow, double *number, QString *refusal)
{
    int column = -1;
    const sheet::SheetCell &cell = MappedCell(mapping, row, keyRow, &column);
    switch (cell.kind) {
    case sheet::SheetCell::Kind::Empty:
        return Taken::Empty;
    case sheet::SheetCell::Kind::Number:
        *number = cell.number;
        return Taken::Value;
    case sheet::SheetCell::Kind::Text: {
        const QString text = TrimBlanks(cell.text);
        if (text.isEmpty())
            return Taken::Empty;
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok && std::isfinite(value)) {
            *number = value;
            return Taken::Value;
        }
        break;
    }
    case sheet::SheetCell::Kind::Error:
        *refusal = Refusal(mapping, keyRow, column, QStringLiteral("是错误值（%1）！").arg(cell.text));
        return Taken::Refused;
    // Dates, times and truth values end up here and share the refusal below with texts that are no
    // number.
    default:
        break;
    }
    *refusal = Refusal(mapping, keyRow, column, QStringLiteral("不是数值（%1）！").arg(cell.text));
    return Taken::Refused;
}

Taken WholeNumberField(const ImportMapping &mapping, const SheetRow &row, int keyRow, int *number, QString *refusal)
{
    double value = 0;
    const Taken taken = NumberField(mapping, row, keyRow, &value, refusal);
    if (taken != Taken::Value)
        return taken;
    // 3.0 passes and 2.5 is refused. The limit of 1e9 keeps the conversion to int below within its
    // range, so larger whole numbers are refused as well.
    if (value != std::trunc(value) || std::abs(value) > 1e9) {
        int column = -1;
        // Called again only for the column, which NumberField does not hand back and the refusal
        // text has to name.
        MappedCell(mapping, row, keyRow, &column);
        *refusal = Refusal(mapping, keyRow, column, QStringLiteral("不是整数（%1）！").arg(PlainNumberText(value)));
        return Taken::Refused;
    }
    *number = int(value);
    return Taken::Value;
}

QString ColumnLetters(int column)
{
    QString letters;
    // Letters count from 1 without a zero digit, hence the n - 1 in both places. Column 27 starts
    // with n = 28: 27 % 26 = 1 gives "B", then n = 27 / 26 = 1 gives "A", so the result is "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

bool IsBlankRow(const SheetRow &row)
{
    // An error cell counts as content when it has a text, so such a row is imported and refused
    // rather than skipped. A row without cells is blank.
    for (const sheet::SheetCell &cell : row) {
        if (cell.kind != sheet::SheetCell::Kind::Empty && !TrimBlanks(cell.text).isEmpty())
            return false;
    }
    return true;
}
