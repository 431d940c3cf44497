#include "platform/db/StatementCache.h"

namespace db::detail {

StatementCache::StatementCache(int capacity)
    : m_capacity(qMax(capacity, 1))
{
}

StatementCache::~StatementCache()
{
    clear();
}

sqlite3_stmt *StatementCache::take(const QByteArray &sql)
{
    const auto found = m_index.constFind(sql);
    if (found == m_index.constEnd())
        return nullptr;
    const auto entry = found.value();
    sqlite3_stmt *stmt = entry->stmt;
    m_index.erase(found);
    m_entries.erase(entry);
    return stmt;
}

void StatementCache::giveBack(const QByteArray &sql, sqlite3_stmt *stmt)
{
    // Reset releases the read snapshot a half-read result holds; the cleared bindings make the next
    // taker's unbound parameters NULL, as with a freshly compiled statement.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (m_index.contains(sql)) {
        sqlite3_finalize(stmt);
        return;
    }
    m_entries.push_front({sql, stmt});
    m_index.insert(sql, m_entries.begin());
    if (int(m_entries.size()) > m_capacity) {
        const Entry &oldest = m_entries.back();
        m_index.remove(oldest.sql);
        sqlite3_finalize(oldest.stmt);
        m_entries.pop_back();
    }
}

void StatementCache::clear()
{
    for (const Entry &entry : m_entries)
        sqlite3_finalize(entry.stmt);
    m_entries.clear();
    m_index.clear();
}

} // namespace db::detail
