// The bill list on a data file of 1,000,000 slips with 5 lines each: first and last page with the
// pager's count, the quick filters, and the next bill number of a busy day. The file is made once
// with bare SQL beside the program (bench-lists-data/) and reused by later runs.
//
// Targets: first page + count of this month ≤ 5 ms; over the whole file ≤ 50 ms; the quick filters
// "本月" and "今日" ≤ 5 ms each; a month's page through LoadTableData's page mode (a count per page)
// ≤ 20 ms; BuildBillCode ≤ 0.1 ms.
#include "MillionSlips.h"
#include "bench/support/GuiBenchMain.h"

#include "core/data/BillCode.h"
#include "core/data/DataHelpers.h"
#include "core/grid/GridKit.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/sys/Clock.h"

#include <benchmark/benchmark.h>

namespace {

// The last day of the file is "today": this month holds its 27 days, today 1,000 slips.
const QDate LastDay = MillionSlipsLastDay;
const QString BillFrom = QStringLiteral("ss_sale a");
const QString BillFields = QStringLiteral("a.*");
const QString BillOrder = QStringLiteral("saleid desc");

QString BillCondition(const QString &choice)
{
    return choice.isEmpty() ? QStringLiteral("1=1")
                            : QStringLiteral("1=1 and ") + BuildQuickFilterCondition(choice, QStringLiteral("billdate"));
}

void Report(benchmark::State &state, double targetMs)
{
    if (targetMs > 0)
        state.SetLabel(QStringLiteral("target ≤ %1 ms").arg(targetMs).toStdString());
}

// A new query of the list: the pager's count and its first page.
void FirstPageAndCount(benchmark::State &state, const QString &choice, double targetMs)
{
    FixedClock clock(QDateTime(LastDay, QTime(10, 0)));
    const QString condition = BillCondition(choice);
    for (auto _ : state) {
        db::MemTable page;
        const int total = CountTableRows(BillFrom, condition);
        const TableLoad load = LoadTablePage(page, BillFrom, BillFields, BillOrder, 1, total, condition, {},
                                             QStringLiteral("a.saleid"));
        if (!load.ok || page.rowCount() != 30)
            state.SkipWithError("page not loaded");
        benchmark::DoNotOptimize(total);
    }
    Report(state, targetMs);
}

void LastPage(benchmark::State &state, const QString &choice)
{
    FixedClock clock(QDateTime(LastDay, QTime(10, 0)));
    const QString condition = BillCondition(choice);
    const int total = CountTableRows(BillFrom, condition);
    const int lastPage = (total + 29) / 30;
    for (auto _ : state) {
        db::MemTable page;
        const TableLoad load = LoadTablePage(page, BillFrom, BillFields, BillOrder, lastPage, total, condition, {},
                                             QStringLiteral("a.saleid"));
        if (!load.ok || page.rowCount() == 0 || page.value(page.rowCount() - 1, 0).toInt() != 1 + (choice.isEmpty() ? 0 : 973000))
            state.SkipWithError("wrong last page");
    }
}

void CountOnly(benchmark::State &state, const QString &choice)
{
    FixedClock clock(QDateTime(LastDay, QTime(10, 0)));
    const QString condition = BillCondition(choice);
    for (auto _ : state)
        benchmark::DoNotOptimize(CountTableRows(BillFrom, condition));
}

// The page as LoadTableData's page mode makes it (a count per page, the page in the list's order).
void PagedLoadTableData(benchmark::State &state, const QString &choice, double targetMs)
{
    FixedClock clock(QDateTime(LastDay, QTime(10, 0)));
    const QString condition = BillCondition(choice);
    for (auto _ : state) {
        db::MemTable page;
        const TableLoad load = LoadTableData(page, 1, BillFrom, BillFields, BillOrder, 1, condition);
        if (!load.ok || page.rowCount() != 30 || page.value(0, 0).toInt() != 1000000)
            state.SkipWithError("page not loaded");
    }
    Report(state, targetMs);
}

void NextBillNumberOfABusyDay(benchmark::State &state)
{
    FixedClock clock(QDateTime(LastDay, QTime(10, 0)));
    db::Connection connection(DataConnDefName);
    QString code;
    for (auto _ : state) {
        code = BuildBillCode(4, connection);
        benchmark::DoNotOptimize(code);
    }
    if (!code.endsWith(QStringLiteral("-1001")))
        state.SkipWithError(("unexpected code " + code.toStdString()).c_str());
    Report(state, 0.1);
}

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv, [] {
        PrepareMillionSlipFolder();
        benchmark::RegisterBenchmark("FirstPageAndCount/本月", FirstPageAndCount, QStringLiteral("本月"), 5.0)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("FirstPageAndCount/今日", FirstPageAndCount, QStringLiteral("今日"), 5.0)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("FirstPageAndCount/本周", FirstPageAndCount, QStringLiteral("本周"), 0.0)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("FirstPageAndCount/今年", FirstPageAndCount, QStringLiteral("今年"), 0.0)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("FirstPageAndCount/全部", FirstPageAndCount, QString(), 50.0)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Count/本月", CountOnly, QStringLiteral("本月"))->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Count/全部", CountOnly, QString())->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("LastPage/本月", LastPage, QStringLiteral("本月"))->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("LastPage/全部", LastPage, QString())->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("PagedLoadTableData/本月", PagedLoadTableData, QStringLiteral("本月"), 20.0)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BuildBillCode/day of 1000", NextBillNumberOfABusyDay)->Unit(benchmark::kMicrosecond);
    });
}
