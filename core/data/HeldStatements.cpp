/*
 * Finds a held statement by comparing SQL texts in turn, preparing one on a miss.
 */
#include "core/data/HeldStatements.h"

HeldStatements::HeldStatements(db::Connection &connection)
    : m_connection(connection)
{
}

db::Statement &HeldStatements::statement(const QString &sql)
{
    for (auto &[text, statement] : m_held) {
        if (text == sql) {
            statement.reset();
            return statement;
        }
    }
    // Appending to a deque leaves references returned earlier valid.
    return m_held.emplace_back(sql, m_connection.prepare(sql)).second;
}
