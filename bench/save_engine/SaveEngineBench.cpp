// The save engine against the bare library doing the same writes, and the bill number on a large
// slip table. Each case works on fresh data files in a temporary program folder.
#include "bench/support/BenchProgramFolder.h"
#include "bench/support/CoreBenchMain.h"
#include "core/data/BillCode.h"
#include "core/data/RunningNumberIndexes.h"
#include "core/session/Globals.h"
#include "core/data/SaveEngine.h"
#include "core/common/TextHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/sys/Clock.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int SlipCount = 1000;
constexpr int LinesPerSlip = 20;
constexpr int LargeSlipTable = 1000000;

const QString MasterFields = QStringLiteral("billdate,billtype,kh_name,bank_name,skfs_name,totalamt,cnamt");
const QStringList LineColumns = {QStringLiteral("tablecode"), QStringLiteral("name"), QStringLiteral("unit_name"),
                                 QStringLiteral("qty"), QStringLiteral("price"), QStringLiteral("amt")};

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

// Every payee, item, unit and payment way the slips name is in the catalogs already, as in daily
// use: each side looks them up and adds nothing.
void FillCatalogs()
{
    db::Connection connection(DataConnDefName);
    db::Transaction transaction(connection);
    for (int payee = 0; payee < 100; ++payee)
        connection.exec(QStringLiteral("insert into aa_company(companyid,tablecode,name)values(?1,?2,?3)"),
                        {payee + 1, QStringLiteral("DW%1").arg(payee + 1, 4, 10, QLatin1Char('0')), PayeeName(payee)});
    for (int item = 0; item < 50; ++item)
        connection.exec(QStringLiteral("insert into aa_goods(goodsid,tablecode,name)values(?1,?2,?3)"),
                        {item + 1, QStringLiteral("XM%1").arg(item, 4, 10, QLatin1Char('0')), QStringLiteral("付款项目%1").arg(item)});
    connection.exec(QStringLiteral("insert into aa_unit(unitid,name)values(100,'次')"));
    connection.exec(QStringLiteral("insert into aa_chargetype(chargetypeid,name)values(100,'转账')"));
    transaction.commit();
}

QString BillCodeOf(int slip)
{
    return QStringLiteral("FK-20230727-%1").arg(slip + 1, 4, 10, QLatin1Char('0'));
}

QVariantList MasterValues(int slip)
{
    return {QStringLiteral("2023-07-27"), 0, PayeeName(slip), QStringLiteral("工商银行"), QStringLiteral("转账"),
            1000, QStringLiteral("壹仟元整"), BillCodeOf(slip), slip + 1};
}

double SaveThroughEngine(const QList<SaveRequest> &requests)
{
    // The pool's connection is opened and keyed before the clock starts, as the bare sides' is.
    { db::Connection warm(DataConnDefName); }
    QElapsedTimer timer;
    timer.start();
    for (const SaveRequest &request : requests) {
        const SaveReply reply = SaveBillData(request);
        if (!reply.value(QStringLiteral("msg")).toString().isEmpty())
            throw std::runtime_error("the engine refused a slip: "
                                     + reply.value(QStringLiteral("msg")).toString().toStdString());
    }
    return timer.nsecsElapsed() / 1e6;
}

