// The save engine against the bare library doing the same writes, and the bill number on a large
// slip table. Each case works on fresh data files in a temporary program folder.
#include "core/data/BillCode.h"
#include "core/start/DataFiles.h"
#include "core/start/Globals.h"
#include "core/data/SaveEngine.h"
#include "core/common/TextHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/sys/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

constexpr int SlipCount = 1000;
constexpr int LinesPerSlip = 20;
constexpr int LargeSlipTable = 1000000;

const QString MasterFields = QStringLiteral("billdate,billtype,kh_name,bank_name,skfs_name,totalamt,cnamt");
const QStringList LineColumns = {QStringLiteral("tablecode"), QStringLiteral("name"), QStringLiteral("unit_name"),
                                 QStringLiteral("qty"), QStringLiteral("price"), QStringLiteral("amt")};

// A program folder with fresh data files and the connection definitions pointing at them.
class BenchFolder
{
public:
    BenchFolder()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        InitFixedGlobals();
        BuildConnDefNames(NewGuidText());
        AppPath = m_dir.path();
        const QString reason = CreateMissingDataFiles(AppPath);
        if (!reason.isEmpty())
            throw std::runtime_error(reason.toStdString());
        db::ClearConnections();
        db::DefineConnection(DataConnDefName, {DataFilePath(AppPath), DatabasePassword(), false});
        SessionInfo session;
        session.OperatorName = QStringLiteral("管理员");
        PublishSession(session);
    }
    ~BenchFolder() { db::ClearConnections(); }

private:
    QTemporaryDir m_dir;
};

QVariantList LineValues(int slip, int line)
{
    const int item = line % 50;
    return {QStringLiteral("XM%1").arg(item, 4, 10, QLatin1Char('0')), QStringLiteral("付款项目%1").arg(item),
            QStringLiteral("次"), 1.0 + line, 12.5, (1.0 + line) * 12.5 + slip % 7};
}

QString PayeeName(int slip)
{
    return QStringLiteral("收款单位%1").arg(slip % 100);
}

SaveRequest SlipRequest(int slip)
{
    db::MemTable lines;
    lines.addField(QStringLiteral("saledetailid"), db::FieldType::Integer);
    lines.addField(QStringLiteral("tablecode"), db::FieldType::Text);
    lines.addField(QStringLiteral("name"), db::FieldType::Text);
    lines.addField(QStringLiteral("unit_name"), db::FieldType::Text);
    lines.addField(QStringLiteral("qty"), db::FieldType::Float);
    lines.addField(QStringLiteral("price"), db::FieldType::Float);
    lines.addField(QStringLiteral("amt"), db::FieldType::Float);
    for (int line = 0; line < LinesPerSlip; ++line) {
        lines.append();
        const QVariantList values = LineValues(slip, line);
        for (int c = 0; c < LineColumns.size(); ++c)
            lines.setFieldValue(LineColumns[c], values[c]);
        lines.post();
    }
    SaveRequest request;
    const QString content = QStringLiteral("'2023-07-27',0,'%1','工商银行','转账',1000,'壹仟元整'").arg(EscapeSqlText(PayeeName(slip)));
    const std::pair<const char *, QString> master[] = {
        {"modalflag", "1"},      {"billflag", "0"},         {"updateflag", "1"}, {"m_tbname", "ss_sale"},
        {"m_fldname", MasterFields}, {"m_content", content}, {"m_pkname", "saleid"}, {"m_pkid", "0"},
        {"m_billcodde", ""},     {"m_billid", "4"},         {"d_tbcnt", "1"},    {"m_checkfld", ""}};
    for (const auto &[key, value] : master)
        AddJsonPair(request, QString::fromLatin1(key), value);
    BuildDetailChangeSet(lines, request, 0, QStringLiteral("ss_saledetail"), QStringLiteral("saledetailid"));
    return request;
}

double SaveThroughEngine(const QList<SaveRequest> &requests)
{
    QElapsedTimer timer;
    timer.start();
    for (const SaveRequest &request : requests) {
        const SaveReply reply = SaveBillData(request);
        if (!reply.value(QStringLiteral("msg")).toString().isEmpty())
            throw std::runtime_error("the engine refused a slip");
    }
    return timer.nsecsElapsed() / 1e6;
}

