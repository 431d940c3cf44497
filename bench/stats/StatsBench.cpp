// The statistics windows on 1,000,000 slips of 5 lines each, as the windows load them:
//   - summary of the file's last month (27 days, about 132,000 valid lines) by payee: target ≤ 100 ms;
//   - summary of the whole file by payee, nothing ticked: target ≤ 1.5 s;
//   - for comparison, the summary of 14 days, which reads every slip of them;
//   - detail of the last month grouped by payee into the grid with its subtotals, against a bare
//     load of the same rows into a memory table: target ≤ 1.5 × the bare load.
#include "bench/lists/MillionSlips.h"
#include "bench/support/GuiBenchMain.h"

#include "core/data/DataHelpers.h"
#include "core/grid/GridConfig.h"
#include "core/grid/GridKit.h"
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/grid/DataGrid.h"
#include "slips/SS_SaleDetail1.h"
#include "slips/SS_SaleTotal1.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int PayeeKind = 2;

// The window's opening condition on the file's last day.
StatsCondition LastMonth()
{
    return OpeningStatsCondition(MillionSlipsLastDay);
}

db::MemTable Load(const SaleStatsWindow::StatsStatement &statement)
{
    db::MemTable rows;
    LoadTableData(rows, 0, statement.from, statement.fields, statement.order, 1, statement.where, statement.params);
    return rows;
}

// The amount of the slips from day first to day last of the file (0-based), the voided ones
// with voided: each slip's lines come to 5 x 25.
double SlipsAmount(int first, int last, bool voided)
{
    qint64 slips = 0;
    for (qint64 i = qint64(first) * MillionSlipsPerDay; i < qint64(last + 1) * MillionSlipsPerDay; ++i)
        slips += voided || i % 50 != 0;
    return slips * MillionSlipsLinesPerSlip * 25.0;
}

// The summary by payee under condition: one row per payee of the file, adding up to amount.
void RunSummaryByPayee(benchmark::State &state, const StatsCondition &condition, double amount, const char *target)
{
    const auto statement = TFrm_SS_SaleTotal1::SummaryStatement(condition, PayeeKind, false);
    db::MemTable rows;
    for (auto _ : state)
        rows = Load(statement);
    double total = 0;
    for (int row = 0; row < rows.rowCount(); ++row)
        total += rows.value(row, QStringLiteral("by_totalamt")).toDouble();
    if (rows.rowCount() != 997)
        state.SkipWithError(("unexpected rows " + std::to_string(rows.rowCount())).c_str());
    else if (qAbs(total - amount) > 0.005)
        state.SkipWithError(("unexpected total " + std::to_string(total)).c_str());
    state.SetLabel(target);
}

void BM_SummaryMonthByPayee(benchmark::State &state)
{
    const int lastDay = MillionSlips / MillionSlipsPerDay - 1;
    const int firstDay = lastDay - (MillionSlipsLastDay.day() - 1);
    RunSummaryByPayee(state, LastMonth(), SlipsAmount(firstDay, lastDay, false), "target ≤ 100 ms");
}
BENCHMARK(BM_SummaryMonthByPayee)->Unit(benchmark::kMillisecond);

// The first 14 days of the file's second-last month, not voided: too little of the month for its
// kept rows, so every slip of the range is read.
void BM_SummaryPartOfAMonthByPayee(benchmark::State &state)
{
    const QDate first = MillionSlipsLastDay.addMonths(-1).addDays(1 - MillionSlipsLastDay.day());
    StatsFilter dates{StatsFilter::DateRange, QStringLiteral("b.billdate"), true};
    dates.from = first;
    dates.to = first.addDays(13);
    StatsFilter valid{StatsFilter::BillState, QStringLiteral("b.billstate"), true};
    valid.state = 1;
    const int firstDay = int(MillionSlipsFirstDay.daysTo(first));
    RunSummaryByPayee(state, BuildStatsCondition({dates, valid}), SlipsAmount(firstDay, firstDay + 13, false),
                      "the slips of 14 days");
}
BENCHMARK(BM_SummaryPartOfAMonthByPayee)->Unit(benchmark::kMillisecond);

void BM_SummaryWholeFileByPayee(benchmark::State &state)
{
    RunSummaryByPayee(state, BuildStatsCondition({}), SlipsAmount(0, MillionSlips / MillionSlipsPerDay - 1, true),
                      "target ≤ 1.5 s");
}
BENCHMARK(BM_SummaryWholeFileByPayee)->Unit(benchmark::kMillisecond)->Iterations(3);

// The month's pages as the file's cache holds them after one read: the first read of a month
// decrypts every page and would go to whichever side runs first.
void ReadMonthOnce(const SaleStatsWindow::StatsStatement &statement)
{
    benchmark::DoNotOptimize(Load(statement));
}

void BM_DetailMonthGroupedByPayee(benchmark::State &state)
{
    const StatsCondition condition = LastMonth();
    const auto statement = TFrm_SS_SaleDetail1::DetailStatement(condition, PayeeKind);
    ReadMonthOnce(statement);
    db::MemTable shown;
    grid::DataGrid view;
    InitGridView(&view);
    view.setTable(&shown);
    GridLayout layout = LoadGridConfig(QStringLiteral("单据明细统计"), 1);
    GridBuildOptions options;
    options.grouping = true;
    options.groupField = TFrm_SS_SaleDetail1::GroupFields().value(PayeeKind);
    BuildGridColumns(&view, layout.rows, &shown, options);
    view.resize(1200, 700);
    for (auto _ : state) {
        shown = Load(statement);
        ClearGridSort(&view);
        // The grid regroups on the event loop, as in the window.
        QApplication::processEvents();
        benchmark::DoNotOptimize(view.footerValue(view.columnOfField(QStringLiteral("amt"))));
    }
    if (view.groupCount() != 997)
        state.SkipWithError(("unexpected groups " + std::to_string(view.groupCount())).c_str());
    state.SetLabel("target ≤ 1.5 x BM_BareDetailMonth");
    view.setTable(nullptr);
}
BENCHMARK(BM_DetailMonthGroupedByPayee)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_BareDetailMonth(benchmark::State &state)
{
    const StatsCondition condition = LastMonth();
    ReadMonthOnce(TFrm_SS_SaleDetail1::DetailStatement(condition, PayeeKind));
    db::Connection connection(DataConnDefName);
    for (auto _ : state) {
        db::Statement query = connection.prepare(
            QStringLiteral("select a.*,b.* from ss_saledetail a join ss_sale b on a.saleid=b.saleid where ")
            + condition.sql + QStringLiteral(" order by b.billcode,a.tablecode asc"));
        query.bindAll(condition.params);
        db::MemTable rows;
        db::LoadQuery(query, rows);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_BareDetailMonth)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    // The detail benchmark builds a grid.
    return RunGuiBenchmarks(argc, argv, [] {
        PrepareMillionSlipFolder();
        // The detail grid takes its columns from the shipped layout in the grid file.
        db::ReplaceConnections({{DataConnDefName, {DataFilePath(AppPath), DatabasePassword(), false}},
                                {GridCfgConnDefName, {GridFilePath(AppPath), DatabasePassword(), true}}});
    });
}
