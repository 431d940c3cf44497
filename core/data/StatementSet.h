#pragma once

#include <QString>

#include <map>

namespace db {
class Connection;
class Statement;
}

// The statements one save runs again and again (a line insert, a look-up per line), each compiled
// once for the length of the save on the save's connection.
class StatementSet
{
public:
    explicit StatementSet(db::Connection &connection);
    ~StatementSet();
    StatementSet(const StatementSet &) = delete;
    StatementSet &operator=(const StatementSet &) = delete;

    // The statement of sql, reset and ready to be bound and run.
    db::Statement &get(const QString &sql);
    db::Connection &connection() const { return m_connection; }

private:
    db::Connection &m_connection;
    std::map<QString, db::Statement> m_statements;
};