double SaveThroughBareInserts()
{
    db::Connection connection(DataConnDefName);
    QElapsedTimer timer;
    timer.start();
    db::Statement master = connection.prepare(
        QStringLiteral("insert into ss_sale(%1,billcode,saleid)values(?1,?2,?3,?4,?5,?6,?7,?8,?9)").arg(MasterFields));
    db::Statement line = connection.prepare(
        QStringLiteral("insert into ss_saledetail(%1,saleid,saledetailid)values(?1,?2,?3,?4,?5,?6,?7,?8)")
            .arg(LineColumns.join(QLatin1Char(','))));
    qint64 lineId = 0;
    for (int slip = 0; slip < SlipCount; ++slip) {
        db::Transaction transaction(connection);
        master.reset();
        master.bindAll({QStringLiteral("2023-07-27"), 0, PayeeName(slip), QStringLiteral("工商银行"), QStringLiteral("转账"),
                        1000, QStringLiteral("壹仟元整"), QStringLiteral("FK-20230727-%1").arg(slip + 1, 4, 10, QLatin1Char('0')),
                        slip + 1});
        master.exec();
        for (int l = 0; l < LinesPerSlip; ++l) {
            line.reset();
            line.bindAll(LineValues(slip, l) + QVariantList{slip + 1, ++lineId});
            line.exec();
        }
        transaction.commit();
    }
    return timer.nsecsElapsed() / 1e6;
}

// 1,000 slips of 20 lines: the engine (with its key counters, bill numbers, payee and item
// look-ups and log rows) against bare prepared inserts of the same rows, one transaction per slip.
void BM_SaveEngineVsBareInserts(benchmark::State &state)
{
    FixedClock clock(QDateTime(QDate(2023, 7, 27), QTime(10, 0)));
    for (auto _ : state) {
        state.PauseTiming();
        QList<SaveRequest> requests;
        for (int slip = 0; slip < SlipCount; ++slip)
            requests << SlipRequest(slip);
        double engineMs = 0;
        double bareMs = 0;
        {
            BenchFolder folder;
            engineMs = SaveThroughEngine(requests);
        }
        {
            BenchFolder folder;
            bareMs = SaveThroughBareInserts();
        }
        state.SetIterationTime(engineMs / 1000.0);
        state.counters["engine_ms"] = engineMs;
        state.counters["bare_ms"] = bareMs;
        state.counters["ratio"] = engineMs / bareMs;
        std::printf("save engine %.1f ms, bare inserts %.1f ms, ratio %.2f (target within 2)\n", engineMs, bareMs,
                    engineMs / bareMs);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveEngineVsBareInserts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A slip table of 1,000,000 rows: 1,000 slips a day over 1,000 days, numbered by the shipped
// rule of slips with lines (FK-yyyyMMdd-NNNN, counted per day).
void FillLargeSlipTable()
{
    db::Connection connection(DataConnDefName);
    db::Transaction transaction(connection);
    db::Statement insert =
        connection.prepare(QStringLiteral("insert into ss_sale(saleid,billcode,billdate,billtype)values(?1,?2,?3,0)"));
    const QDate first(2021, 1, 1);
    const int perDay = LargeSlipTable / 1000;
    for (int i = 0; i < LargeSlipTable; ++i) {
        const QDate day = first.addDays(i / perDay);
        insert.reset();
        insert.bindAll({i + 1,
                        QStringLiteral("FK-%1-%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(i % perDay + 1, 4, 10, QLatin1Char('0')),
                        day.toString(QStringLiteral("yyyy-MM-dd"))});
        insert.exec();
    }
    transaction.commit();
}

void BM_BuildBillCodeOnMillionSlips(benchmark::State &state)
{
    BenchFolder folder;
    FillLargeSlipTable();
    // The last day of the table: its 1,000 slips are the ones the rule counts.
    FixedClock clock(QDateTime(QDate(2021, 1, 1).addDays(999), QTime(10, 0)));
    db::Connection connection(DataConnDefName);
    QString code;
    for (auto _ : state) {
        code = BuildBillCode(4, connection);
        benchmark::DoNotOptimize(code);
    }
    if (code != QStringLiteral("FK-20230927-1001"))
        state.SkipWithError(("unexpected code " + code.toStdString()).c_str());
}
BENCHMARK(BM_BuildBillCodeOnMillionSlips)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
