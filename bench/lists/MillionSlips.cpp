/*
 * Builds the large slip table the list and query benchmarks read, or reuses the one an earlier run
 * left. PrepareMillionSlipFolder points the process-wide AppPath and connection definitions at a
 * folder beside the executable, and a marker file there decides whether FillFile must run. The
 * filling happens once per schema version, and the marker is written only after it has committed.
 * The settings are published last, on both paths.
 */
#include "MillionSlips.h"

#include "core/common/TextHelpers.h"
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int Slips = MillionSlips;
constexpr int LinesPerSlip = MillionSlipsLinesPerSlip;
constexpr int SlipsPerDay = MillionSlipsPerDay;
const QDate FirstDay = MillionSlipsFirstDay;

// Passes the three codes that mean success: a finished insert steps to SQLITE_DONE, not SQLITE_OK.
// The message is read from the handle at once, since a later call on it may replace it.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Every slip and line with bare prepared inserts in one transaction.
void FillFile(sqlite3 *db)
{
    // One transaction spares a commit for each of the million slips, and a fill that fails midway
    // commits no rows.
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
        // Integer division gives each day a full block: i = 999 is still 2021-01-01, i = 1000
        // starts 2021-01-02.
        const QDate day = FirstDay.addDays(i / SlipsPerDay);
        // The number restarts at 1 each day and is padded to four digits: i = 1000 gives
        // FK-20210102-0001.
        const QByteArray code = QStringLiteral("FK-%1-%2")
                                    .arg(day.toString(QStringLiteral("yyyyMMdd")))
                                    .arg(i % SlipsPerDay + 1, 4, 10, QLatin1Char('0'))
                                    .toUtf8();
        const QByteArray date = day.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        const QByteArray payee = QStringLiteral("收款单位%1").arg(i % 997).toUtf8();
        sqlite3_bind_int64(slip, 1, i + 1);
        // SQLITE_TRANSIENT makes SQLite copy the text, because a binding survives sqlite3_reset
        // while the arrays end with this pass.
        sqlite3_bind_text(slip, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(slip, 3, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        // Slips 0, 50, 100 and so on get state 2, which makes 20 a day.
        sqlite3_bind_int(slip, 4, i % 50 == 0 ? 2 : 0);
        sqlite3_bind_text(slip, 5, payee.constData(), int(payee.size()), SQLITE_TRANSIENT);
        // Must equal the sum of the lines below: 5 lines of 2 × 12.5 = 25 give 125.
        sqlite3_bind_double(slip, 6, LinesPerSlip * 25.0);
        check(sqlite3_step(slip), db, "insert slip");
        // A stepped statement accepts new bindings only after a reset.
        sqlite3_reset(slip);
        for (int l = 0; l < LinesPerSlip; ++l) {
            const QByteArray item = QStringLiteral("XM%1").arg(l, 4, 10, QLatin1Char('0')).toUtf8();
            const QByteArray name = QStringLiteral("付款项目%1").arg(l).toUtf8();
            // Line ids run on across slips: the slip with i = 2 gets 11 to 15.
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

} // namespace

void PrepareMillionSlipFolder()
{
    InitFixedGlobals();
    BuildConnDefNames(NewGuidText());
    AppPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench-lists-data"));
    const QString dataFile = DataFilePath(AppPath);
    // The marker names the schema version the file was made with: a file of an earlier version lacks
    // the indexes of this one and is made anew.
    const QString ready = QDir(AppPath).filePath(QStringLiteral("complete"));
    QFile marker(ready);
    // A missing marker fails to open and so counts as outdated.
    const bool current = marker.open(QIODevice::ReadOnly) && marker.readAll().trimmed() == QByteArray::number(DbVersion);
    marker.close();
    if (!current) {
        // This deletes the old marker too, so a run that fails before the end leaves none and the
        // next one starts afresh.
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
        if (!marker.open(QIODevice::WriteOnly) || marker.write(QByteArray::number(DbVersion)) < 0)
            throw std::runtime_error("cannot write " + ready.toStdString());
    }
    // Needed when the file was reused, as the block above was then skipped.
    db::ReplaceConnections({{DataConnDefName, {dataFile, DatabasePassword(), false}}});
    SystemSettings settings;
    // The hand-written query in QueryBench.cpp ends in "limit 30"; change both together or the two
    // sides read different pages.
    settings.PageSize = 30;
    PublishSettings(settings);
}