// The rows alone, of the slips from first on: one prepared insert for the headers and one for the
// lines.
double SaveThroughBareInserts(int first, int count)
{
    db::Connection connection(DataConnDefName);
    db::Statement master = connection.prepare(
        QStringLiteral("insert into ss_sale(%1,billcode,saleid)values(?1,?2,?3,?4,?5,?6,?7,?8,?9)").arg(MasterFields));
    db::Statement line = connection.prepare(
        QStringLiteral("insert into ss_saledetail(%1,saleid,saledetailid)values(?1,?2,?3,?4,?5,?6,?7,?8)")
            .arg(LineColumns.join(QLatin1Char(','))));
    QElapsedTimer timer;
    timer.start();
    qint64 lineId = qint64(first) * LinesPerSlip;
    for (int slip = first; slip < first + count; ++slip) {
        db::Transaction transaction(connection);
        master.reset();
        master.bindAll(MasterValues(slip));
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

// Everything the engine must do durably, each step in its plain form with statements prepared
// once: the key counters of the header, its lines and its log row (each advanced by one statement
// and read back by another: SQLite 3.15 has no RETURNING), the rule and the largest number of the
// day (one seek at the known code length), the rows, the payee, payment-way, item and unit look-ups
// and the log row, every value bound through a QVariant. It shows what the durable work itself
// costs over bare inserts; it is no hard floor: the engine reads back more than this (the lines it
// wrote, for the catalogs) yet binds its values more cheaply.
double SaveThroughBareFullWork(int first, int count)
{
    db::Connection connection(DataConnDefName);
    auto prepare = [&](const char *sql) { return connection.prepare(QString::fromUtf8(sql)); };
    db::Statement counter = prepare("update xt_tablekey set maxkey=ifnull(maxkey,0)+?1 where tablename=?2");
    db::Statement counterInsert = prepare("insert into xt_tablekey(tablename,maxkey)values(?1,?2)");
    db::Statement counterRead = prepare("select maxkey from xt_tablekey where tablename=?1");
    db::Statement rule = prepare("select billmark,codetype,separator,tablename,startno,dateseparator,notype,"
                                 "departmentlimit from xt_billconfig where billconfigid=4");
    db::Statement largest = prepare("select cast(substr(billcode,13) as integer) from ss_sale where length(billcode)=16"
                                    " and billcode>='FK-20230727-' and billcode<'FK-20230727.' and billtype=0"
                                    " order by billcode desc limit 1");
    db::Statement master = prepare("insert into ss_sale(billdate,billtype,kh_name,bank_name,skfs_name,totalamt,cnamt,"
                                   "billcode,saleid)values(?1,?2,?3,?4,?5,?6,?7,?8,?9)");
    db::Statement payee = prepare("select companyid from aa_company where name=?1");
    db::Statement payWay = prepare("select chargetypeid from aa_chargetype where name=?1");
    db::Statement line = prepare("insert into ss_saledetail(tablecode,name,unit_name,qty,price,amt,saleid,saledetailid)"
                                 "values(?1,?2,?3,?4,?5,?6,?7,?8)");
    db::Statement item = prepare("select goodsid from aa_goods where tablecode=?1");
    db::Statement unit = prepare("select unitid from aa_unit where name=?1");
    db::Statement log = prepare("insert into xt_log(op_name,opdate,opcontent,billcode,billid,logflag,logid)"
                                "values(?1,?2,?3,?4,?5,?6,?7)");
    auto run = [](db::Statement &statement, const QVariantList &values) {
        statement.reset();
        statement.bindAll(values);
        statement.exec();
    };
    auto nextKeys = [&](const QString &table, int count) {
        run(counter, {count, table});
        if (connection.changes() == 0) {
            run(counterInsert, {table, count});
            return qint64(1);
        }
        counterRead.reset();
        counterRead.bindAll({table});
        counterRead.next();
        return counterRead.value(0).toLongLong() - count + 1;
    };
    QElapsedTimer timer;
    timer.start();
    for (int slip = first; slip < first + count; ++slip) {
        db::Transaction transaction(connection);
        run(rule, {});
        run(largest, {});
        const qint64 saleId = nextKeys(QStringLiteral("ss_sale"), 1);
        QVariantList values = MasterValues(slip);
        values.last() = saleId;
        run(master, values);
        run(payee, {PayeeName(slip)});
        run(payWay, {QStringLiteral("转账")});
        const qint64 firstLine = nextKeys(QStringLiteral("ss_saledetail"), LinesPerSlip);
        for (int l = 0; l < LinesPerSlip; ++l) {
            const QVariantList lineValues = LineValues(slip, l);
            run(line, lineValues + QVariantList{saleId, firstLine + l});
            run(item, {lineValues[0]});
        }
        run(unit, {QStringLiteral("次")});
        run(log, {QStringLiteral("管理员"), QStringLiteral("2023-07-27 10:00:00"), QStringLiteral("【新增】单据"),
                  BillCodeOf(slip), saleId, 0, nextKeys(QStringLiteral("xt_log"), 1)});
        transaction.commit();
    }
    return timer.nsecsElapsed() / 1e6;
}

// 1,000 slips of 20 lines, one durable transaction each: the engine against bare prepared inserts
// of the same rows (target: at most 1.25 times their time) and against bare statements doing the
// engine's whole work (the floor). Each side on fresh data files with the same catalogs; the sides
// take turns a hundred slips at a time, so that a slower moment of the disk falls on all of them.
void BM_SaveEngineVsBareInserts(benchmark::State &state)
{
    constexpr int SlipsPerTurn = 100;
    FixedClock clock(QDateTime(QDate(2023, 7, 27), QTime(10, 0)));
    for (auto _ : state) {
        state.PauseTiming();
        QList<SaveRequest> requests;
        for (int slip = 0; slip < SlipCount; ++slip)
            requests << SlipRequest(slip);
        const std::function<double(int, int)> sides[] = {
            [&](int first, int count) { return SaveThroughEngine(requests.mid(first, count)); },
            SaveThroughBareInserts, SaveThroughBareFullWork};
        std::vector<std::unique_ptr<BenchProgramFolder>> folders;
        QStringList files;
        for (int side = 0; side < 3; ++side) {
            folders.push_back(std::make_unique<BenchProgramFolder>());
            FillCatalogs();
            files << DataFilePath(AppPath);
        }
        double ms[3] = {};
        for (int first = 0; first < SlipCount; first += SlipsPerTurn) {
            for (int side = 0; side < 3; ++side) {
                db::DefineConnection(DataConnDefName, {files[side], DatabasePassword(), false});
                ms[side] += sides[side](first, SlipsPerTurn);
            }
        }
        const double engineMs = ms[0];
        const double bareMs = ms[1];
        const double floorMs = ms[2];
        state.SetIterationTime(engineMs / 1000.0);
        state.counters["engine_ms"] = engineMs;
        state.counters["bare_ms"] = bareMs;
        state.counters["floor_ms"] = floorMs;
        state.counters["ratio"] = engineMs / bareMs;
        state.counters["ratio_floor"] = engineMs / floorMs;
        std::printf("save engine %.1f ms, bare inserts %.1f ms, bare full work %.1f ms: engine/bare %.2f (target "
                    "at most 1.25), engine/full work %.2f, full work/bare %.2f\n",
                    engineMs, bareMs, floorMs, engineMs / bareMs, engineMs / floorMs, floorMs / bareMs);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveEngineVsBareInserts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A slip table of 1,000,000 rows: 1,000 slips a day over 1,000 days, numbered as the shipped rule
// of slips with lines numbers them (FK-yyyyMMdd-NNNN, counted per day) or with another mark and
// separator.
void FillLargeSlipTable(const QString &mark = QStringLiteral("FK"), const QString &separator = QStringLiteral("-"))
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
                        mark + separator + day.toString(QStringLiteral("yyyyMMdd")) + separator
                            + QStringLiteral("%1").arg(i % perDay + 1, 4, 10, QLatin1Char('0')),
                        day.toString(QStringLiteral("yyyy-MM-dd"))});
        insert.exec();
    }
    // The key counter as the saves that wrote the rows would have left it.
    connection.exec(QStringLiteral("delete from xt_tablekey where tablename='ss_sale'"));
    connection.exec(QStringLiteral("insert into xt_tablekey(tablename,maxkey)values('ss_sale',?1)"), {LargeSlipTable});
    transaction.commit();
}

