#pragma once

#include "platform/db/SqliteSupport.h"

#include <QByteArray>
#include <QHash>
#include <list>

namespace db::detail {

// Compiled statements of one connection, kept by their SQL text so that running the same text
// again skips the compile. Bounded: the statement least recently given back is finalized when a
// new one would exceed the capacity. A statement taken out belongs to its taker until it is given
// back; the cache never hands one statement to two takers.
class StatementCache
{
public:
    static constexpr int DefaultCapacity = 128;

    explicit StatementCache(int capacity = DefaultCapacity);
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The cached statement of sql, removed from the cache, or nullptr.
    sqlite3_stmt *take(const QByteArray &sql);
    // Keeps stmt for sql, reset and with its bindings cleared. A second statement of the same text
    // (two taken at once) is finalized instead.
    void giveBack(const QByteArray &sql, sqlite3_stmt *stmt);
    // Finalizes every cached statement.
    void clear();
    int size() const { return int(m_entries.size()); }

private:
    struct Entry {
        QByteArray sql;
        sqlite3_stmt *stmt;
    };
    int m_capacity;
    std::list<Entry> m_entries;  // most recently given back first
    QHash<QByteArray, std::list<Entry>::iterator> m_index;
};

} // namespace db::detail
