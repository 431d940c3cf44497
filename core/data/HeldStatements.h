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

    // The statement of sql, prepared the first time and reset for a new run after that (its last
    // bindings still in place). The reference stays valid until the set is destroyed.
    db::Statement &statement(const QString &sql);

private:
    db::Connection &m_connection;
    std::deque<std::pair<QString, db::Statement>> m_held;  // a handful per save
};