// Microseconds per proposal of rule 4 on connection, over count proposals; each must be expected.
double MicrosecondsPerProposal(db::Connection &connection, int count, const QString &expected)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const QString code = BuildBillCode(4, connection);
        if (code != expected)
            throw std::runtime_error("unexpected code " + code.toStdString());
    }
    return timer.nsecsElapsed() / 1e3 / count;
}

// The rule of slips with lines counting by day (notype) or running on across the dates, with the
// running-number index a save of the rules in the settings makes for it.
void SetSlipRule(db::Connection &connection, bool countByDay, const QString &separator)
{
    connection.exec(QStringLiteral("update xt_billconfig set separator=?1,notype=?2 where billconfigid=4"),
                    {separator, countByDay ? 1 : 0});
    KeepRunningNumberIndexes(connection);
}

// The number of the 1,001st slip of a day, on a table of 1,000,000 slips numbered as the shipped
// rule numbers them, by that rule counting by day and by the same rule running on across the
// dates, in turns of 2,000 proposals. Target: at most 0.1 ms each.
void BM_BuildBillCodeOnMillionSlips(benchmark::State &state)
{
    constexpr int Turns = 5;
    constexpr int PerTurn = 2000;
    BenchProgramFolder folder;
    FillLargeSlipTable();
    // The last day of the table: its 1,000 slips are the ones the rule counts.
    FixedClock clock(QDateTime(QDate(2021, 1, 1).addDays(999), QTime(10, 0)));
    db::Connection connection(DataConnDefName);
    const QString expected = QStringLiteral("FK-20230927-1001");
    for (auto _ : state) {
        double byDay = 0;
        double runningOn = 0;
        try {
            for (int turn = 0; turn < Turns; ++turn) {
                SetSlipRule(connection, true, QStringLiteral("-"));
                byDay += MicrosecondsPerProposal(connection, PerTurn, expected) / Turns;
                SetSlipRule(connection, false, QStringLiteral("-"));
                runningOn += MicrosecondsPerProposal(connection, PerTurn, expected) / Turns;
            }
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            return;
        }
        state.SetIterationTime(runningOn / 1e6);
        state.counters["by_day_us"] = byDay;
        state.counters["running_on_us"] = runningOn;
        std::printf("a proposal on 1,000,000 slips: counting by day %.1f us, running on %.1f us (target at most "
                    "100 us each)\n",
                    byDay, runningOn);
    }
}
BENCHMARK(BM_BuildBillCodeOnMillionSlips)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// The same rule running on over 1,000,000 numbers stored with the mark in full width and no
// separator, so that the digits of the date and of the running number form one run: the number
// stands at no fixed place after any prefix. Target: at most 0.1 ms.
void BM_BuildBillCodeRunningOnOverLongDigitRuns(benchmark::State &state)
{
    BenchProgramFolder folder;
    FillLargeSlipTable(QStringLiteral("ＦＫ"), QString());
    FixedClock clock(QDateTime(QDate(2021, 1, 1).addDays(999), QTime(10, 0)));
    db::Connection connection(DataConnDefName);
    SetSlipRule(connection, false, QString());
    QString code;
    for (auto _ : state) {
        code = BuildBillCode(4, connection);
        benchmark::DoNotOptimize(code);
    }
    if (code != QStringLiteral("FK202309271001"))
        state.SkipWithError(("unexpected code " + code.toStdString()).c_str());
    state.SetLabel("target: at most 0.1 ms");
}
BENCHMARK(BM_BuildBillCodeRunningOnOverLongDigitRuns)->Unit(benchmark::kMicrosecond);

