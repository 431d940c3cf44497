#include "core/data/HeldStatements.h"

HeldStatements::HeldStatements(db::Connection &connection)
    : m_connection(connection)
{
}

db::Statement *HeldStatements::find(const QString &key)
{
    for (auto &[heldKey, statement] : m_held) {
        if (heldKey == key) {
            statement.reset();
            return &statement;
        }
    }
    return nullptr;
}

db::Statement &HeldStatements::hold(const QString &key, const QString &sql)
{
    return m_held.emplace_back(key, m_connection.prepare(sql)).second;
}

db::Statement &HeldStatements::statement(const QString &sql)
{
    db::Statement *held = find(sql);
    return held ? *held : hold(sql, sql);
}
