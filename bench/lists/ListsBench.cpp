// The bill list on a data file of 1,000,000 slips with 5 lines each: first and last page with the
// pager's count, the quick filters, and the next bill number of a busy day. The file is made once
// with bare SQL beside the program (bench-lists-data/) and reused by later runs.
//
// Targets: first page + count of this month ≤ 5 ms; over the whole file ≤ 150 ms; the quick filters
// "本月" and "今日" ≤ 5 ms each; BuildBillCode ≤ 0.1 ms.
#include "core/data/BillCode.h"
#include "core/data/DataHelpers.h"
#include "core/grid/GridKit.h"
#include "core/start/DataFiles.h"
#include "core/start/Globals.h"
#include "core/common/TextHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/sys/Clock.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int Slips = 1000000;
constexpr int LinesPerSlip = 5;
constexpr int SlipsPerDay = 1000;
const QDate FirstDay(2021, 1, 1);
// The last day of the file is "today": this month holds its 27 days, today 1,000 slips.
const QDate LastDay = FirstDay.addDays(Slips / SlipsPerDay - 1);
const QString BillFrom = QStringLiteral("ss_sale a");
const QString BillFields = QStringLiteral("a.*");
const QString BillOrder = QStringLiteral("saleid desc");

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Every slip and line with bare prepared inserts in one transaction.
void FillFile(sqlite3 *db)
{
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *slip = nullptr;
    sqlite3_stmt *line = nullptr;
    check(sqlite3_prepare_v2(db,
                             "insert into ss_sale(saleid,billcode,billdate,billtype,billstate,kh_name,totalamt,op_name)"
                             "values(?1,?2,?3,0,?4,?5,?6,'管理员')",
                             -1, &slip, nullptr),
          db, "prepare slip");
    check(sqlite3_prepare_v2(db,
                             "insert into ss_saledetail(saledetailid,saleid,tablecode,name,unit_name,qty,price,amt)"
                             "values(?1,?2,?3,?4,'次',?5,12.5,?6)",
                             -1, &line, nullptr),
          db, "prepare line");
    qint64 lineId = 0;
    for (int i = 0; i < Slips; ++i) {
        const QDate day = FirstDay.addDays(i / SlipsPerDay);
        const QByteArray code = QStringLiteral("FK-%1-%2")
                                    .arg(day.toString(QStringLiteral("yyyyMMdd")))
                                    .arg(i % SlipsPerDay + 1, 4, 10, QLatin1Char('0'))
                                    .toUtf8();
        const QByteArray date = day.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        const QByteArray payee = QStringLiteral("收款单位%1").arg(i % 997).toUtf8();
        sqlite3_bind_int64(slip, 1, i + 1);
        sqlite3_bind_text(slip, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(slip, 3, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(slip, 4, i % 50 == 0 ? 2 : 0);
        sqlite3_bind_text(slip, 5, payee.constData(), int(payee.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(slip, 6, LinesPerSlip * 25.0);
        check(sqlite3_step(slip), db, "insert slip");
        sqlite3_reset(slip);
        for (int l = 0; l < LinesPerSlip; ++l) {
            const QByteArray item = QStringLiteral("XM%1").arg(l, 4, 10, QLatin1Char('0')).toUtf8();
            const QByteArray name = QStringLiteral("付款项目%1").arg(l).toUtf8();
            sqlite3_bind_int64(line, 1, ++lineId);
            sqlite3_bind_int64(line, 2, i + 1);
            sqlite3_bind_text(line, 3, item.constData(), int(item.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 4, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(line, 5, 2);
            sqlite3_bind_double(line, 6, 25);
            check(sqlite3_step(line), db, "insert line");
            sqlite3_reset(line);
        }
    }
    sqlite3_finalize(slip);
    sqlite3_finalize(line);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
}

// The program folder with the large data file, made on the first run.
void PrepareFolder()
{
    InitFixedGlobals();
    BuildConnDefNames(NewGuidText());
    AppPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench-lists-data"));
    const QString dataFile = DataFilePath(AppPath);
    const QString ready = QDir(AppPath).filePath(QStringLiteral("complete"));
    if (!QFile::exists(ready)) {
        QDir(AppPath).removeRecursively();
        const QString reason = CreateMissingDataFiles(AppPath);
        if (!reason.isEmpty())
            throw std::runtime_error(reason.toStdString());
        db::ReplaceConnections({{DataConnDefName, {dataFile, DatabasePassword(), false}}});
        QElapsedTimer timer;
        timer.start();
        {
            db::Connection connection(DataConnDefName);
            FillFile(connection.handle());
        }
        std::printf("made %d slips with %d lines each in %.1f s\n", Slips, LinesPerSlip, timer.elapsed() / 1000.0);
        QFile(ready).open(QIODevice::WriteOnly);
    }
    db::ReplaceConnections({{DataConnDefName, {dataFile, DatabasePassword(), false}}});
    SystemSettings settings;
    settings.PageSize = 30;
    PublishSettings(settings);
}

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

// The page as the Part's paged load makes it (a count per page, the page in the list's order).
void PagedLoadTableData(benchmark::State &state, const QString &choice)
{
    FixedClock clock(QDateTime(LastDay, QTime(10, 0)));
    const QString condition = BillCondition(choice);
    for (auto _ : state) {
        db::MemTable page;
        benchmark::DoNotOptimize(LoadTableData(page, 1, BillFrom, BillFields, BillOrder, 1, condition).ok);
    }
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
    QApplication app(argc, argv);
    PrepareFolder();
    benchmark::RegisterBenchmark("FirstPageAndCount/本月", FirstPageAndCount, QStringLiteral("本月"), 5.0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FirstPageAndCount/今日", FirstPageAndCount, QStringLiteral("今日"), 5.0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FirstPageAndCount/本周", FirstPageAndCount, QStringLiteral("本周"), 0.0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FirstPageAndCount/今年", FirstPageAndCount, QStringLiteral("今年"), 0.0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FirstPageAndCount/全部", FirstPageAndCount, QString(), 150.0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Count/本月", CountOnly, QStringLiteral("本月"))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Count/全部", CountOnly, QString())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LastPage/本月", LastPage, QStringLiteral("本月"))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LastPage/全部", LastPage, QString())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PagedLoadTableData/本月", PagedLoadTableData, QStringLiteral("本月"))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BuildBillCode/day of 1000", NextBillNumberOfABusyDay)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