// The engine's save of a slip numbered by the rule, on a table of 1,000,000 slips numbered in plain
// form and on one whose numbers, typed before the plain form was kept, carry a mark in full width
// and the dash an input method gives ("ＦＫ——yyyyMMdd——NNNN"), the rule's own mark and separator
// alike: a number and its check cost what they cost on plain numbers (target: at most 1.25 times).
// The two files take turns, so that neither pays for a slower moment of the disk alone.
void BM_SaveOnMillionSlips(benchmark::State &state)
{
    constexpr int Rounds = 5;
    constexpr int SavesPerRound = 40;
    FixedClock clock(QDateTime(QDate(2021, 1, 1).addDays(999), QTime(10, 0)));
    BenchProgramFolder plainFolder;
    FillLargeSlipTable();
    FillCatalogs();
    const QString plainFile = DataFilePath(AppPath);
    BenchProgramFolder lookAlikeFolder;
    FillLargeSlipTable(QStringLiteral("ＦＫ"), QStringLiteral("——"));
    FillCatalogs();
    db::Connection(DataConnDefName)
        .exec(QStringLiteral("update xt_billconfig set billmark='ＦＫ',separator='——' where billconfigid=4"));
    const QString lookAlikeFile = DataFilePath(AppPath);
    QList<SaveRequest> requests;
    for (int slip = 0; slip < Rounds * SavesPerRound; ++slip)
        requests << SlipRequest(slip);

    for (auto _ : state) {
        double plainMs = 0;
        double lookAlikeMs = 0;
        for (int round = 0; round < Rounds; ++round) {
            const QList<SaveRequest> saves = requests.mid(round * SavesPerRound, SavesPerRound);
            for (const QString &file : {plainFile, lookAlikeFile}) {
                db::DefineConnection(DataConnDefName, {file, DatabasePassword(), false});
                (file == plainFile ? plainMs : lookAlikeMs) += SaveThroughEngine(saves);
            }
        }
        const auto lastCode = [](const QString &file) {
            db::DefineConnection(DataConnDefName, {file, DatabasePassword(), false});
            return db::Connection(DataConnDefName)
                .scalar(QStringLiteral("select billcode from ss_sale order by saleid desc limit 1"))
                .toString();
        };
        const int saves = Rounds * SavesPerRound;
        if (lastCode(plainFile) != QStringLiteral("FK-20230927-%1").arg(1000 + saves)
            || lastCode(lookAlikeFile) != QStringLiteral("FK——20230927——%1").arg(1000 + saves)) {
            state.SkipWithError("the rule did not number on from the day's largest number");
            return;
        }
        state.SetIterationTime(lookAlikeMs / 1000.0);
        state.counters["plain_ms_per_save"] = plainMs / saves;
        state.counters["look_alike_ms_per_save"] = lookAlikeMs / saves;
        state.counters["ratio"] = lookAlikeMs / plainMs;
        std::printf("a save on 1,000,000 slips: plain numbers %.3f ms, numbers in full width with dashes %.3f ms: "
                    "ratio %.2f (target at most 1.25)\n",
                    plainMs / saves, lookAlikeMs / saves, lookAlikeMs / plainMs);
    }
}
BENCHMARK(BM_SaveOnMillionSlips)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunCoreBenchmarks(argc, argv);
}
