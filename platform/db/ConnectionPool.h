#pragma once

#include "platform/db/Connection.h"
#include "platform/db/StatementCache.h"

#include <memory>

// Internal to the db layer: the registry of connection definitions and their idle connections.
namespace db::detail {

// One open, keyed connection with its compiled statements. It lives as long as the pool or a
// borrower (a Connection, or a Statement that outlived its Connection) holds it; the last holder
// finalizes the statements and closes the handle.
struct PooledConnection {
    explicit PooledConnection(sqlite3 *handle)
        : db(handle)
    {
    }
    ~PooledConnection();
    PooledConnection(const PooledConnection &) = delete;
    PooledConnection &operator=(const PooledConnection &) = delete;

    sqlite3 *db;
    StatementCache cache;
    // Statements handed out and not yet destroyed: a connection returned with any of them still
    // alive is not pooled again, since its next borrower could run on another thread.
    int statementsOut = 0;
};

// A borrowed connection together with the registry generation it was opened for. A connection
// whose generation is no longer current (definition replaced or cleared, or idle connections
// closed for a file replacement) is closed when it comes back instead of being pooled again.
struct PooledHandle {
    std::shared_ptr<PooledConnection> connection;
    quint64 generation = 0;
};

// Takes an idle connection of the definition or opens a new one. Throws Error.
PooledHandle borrowConnection(const QString &definitionName);
// Gives the connection back: rolled back if still in a transaction, closed if it can't be reused.
void returnConnection(const QString &definitionName, PooledHandle handle);

} // namespace db::detail
