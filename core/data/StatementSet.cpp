/*
 * Keeps one compiled statement per exact SQL text, prepared when first asked for.
 */
#include "core/data/StatementSet.h"

#include "platform/db/Connection.h"

StatementSet::StatementSet(db::Connection &connection)
    : m_connection(connection)
{
}

StatementSet::~StatementSet() = default;

db::Statement &StatementSet::get(const QString &sql)
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end())
        found = m_statements.emplace(sql, m_connection.prepare(sql)).first;
    // Asking for the same text again also resets the statement handed out earlier.
    found->second.reset();
    return found->second;
}
