// Loading a large result into a MemTable against stepping the same rows with the bare SQLCipher
// API (keeping nothing, and keeping every value), and borrowing a pooled connection against opening and keying the file each time.
#include "platform/db/Connection.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>
#include <variant>
#include <vector>

// The SQLCipher header declares sqlite3_key only under this macro, so it must be defined before
// the include; OpenAndKeyEachTime depends on that declaration.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace {

constexpr int Rows = 100000;
constexpr int Fields = 20;
const QString Key = QStringLiteral("bench-key");
const QString Definition = QStringLiteral("bench");

// One encrypted file of Rows x Fields (half integers, half texts), made once for every benchmark.
const QString &dataFile()
{
    // Static, so the folder and the file in it last until the program ends. It comes before path
    // because the lambda that sets path writes into it.
    static QTemporaryDir dir;
    // The lambda runs on the first call and later calls return the stored path. If it throws, path
    // stays unset and the next call tries again.
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("bench.db"));
        QStringList columns;
        for (int field = 0; field < Fields; ++field)
            columns << QStringLiteral("f%1 %2").arg(field).arg(field % 2 ? QStringLiteral("text") : QStringLiteral("integer"));
        const QString reason =
            db::CreateDatabaseFile(file, Key, QStringLiteral("create table wide (%1);").arg(columns.join(u',')));
        if (!reason.isEmpty())
            throw std::runtime_error(reason.toStdString());
        // The definition must exist before a Connection is made by its name, which is why the
        // benchmarks call dataFile() even where they ignore the path.
        db::DefineConnection(Definition, {file, Key, false});
        db::Connection connection(Definition);
        // One transaction spans all 100,000 inserts; otherwise SQLite would commit each row by
        // itself and setup would be far slower.
        db::Transaction transaction(connection);
        QStringList marks;
        for (int field = 0; field < Fields; ++field)
            marks << QStringLiteral("?%1").arg(field + 1);
        db::Statement insert = connection.prepare(QStringLiteral("insert into wide values (%1)").arg(marks.join(u',')));
        for (int row = 0; row < Rows; ++row) {
            // Fields count from 0 but SQL parameters from 1, so field 0 fills ?1. Row 7 stores the
            // number 7 in even fields and "text 7" in odd ones.
            for (int field = 0; field < Fields; ++field)
                insert.bind(field + 1, field % 2 ? QVariant(QStringLiteral("text %1").arg(row)) : QVariant(row));
            insert.exec();
            // SQLite refuses new bindings on a statement that has been stepped until it is reset.
            insert.reset();
        }
        transaction.commit();
        return file;
    }();
    return path;
}

void LoadQueryIntoMemTable(benchmark::State &state)
{
    dataFile();
    db::Connection connection(Definition);
    for (auto _ : state) {
        db::Statement query = connection.prepare(QStringLiteral("select * from wide"));
        // The table is made and destroyed inside the loop, so each pass starts empty and its time
        // includes freeing the rows.
        db::MemTable table;
        benchmark::DoNotOptimize(db::LoadQuery(query, table));
    }
}
BENCHMARK(LoadQueryIntoMemTable)->Unit(benchmark::kMillisecond);

void BareStepOverTheSameRows(benchmark::State &state)
{
    dataFile();
    db::Connection connection(Definition);
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(connection.handle(), "select * from wide", -1, &stmt, nullptr);
        // The sum gives every read a use, so the compiler cannot drop it. For texts only the byte
        // length is taken, and no QString is built.
        qint64 sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int field = 0; field < Fields; ++field) {
                if (field % 2)
                    sum += sqlite3_column_bytes(stmt, field);
                else
                    sum += sqlite3_column_int64(stmt, field);
            }
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BareStepOverTheSameRows)->Unit(benchmark::kMillisecond);

// The bare floor of a load that keeps what it read: every value copied into one flat array of
// typed cells, texts decoded to QString once. LoadQuery's target is ≤ 1.3 times this.
void BareStepKeepingTheValues(benchmark::State &state)
{
    dataFile();
    db::Connection connection(Definition);
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(connection.handle(), "select * from wide", -1, &stmt, nullptr);
        // monostate stands first so that emplace_back() without a value makes an empty cell.
        // Nothing is reserved, so the growth to 2,000,000 cells is part of the time.
        std::vector<std::variant<std::monostate, qint64, double, QString>> cells;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int field = 0; field < Fields; ++field) {
                switch (sqlite3_column_type(stmt, field)) {
                case SQLITE_INTEGER:
                    cells.emplace_back(qint64(sqlite3_column_int64(stmt, field)));
                    break;
                case SQLITE_FLOAT:
                    cells.emplace_back(sqlite3_column_double(stmt, field));
                    break;
                case SQLITE_TEXT:
                    // The copy is required: SQLite's text pointer is valid only until the next
                    // step or finalize.
                    cells.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, field)),
                                                         sqlite3_column_bytes(stmt, field)));
                    break;
                // Other types, null among them, still take a cell, which keeps field f of row r at
                // r * 20 + f; row 3, field 5 is cell 65.
                default:
                    cells.emplace_back();
                }
            }
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BareStepKeepingTheValues)->Unit(benchmark::kMillisecond);

void BorrowPooledConnection(benchmark::State &state)
{
    dataFile();
    for (auto _ : state) {
        // The connection leaves scope at the end of each pass, so the time covers both borrowing
        // it and giving it back.
        db::Connection connection(Definition);
        benchmark::DoNotOptimize(connection.handle());
    }
}
BENCHMARK(BorrowPooledConnection);

void OpenAndKeyEachTime(benchmark::State &state)
{
    const QByteArray path = dataFile().toUtf8();
    const QByteArray key = Key.toUtf8();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_key(db, key.constData(), int(key.size()));
        // sqlite3_key does not read the file. This first query does, which brings the key
        // derivation and the first decryption into the measured time.
        sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}
BENCHMARK(OpenAndKeyEachTime)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
