// The payee catalog on a data file of 100,000 payees in a tree of categories: the first page with
// its count (the catalog as it opens: payees in use, every category), a search by initials, and
// the payee editor from its creation until it is ready to type.
//
// Targets: first page with its count ≤ 20 ms; a search by initials ≤ 50 ms; the editor ready to
// type ≤ 50 ms.
#include "basedata/AA_CompanyEdit1.h"
#include "bench/support/BenchProgramFolder.h"
#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Worker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

constexpr int PayeeCount = 100000;

void Fill()
{
    db::Connection connection(DataConnDefName);
    db::Transaction transaction(connection);
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<?1) ");
    // Ten top categories with ten below each.
    connection.exec(numbers
                        + QStringLiteral("insert into aa_companytype(companytypeid,name,parentid,tablecode,levelcode) "
                                         "select i,'类别'||i,case when i<=10 then -1 else (i-1)/10 end,"
                                         "substr('00'||i,-2),case when i<=10 then substr('00'||i,-2) else "
                                         "substr('00'||((i-1)/10),-2)||substr('00'||(i%10+1),-2) end from n"),
                    {110});
    connection.exec(numbers
                        + QStringLiteral("insert into aa_company(companyid,tablecode,name,namecode,companytypeid,"
                                         "bank_name,bank_no,tax_no,useflag) select i,'DW'||substr('000000'||i,-6),"
                                         "'收款单位'||i,'SKDW'||i,i%110+1,'中国银行','6216'||i,'9131'||i,"
                                         "case when i%50=0 then 1 else 0 end from n"),
                    {PayeeCount});
    transaction.commit();
}

const QString InUse = QStringLiteral("1=1 and a.useflag=0");

void FirstPageWithCount(benchmark::State &state)
{
    for (auto _ : state) {
        db::MemTable page;
        const TableLoad load = LoadTableData(page, 1, PayeeListFrom, PayeeListFields, QStringLiteral("companyid asc"), 1,
                                             InUse);
        if (!load.ok || page.rowCount() != 30)
            state.SkipWithError("page not loaded");
    }
    state.SetLabel("target ≤ 20 ms");
}

void SearchByInitials(benchmark::State &state)
{
    const QString condition = QStringLiteral(" (a.name like ?1 escape '\\' or a.namecode like ?1 escape '\\') "
                                             "and a.useflag=0");
    const QVariantList pattern = {LikeContainsPattern(QStringLiteral("SKDW9999"))};
    for (auto _ : state) {
        db::MemTable page;
        const TableLoad load = LoadTableData(page, 1, PayeeListFrom, PayeeListFields, QStringLiteral("companyid asc"), 1,
                                             condition, pattern);
        // "SKDW9999" is in the initials of payee 9999 and of payees 99990 to 99999, all in use.
        if (!load.ok || load.totalRecords != 11 || page.rowCount() != 11)
            state.SkipWithError("search found the wrong payees");
    }
    state.SetLabel("target ≤ 50 ms");
}

// From creating the editor of a payee until its boxes hold the payee and the name box has the focus.
void EditorReadyToType(benchmark::State &state)
{
    for (auto _ : state) {
        TFrm_AA_CompanyEdit1 editor;
        editor.InitialName = QStringLiteral("新收款单位");
        editor.show();
        while (RunningWorkerCount() > 0 || !editor.Edit1->hasFocus())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (editor.Edit1->text() != QStringLiteral("新收款单位"))
            state.SkipWithError("editor not filled");
        state.PauseTiming();
        editor.close();
        state.ResumeTiming();
    }
    state.SetLabel("target ≤ 50 ms");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchProgramFolder folder;
    CreateSharedWaitWindow();
    Fill();
    benchmark::RegisterBenchmark("PayeeCatalog/FirstPageWithCount", FirstPageWithCount)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PayeeCatalog/SearchByInitials", SearchByInitials)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PayeeEditor/ReadyToType", EditorReadyToType)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
