#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <deque>
#include <utility>

// The statements one save runs again and again (an insert per line, a read and a look-up per
// line), each taken from the connection once and kept ready until the save ends. Going back to the
// connection's cache after every row costs more than the row itself: the text is encoded and
// hashed, the statement reset and its bindings cleared, each time.
class HeldStatements
{
public:
    explicit HeldStatements(db::Connection &connection);

    db::Connection &connection() const { return m_connection; }

    // The statement held under key, reset for a new run with the last bindings still in place, or
    // nullptr when none is.
    db::Statement *find(const QString &key);
    // Prepares sql and holds it under key; the reference stays valid until the set is destroyed.
    db::Statement &hold(const QString &key, const QString &sql);
    // The statement of sql, held under its own text.
    db::Statement &statement(const QString &sql);

private:
    db::Connection &m_connection;
    std::deque<std::pair<QString, db::Statement>> m_held;  // a handful per save
};
