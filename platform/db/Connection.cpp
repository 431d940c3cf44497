/*
 * Runs SQL on a SQLite connection that is borrowed from a pool when a Connection is made and
 * handed back when it is destroyed. Queries go through prepare, which reuses a cached statement
 * for the same text or compiles a new one; scripts go straight to SQLite. A Transaction begins in
 * its constructor and rolls back in its destructor unless its commit succeeded.
 */
#include "platform/db/Connection.h"

#include "platform/db/ConnectionPool.h"
#include "platform/db/SqliteSupport.h"

#include <QScopeGuard>

namespace db {

struct Connection::Pooled : detail::PooledHandle {
};

Connection::Connection(const QString &definitionName)
    : m_name(definitionName)
    , m_pooled(std::make_unique<Pooled>(Pooled{detail::borrowConnection(definitionName)}))
{
}

Connection::~Connection()
{
    detail::returnConnection(m_name, std::move(*m_pooled));
}

Statement Connection::prepare(const QString &sql)
{
    const std::shared_ptr<detail::PooledConnection> &owner = m_pooled->connection;
    sqlite3 *db = owner->db;
    QByteArray text = sql.toUtf8();
    // A cached statement passed the checks below when it was first compiled, so a hit skips them.
    if (sqlite3_stmt *cached = owner->cache.take(text))
        return Statement(cached, owner, std::move(text));
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, &tail) != SQLITE_OK)
        detail::throwFailure(QStringLiteral("Cannot prepare \"%1\"").arg(detail::sqlForMessage(sql)), db);
    // SQLite reports success but gives no statement for text that is empty or only a comment.
    if (!stmt)
        throw Error(QStringLiteral("Cannot prepare \"%1\": no statement").arg(detail::sqlForMessage(sql)));
    // Only one statement is compiled; a second one would be silently ignored, so it is refused.
    sqlite3_stmt *rest = nullptr;
    // Compiles what follows the first statement: "SELECT 1; " leaves only a blank and passes,
    // "SELECT 1; SELECT 2" is refused, and so is a tail that does not compile.
    const int restRc = sqlite3_prepare_v2(db, tail, -1, &rest, nullptr);
    sqlite3_finalize(rest);
    if (restRc != SQLITE_OK || rest) {
        sqlite3_finalize(stmt);
        throw Error(QStringLiteral("Cannot prepare \"%1\": more than one statement").arg(detail::sqlForMessage(sql)));
    }
    return Statement(stmt, owner, std::move(text));
}

int Connection::exec(const QString &sql, const QVariantList &params)
{
    Statement statement = prepare(sql);
    statement.bindAll(params);
    return statement.exec();
}

void Connection::execScript(const QString &sql)
{
    sqlite3 *db = m_pooled->connection->db;
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The text must be copied before sqlite3_free releases it.
        const QString reason = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(message);
        throw Error(QStringLiteral("Cannot run script: %1").arg(reason), sqlite3_extended_errcode(db), reason);
    }
}

namespace {
// SQLite asks this while compiling each statement; a denial makes the script fail before it can
// end the caller's transaction.
int RefuseTransactionControl(void *, int action, const char *, const char *, const char *, const char *)
{
    switch (action) {
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}
} // namespace

void Connection::execScriptInTransaction(const QString &sql)
{
    if (!inTransaction())
        throw Error(QStringLiteral("Cannot run script: no transaction is open"));
    sqlite3 *db = m_pooled->connection->db;
    sqlite3_set_authorizer(db, RefuseTransactionControl, nullptr);
    // Must also run when the script throws, or the caller's own COMMIT or ROLLBACK would be
    // denied.
    const auto restore = qScopeGuard([db] { sqlite3_set_authorizer(db, nullptr, nullptr); });
    execScript(sql);
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    Statement statement = prepare(sql);
    statement.bindAll(params);
    return statement.next() ? statement.value(0) : QVariant();
}

qint64 Connection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_pooled->connection->db);
}

int Connection::changes() const
{
    return sqlite3_changes(m_pooled->connection->db);
}

void Connection::begin()
{
    // IMMEDIATE takes the write lock now, so a conflict with another writer shows here and not
    // halfway through the work.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void Connection::commit()
{
    exec(QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    // SQLite may have rolled back by itself after an error, and a ROLLBACK without a transaction
    // fails.
    if (inTransaction())
        exec(QStringLiteral("ROLLBACK"));
}

bool Connection::inTransaction() const
{
    return !sqlite3_get_autocommit(m_pooled->connection->db);
}

sqlite3 *Connection::handle() const
{
    return m_pooled->connection->db;
}

Transaction::Transaction(Connection &connection)
    : m_connection(connection)
{
    // If this throws, the destructor does not run, so nothing is rolled back that was never begun.
    m_connection.begin();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        m_connection.rollback();
    } catch (const Error &) {
        // SQLite rolls back by itself when the rollback statement can't run; the pool closes a
        // connection that still reports an open transaction.
    }
}

void Transaction::commit()
{
    m_connection.commit();
    // Set only after COMMIT succeeded; when it throws, the destructor still rolls back.
    m_done = true;
}

} // namespace db
