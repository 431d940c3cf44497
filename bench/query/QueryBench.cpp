// The bill query's first page on 1,000,000 slips with "本月" chosen in its date tree, newest first,
// with the count the pager shows, as the window loads it; against the bare library reading the
// same count and page.
//
// Target: ≤ 50 ms.
#include "bench/lists/MillionSlips.h"
#include "bench/support/GuiBenchMain.h"

#include "core/data/DataHelpers.h"
#include "core/grid/GridKit.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/sys/Clock.h"
#include "slips/SS_SaleQuery1.h"

#include <benchmark/benchmark.h>

namespace {

// The select list of the shipped column layout of the slip list.
const QString ListFields = QStringLiteral(
    "saleid,billtype,billcode,billdate,billstate,printqty,kh_name,bank_name,bank_no,totalqty,totalamt,cnamt,"
    "skfs_name,op_name,department_name,ywy_name,zg_name,kj_name,skr_name,m_remark,zf_name,zfdate");
// The month of the file's last day holds its 27 days.
constexpr int MonthSlips = 27 * MillionSlipsPerDay;

void BM_QueryFirstPageOfMonth(benchmark::State &state)
{
    FixedClock clock(QDateTime(MillionSlipsLastDay, QTime(10, 0)));
    const QString condition
        = QStringLiteral("1=1 and ") + BuildQuickFilterCondition(QStringLiteral("本月"), QStringLiteral("a.billdate"));
    TableLoad load;
    for (auto _ : state) {
        db::MemTable rows;
        load = LoadTableData(rows, 1, QStringLiteral("ss_sale a"), ListFields, TFrm_SS_SaleQuery1::BillOrder, 1, condition);
        benchmark::DoNotOptimize(rows);
    }
    if (load.totalRecords != MonthSlips)
        state.SkipWithError(("unexpected count " + std::to_string(load.totalRecords)).c_str());
    state.SetLabel("target ≤ 50 ms");
}
BENCHMARK(BM_QueryFirstPageOfMonth)->Unit(benchmark::kMillisecond);

void BM_BareFirstPageOfMonth(benchmark::State &state)
{
    db::Connection connection(DataConnDefName);
    const QVariantList month = {QStringLiteral("2023-09-01"), QStringLiteral("2023-10-01")};
    for (auto _ : state) {
        benchmark::DoNotOptimize(connection.scalar(
            QStringLiteral("select count(*) from ss_sale a where a.billdate>=?1 and a.billdate<?2"), month));
        db::Statement page = connection.prepare(QStringLiteral("select ") + ListFields
                                                + QStringLiteral(" from ss_sale a where a.billdate>=?1 and a.billdate<?2 order by ")
                                                + TFrm_SS_SaleQuery1::BillOrder + QStringLiteral(" limit 30"));
        page.bindAll(month);
        db::MemTable rows;
        db::LoadQuery(page, rows);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_BareFirstPageOfMonth)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv, PrepareMillionSlipFolder);
}
