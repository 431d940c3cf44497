// The slip windows on a data file of a company that has worked with the program for years: opening
// the new-slip window until it is ready for typing, and a save through the window's path against the
// save engine alone doing the same write.
#include "bench/support/BenchProgramFolder.h"
#include "bench/support/GuiBenchMain.h"
#include "slips/AA_ModalAdd1.h"
#include "slips/SlipFrame.h"
#include "slips/SlipSave.h"
#include "core/data/AmountText.h"
#include "core/session/Globals.h"
#include "core/work/WaitLoading1.h"
#include "platform/db/Connection.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Worker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int SlipCount = 100000;
constexpr int PayeeCount = 10000;
constexpr int LinesPerSlip = 20;

// The program folder of a company that has worked with the program for years.
class BenchFolder : public BenchProgramFolder
{
public:
    BenchFolder()
    {
        SystemSettings settings;
        settings.AmountDecimals = 2;
        settings.AmountUnitText = QStringLiteral("¥");
        PublishSettings(settings);
        Fill();
    }

private:
    static void Fill()
    {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<?1) ");
        connection.exec(numbers
                            + QStringLiteral("insert into aa_company(companyid,tablecode,name,namecode,bank_name,bank_no,"
                                             "tax_no,useflag) select i,'DW'||substr('00000'||i,-5),'收款单位'||i,"
                                             "'SKDW'||i,'中国银行','6216'||i,'9131'||i,0 from n"),
                        {PayeeCount});
        // Fifty slips a day back from today, numbered as the shipped rule numbers them.
        connection.exec(numbers
                            + QStringLiteral("insert into ss_sale(saleid,billcode,billdate,billtype,op_name,kh_name,"
                                             "totalqty,totalamt,cnamt) select i,'FK-'||strftime('%Y%m%d',"
                                             "date('2024-05-06',-(i/50)||' days'))||'-'||substr('0000'||(i%50+1),-4),"
                                             "date('2024-05-06',-(i/50)||' days'),0,'管理员','收款单位'||(i%?2),1,100,"
                                             "'壹佰元整' from n"),
                        {SlipCount, PayeeCount});
        connection.exec(QStringLiteral("insert into xt_tablekey(tablename,maxkey) values('ss_sale',?1),('aa_company',?2)"),
                        {SlipCount, PayeeCount});
        transaction.commit();
    }
};

BenchFolder &Folder()
{
    // Today is the day of the newest slips, so the next number is looked up among fifty of them.
    static FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    static BenchFolder folder;
    return folder;
}

bool WaitReady(SlipFrame *frame)
{
    QElapsedTimer waited;
    waited.start();
    while (frame->IsResetting() || HasRunningWorkerWithin(frame)) {
        if (waited.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// From the command to a window whose number is proposed, styles, lists and columns loaded.
void BM_OpenNewSlipWindow(benchmark::State &state)
{
    Folder();
    CreateSharedWaitWindow();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<TFrm_AA_ModalAdd1>(0);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        if (!WaitReady(window->Frame()))
            state.SkipWithError("the window did not get ready");
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        window.reset();
        WaitForAllWorkers();
    }
}
BENCHMARK(BM_OpenNewSlipWindow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

SlipSnapshot TwentyLineSlip()
{
    SlipSnapshot slip;
    slip.billDate = QDate(2024, 5, 6);
    slip.boxTexts = QStringList(SlipBoxColumns().size(), QString());
    slip.boxTexts[0] = QStringLiteral("收款单位7");
    for (const char *field : {"tablecode", "name", "unit_name"})
        slip.lines.addField(QString::fromUtf8(field));
    for (const char *field : {"qty", "price", "amt"})
        slip.lines.addField(QString::fromUtf8(field), db::FieldType::Float);
    slip.lines.beforePost = [](db::MemTable &line) { ComputeLineAmount(line); };
    for (int line = 0; line < LinesPerSlip; ++line) {
        slip.lines.append();
        slip.lines.setFieldValue(QStringLiteral("tablecode"), QStringLiteral("XM%1").arg(line, 4, 10, QLatin1Char('0')));
        slip.lines.setFieldValue(QStringLiteral("name"), QStringLiteral("付款项目%1").arg(line));
        slip.lines.setFieldValue(QStringLiteral("unit_name"), QStringLiteral("次"));
        slip.lines.setFieldValue(QStringLiteral("qty"), 1.0 + line);
        slip.lines.setFieldValue(QStringLiteral("price"), 12.5);
        slip.lines.post();
    }
    SumSlipLines(slip.lines, slip.totalQty, slip.totalAmt);
    slip.capitals = AmountToCapitals(slip.totalAmt);
    return slip;
}

// The window's path (snapshot of the lines, checks, request, engine) against the engine alone with
// a request built beforehand; alternating, so both see the same growing tables.
void BM_SaveThroughWindowPath(benchmark::State &state)
{
    Folder();
    const SlipSnapshot typed = TwentyLineSlip();
    SaveRequest prebuilt;
    BuildSlipSaveRequest(typed, prebuilt);
    double windowNs = 0;
    double engineNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        SlipSnapshot slip = typed;
        slip.lines = typed.lines;
        if (!ValidateSlip(slip, QStringLiteral("收款单位"), QString()).isEmpty())
            state.SkipWithError("refused");
        qint64 id = 0;
        if (!SaveSlip(slip, id).isEmpty())
            state.SkipWithError("window path failed");
        const double window = double(timer.nsecsElapsed());
        timer.restart();
        if (!SaveBillData(prebuilt).value(QStringLiteral("msg")).toString().isEmpty())
            state.SkipWithError("engine failed");
        const double engine = double(timer.nsecsElapsed());
        windowNs += window;
        engineNs += engine;
        state.SetIterationTime(window / 1e9);
    }
    state.counters["window_ms"] = windowNs / 1e6 / double(state.iterations());
    state.counters["engine_ms"] = engineNs / 1e6 / double(state.iterations());
    state.counters["ratio"] = windowNs / engineNs;
}
BENCHMARK(BM_SaveThroughWindowPath)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
