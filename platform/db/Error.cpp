#include "platform/db/Connection.h"

namespace db {

Error::Error(const QString &message, int sqliteCode)
    : std::runtime_error(message.toStdString())
    , m_code(sqliteCode)
{
}

} // namespace db
