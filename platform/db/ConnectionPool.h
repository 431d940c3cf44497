#pragma once

#include "platform/db/Connection.h"

// Internal to the db layer: the registry of connection definitions and their idle connections.
namespace db::detail {

// An open, keyed connection together with the registry generation it was opened for. A connection
// whose generation is no longer current (definition replaced or cleared, or idle connections
// closed for a file replacement) is closed when it comes back instead of being pooled again.
struct PooledHandle {
    sqlite3 *db = nullptr;
    quint64 generation = 0;
};

// Takes an idle connection of the definition or opens a new one. Throws Error.
PooledHandle borrowConnection(const QString &definitionName);
// Gives the connection back: rolled back if still in a transaction, closed if it can't be reused.
void returnConnection(const QString &definitionName, PooledHandle handle);

} // namespace db::detail
