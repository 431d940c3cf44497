// Reading a large workbook, and the payee import against the bare inserts of the same rows with
// the same durability (one transaction per row).
#include "basedata/import/ImportMapping.h"
#include "basedata/import/ImportSheetRows.h"
#include "bench/support/BenchProgramFolder.h"
#include "bench/support/CoreBenchMain.h"
#include "core/data/NameCode.h"
#include "platform/db/Connection.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/WorkbookReader.h"
#include "tests/support/PeakMemory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int SheetRows = 100000;
constexpr int SheetColumns = 10;
constexpr int PayeeRows = 10000;

// Texts, amounts and dates, as a sheet of slips or payees holds them.
QString WriteLargeWorkbook(const QString &path)
{
    // The whole sheet of 1,000,000 cells is built in memory before anything is written.
    sheet::Sheet table;
    table.name = QStringLiteral("Sheet1");
    table.rows.reserve(SheetRows);
    for (int r = 0; r < SheetRows; ++r) {
        QList<sheet::Cell> row;
        for (int c = 0; c < SheetColumns; ++c) {
            sheet::Cell cell;
            // The five kinds repeat, so each fills two columns: names are in 0 and 5, amounts in 1
            // and 6. Row 2, column 6 holds 2 * 10.25 + 6 = 26.5.
            switch (c % 5) {
            case 0: cell.value = QStringLiteral("收款单位%1").arg(r); break;
            case 1: cell.value = r * 10.25 + c; cell.numberFormat = QStringLiteral("#,##0.00"); break;
            // Dates run through 2023 and start again at row 365.
            case 2: cell.value = QDate(2023, 1, 1).addDays(r % 365); break;
            // Only 100 different notes occur, while the names differ from row to row, so the sheet
            // has both repeated and distinct texts.
            case 3: cell.value = QStringLiteral("备注%1").arg(r % 100); break;
            default: cell.value = r + c; break;
            }
            row << cell;
        }
        table.rows << row;
    }
    return sheet::WriteXlsx(path, {table});
}

void BM_ReadXlsx100kRows(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.xlsx"));
    // Written before the loop, so making the workbook is not timed. An empty text means success.
    const QString failure = WriteLargeWorkbook(path);
    if (!failure.isEmpty()) {
        // SkipWithError only marks the run as failed; the return is what ends it.
        state.SkipWithError(failure.toUtf8().constData());
        return;
    }
    qint64 peakKb = 0;
    for (auto _ : state) {
        // Made before the result, so the growth it reports includes the cells that are read as
        // well as the reader's working memory.
        const PeakMemory peak;
        sheet::SheetCells text;
        const QString readFailure = sheet::ReadSheet(path, QStringLiteral("Sheet1"), &text);
        // A partial read would pass for a fast one, so the row count is checked along with the
        // error text.
        if (!readFailure.isEmpty() || text.rows.size() != SheetRows) {
            state.SkipWithError("the workbook was not read whole");
            return;
        }
        peakKb = qMax(peakKb, peak.grownKilobytes());
        benchmark::DoNotOptimize(text);
    }
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
}
// One read per run and three runs, each reported on its own beside the aggregates. The workbook is
// written anew for each run, as the whole function is called again.
BENCHMARK(BM_ReadXlsx100kRows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false);

sheet::SheetCell TextCell(const QString &text)
{
    return sheet::SheetCell{sheet::SheetCell::Kind::Text, 0, text};
}

sheet::SheetCells PayeeSheet()
{
    sheet::SheetCells cells;
    cells.columnCount = 4;
    // Row 0 holds the captions, the same four that are given to AutoMatchedMapping below, so the
    // sheet has 10,001 rows.
    cells.rows << QList<sheet::SheetCell>{TextCell(QStringLiteral("单位编号")), TextCell(QStringLiteral("单位名称")),
                                          TextCell(QStringLiteral("开户银行")), TextCell(QStringLiteral("开户账号"))};
    // The number keeps codes, names and accounts distinct: r = 7 gives DW000007, 收款单位7 and 62227.
    // The bank is the same throughout.
    for (int r = 0; r < PayeeRows; ++r)
        cells.rows << QList<sheet::SheetCell>{TextCell(QStringLiteral("DW%1").arg(r, 6, 10, QLatin1Char('0'))),
                                              TextCell(QStringLiteral("收款单位%1").arg(r)), TextCell(QStringLiteral("工商银行")),
                                              TextCell(QStringLiteral("6222%1").arg(r))};
    return cells;
}

// The import of 10,000 payees and, on fresh data files, the bare inserts of the same rows, each in a
// transaction of its own; the ratio is the import's time over the bare time.
void BM_ImportPayeesAgainstBareInserts(benchmark::State &state)
{
    const sheet::SheetCells sheet = PayeeSheet();
    for (auto _ : state) {
        double importSeconds = 0;
        double bareSeconds = 0;
        {
            // The braces end this folder's life before the bare side makes its own, so neither
            // side finds the other's rows.
            BenchProgramFolder folder;
            // Matched before the clock starts, so the import time covers only the rows.
            const ImportMapping mapping = AutoMatchedMapping(ImportPayees, QStringList{
                QStringLiteral("单位编号"), QStringLiteral("单位名称"), QStringLiteral("开户银行"), QStringLiteral("开户账号")});
            QElapsedTimer clock;
            clock.start();
            int failures = 0;
            // The first callback adds one for each line marked as failed; the second does nothing,
            // so it adds next to no cost.
            ImportSheetRows(mapping, sheet, [&](const ImportResultLine &line) { failures += line.failed; }, [](int) {});
            importSeconds = clock.nsecsElapsed() / 1e9;
            // Refused payees would mean fewer rows written than on the bare side, and the ratio
            // would compare unequal work.
            if (failures > 0) {
                state.SkipWithError("payees were refused");
                return;
            }
        }
        {
            BenchProgramFolder folder;
            QElapsedTimer clock;
            // Started before the connection is made, so obtaining it counts towards the bare time.
            clock.start();
            db::Connection connection(DataConnDefName);
            // Starts at 1 to pass over the captions. The same r serves as companyid, giving the
            // keys 1 to 10,000.
            for (int r = 1; r < sheet.rows.size(); ++r) {
                const QList<sheet::SheetCell> &row = sheet.rows.at(r);
                db::Transaction transaction(connection);
                // The list fills ?1 to ?9 in order. GetNameCode runs inside the timed loop, so
                // working out the code is part of the bare time too.
                connection.exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,namecode,bank_name,bank_no,"
                                               "startdate,updatetime,updateop) values(?1,?2,?3,?4,?5,?6,?7,?8,?9)"),
                                {r, row.at(0).text, row.at(1).text, GetNameCode(row.at(1).text), row.at(2).text, row.at(3).text,
                                 QStringLiteral("2024-01-01"), QStringLiteral("2024-01-01 00:00:00"), QStringLiteral("管理员")});
                // Committed within the loop, so every row pays for its own commit.
                transaction.commit();
            }
            bareSeconds = clock.nsecsElapsed() / 1e9;
        }
        // With UseManualTime this is the time the library reports, so the bare inserts appear only
        // in the counters. An import of 3 s against 2 s bare gives a ratio of 1.5.
        state.SetIterationTime(importSeconds);
        state.counters["import_s"] = importSeconds;
        state.counters["bare_s"] = bareSeconds;
        state.counters["ratio"] = importSeconds / bareSeconds;
    }
}
// A single iteration per run, because each pass overwrites the counters; the three repetitions
// show how far the figures vary.
BENCHMARK(BM_ImportPayeesAgainstBareInserts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    return RunCoreBenchmarks(argc, argv);
}
