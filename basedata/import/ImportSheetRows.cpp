#include "basedata/import/ImportSheetRows.h"

#include "basedata/import/ImportCatalogRows.h"
#include "basedata/import/ImportSlipRows.h"
#include "core/common/ErrorLog.h"
#include "platform/sheet/WorkbookReader.h"

#include <cmath>

std::unique_ptr<SheetRowImporter> MakeSheetRowImporter(const ImportMapping &mapping)
{
    if (mapping.kind == ImportItems || mapping.kind == ImportPayees)
        return std::make_unique<CatalogRowImporter>(mapping);
    return std::make_unique<SlipRowImporter>(mapping);
}

void ImportSheetRows(const ImportMapping &mapping, const sheet::SheetText &sheet,
                     const std::function<void(const ImportResultLine &)> &report,
                     const std::function<void(int rowsDone)> &progress)
{
    const std::unique_ptr<SheetRowImporter> importer = MakeSheetRowImporter(mapping);
    QStringList failures;
    QList<ImportResultLine> results;
    const auto hand = [&] {
        for (const ImportResultLine &line : std::as_const(results)) {
            if (line.failed)
                failures << line.text;
            report(line);
        }
        results.clear();
    };
    for (int row = 1; row < sheet.rows.size(); ++row) {
        importer->importRow(sheet.rows.at(row), row + 1, results);
        hand();
        progress(row);
    }
    importer->finish(results);
    hand();
    for (const QString &failure : std::as_const(failures))
        WriteErrorLog(0, -1, -1, QStringLiteral("C_10000"), failure);
}

QString MappedText(const ImportMapping &mapping, const QStringList &row, int keyRow)
{
    const int column = mapping.columns.value(keyRow, -1);
    return column < 0 ? QString() : row.value(column).trimmed();
}

bool IsBlankRow(const QStringList &row)
{
    for (const QString &cell : row) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

bool ReadSheetNumber(const QString &text, double *number)
{
    bool ok = false;
    const double value = QString(text).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    *number = value;
    return true;
}
