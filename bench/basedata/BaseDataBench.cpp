// The payment-item catalog and the slip's item lookup on 100,000 items in 50 categories.
//
// Targets: the catalog's first page with its count (items in use, every category) ≤ 20 ms; the
// item lookup finding one item by its initials ≤ 30 ms. Each is set beside the same statements
// run on the bare library, and the ratio printed.
#include "bench/support/BenchProgramFolder.h"

#include "core/data/DataHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"

// Has to stand before the include: the header declares sqlite3_key only when this is defined.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int Items = 100000;
// The left join keeps an item whose category row is missing; its category columns are then null.
const QString ItemFrom = QStringLiteral("(aa_goods a left join aa_goodstype b on a.goodstypeid=b.goodstypeid)");
const QString ItemFields = QStringLiteral("a.*,b.levelcode,b.name as by_goodstype");
const QString CatalogCondition = QStringLiteral("1=1 and a.useflag=0");
// The lookup's condition: the typed text in any of the item's search columns.
const QString LookupCondition = QStringLiteral(
    "useflag=0 and  (a.tablecode like ?1 escape '\\' or a.name like ?1 escape '\\' or a.namecode like ?1 escape '\\' or "
    "a.goodsmodal like ?1 escape '\\' or a.unit_name like ?1 escape '\\' or a.remark like ?1 escape '\\')");

// Empties both tables and fills them with fixed data, so that the row counts the benchmarks check
// are known in advance. All inserts share one transaction, which spares a disk sync per row.
void FillItems()
{
    db::Connection connection(DataConnDefName);
    connection.exec(QStringLiteral("delete from aa_goods"));
    connection.exec(QStringLiteral("delete from aa_goodstype"));
    connection.begin();
    for (int type = 1; type <= 50; ++type)
        connection.exec(QStringLiteral("insert into aa_goodstype(goodstypeid,tablecode,name,levelcode,parentid) "
                                       "values(?1,?2,?3,?4,0)"),
                        {type, QStringLiteral("%1").arg(type, 2, 10, QLatin1Char('0')), QStringLiteral("类别%1").arg(type),
                         QStringLiteral("%1").arg(type, 2, 10, QLatin1Char('0'))});
    db::Statement insert = connection.prepare(
        QStringLiteral("insert into aa_goods(goodsid,tablecode,name,namecode,goodsmodal,goodstypeid,unit_name,price,"
                       "remark,useflag) values(?1,?2,?3,?4,?5,?6,'个',?7,'',?8)"));
    // Categories are dealt out in turn by 1 + id % 50: item 1 goes to category 2, item 50 to
    // category 1. Each tenth item gets useflag 1, which leaves 90,000 in use.
    for (int id = 1; id <= Items; ++id) {
        insert.bindAll({id, QStringLiteral("XM%1").arg(id, 6, 10, QLatin1Char('0')), QStringLiteral("项目%1").arg(id),
                        QStringLiteral("XM%1").arg(id), QStringLiteral("规格%1").arg(id % 97), 1 + id % 50,
                        double(id % 1000) / 10, id % 10 == 0 ? 1 : 0});
        insert.exec();
        // The one prepared statement serves every row; it must be reset before the next values can
        // be bound.
        insert.reset();
    }
    connection.commit();
    // Gives one item initials that no other row contains. 87654 does not end in 0, so the item is
    // in use and passes the lookup's useflag=0.
    connection.exec(QStringLiteral("update aa_goods set namecode='LSDZ' where goodsid=87654"));
}

void Label(benchmark::State &state, double targetMs)
{
    state.SetLabel(QStringLiteral("target ≤ %1 ms").arg(targetMs).toStdString());
}

void BM_CatalogFirstPage(benchmark::State &state)
{
    for (auto _ : state) {
        db::MemTable page;
        const TableLoad load
            = LoadTableData(page, 1, ItemFrom, ItemFields, QStringLiteral("a.goodsid asc"), 1, CatalogCondition);
        // A full page has 30 rows, the same limit the bare page statement in main uses. Fewer
        // would mean that the time measured is not that of the intended work.
        if (!load.ok || page.rowCount() != 30)
            state.SkipWithError("page not loaded");
    }
    Label(state, 20);
}

