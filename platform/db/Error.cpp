/*
 * Carries a database error with its SQLite code; without a stated cause, a nonzero code is turned
 * into SQLite's own words.
 */
#include "platform/db/Connection.h"

#include "platform/db/SqliteSupport.h"

namespace db {

Error::Error(const QString &message, int sqliteCode, const QString &cause)
    : std::runtime_error(message.toStdString())
    , m_code(sqliteCode)
    , m_cause(cause)
{
}

QString Error::cause() const
{
    if (!m_cause.isEmpty() || m_code == 0)
        return m_cause;
    return QString::fromUtf8(sqlite3_errstr(m_code));
}

} // namespace db