void BM_LookupByInitials(benchmark::State &state)
{
    for (auto _ : state) {
        db::MemTable rows;
        // The lower-case pattern finds "LSDZ" because LIKE ignores the case of ASCII letters. Its
        // leading % keeps an ordinary index from narrowing the text match, so this measures a
        // scan.
        const TableLoad load = LoadTableData(rows, 1, QStringLiteral("aa_goods a"), QStringLiteral("*"),
                                             QStringLiteral("goodsid asc"), 1, LookupCondition, {QStringLiteral("%lsdz%")});
        if (!load.ok || rows.rowCount() != 1)
            state.SkipWithError("item not found");
    }
    Label(state, 30);
}

// The same count and page on the bare library: one connection kept open, statements prepared each time.
double BareMs(const char *count, const char *page, const char *pattern)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(DataFilePath(AppPath).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray key = DatabasePassword().toUtf8();
    // The key must be set before the first statement, since that is when the encrypted file is
    // first read.
    sqlite3_key(db, key.constData(), key.size());
    QElapsedTimer timer;
    QList<qint64> runs;
    // Each of the seven runs times the count and the page together, preparation included. The
    // median, runs[3] after sorting, is returned, so a slow first run with a cold cache does not
    // distort the result.
    for (int run = 0; run < 7; ++run) {
        timer.start();
        for (const char *sql : {count, page}) {
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
            // The catalog statements have no parameter and pass null. In the lookup one binding
            // serves all six uses of ?1, and SQLITE_STATIC is enough because the pattern outlives
            // the statement.
            if (pattern)
                sqlite3_bind_text(statement, 1, pattern, -1, SQLITE_STATIC);
            // Every column is fetched, so that the bare run also pays for reading the values and
            // not just for stepping through the rows.
            while (sqlite3_step(statement) == SQLITE_ROW)
                for (int column = 0; column < sqlite3_column_count(statement); ++column)
                    benchmark::DoNotOptimize(sqlite3_column_value(statement, column));
            sqlite3_finalize(statement);
        }
        runs << timer.nsecsElapsed();
    }
    sqlite3_close(db);
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2] / 1e6;
}

} // namespace

BENCHMARK(BM_CatalogFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupByInitials)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The platform is read when QApplication is created, so it has to be set before that; a value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchProgramFolder folder;
    FillItems();
    const QByteArray lookup = LookupCondition.toUtf8();
    // These texts spell out ItemFrom, ItemFields and CatalogCondition by hand. A change to those
    // constants must be made here too, or the two times no longer compare the same work.
    const double catalogBare = BareMs(
        "select count(*) from (aa_goods a left join aa_goodstype b on a.goodstypeid=b.goodstypeid) where 1=1 and a.useflag=0",
        "select a.*,b.levelcode,b.name as by_goodstype from (aa_goods a left join aa_goodstype b on "
        "a.goodstypeid=b.goodstypeid) where 1=1 and a.useflag=0 order by a.goodsid asc limit 30",
        nullptr);
    // The lookup texts are built from LookupCondition itself and so follow its changes. The byte
    // arrays must stay alive during BareMs, which receives only pointers into them.
    const QByteArray lookupCount = "select count(*) from aa_goods a where " + lookup;
    const QByteArray lookupPage = "select * from aa_goods a where " + lookup + " order by goodsid asc limit 30";
    const double lookupBare = BareMs(lookupCount.constData(), lookupPage.constData(), "%lsdz%");
    std::printf("bare library: catalog first page %.2f ms, lookup by initials %.2f ms\n", catalogBare, lookupBare);
    // Runs after QApplication has taken its own options out of argc and argv, which leaves the
    // benchmark options to be read here.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
