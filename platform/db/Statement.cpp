/*
 * Runs one compiled SQL statement on loan from its connection's cache: parameters are bound,
 * next() steps through the rows, value() reads the current one, and release() hands the statement
 * back. The shared owner keeps the pooled connection and its cache alive for as long as the loan
 * lasts. SQLite refuses to bind once a statement has been stepped, so reset() has to come between
 * a run and the next round of binding. Failures leave as Error.
 */
#include "platform/db/Connection.h"

#include "platform/db/ConnectionPool.h"
#include "platform/db/SqliteSupport.h"
#include "platform/sys/DateTexts.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace db {

// Members are initialised in the order the class declares them, so m_db has to be declared ahead
// of m_owner: it reads owner before the move empties it.
Statement::Statement(sqlite3_stmt *stmt, std::shared_ptr<detail::PooledConnection> owner, QByteArray cacheKey)
    : m_stmt(stmt)
    , m_db(owner->db)
    , m_owner(std::move(owner))
    , m_cacheKey(std::move(cacheKey))
{
    ++m_owner->statementsOut;
}

// The loan changes hands, so statementsOut stays as it is; the emptied m_owner makes release() on
// other do nothing.
Statement::Statement(Statement &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_db(std::exchange(other.m_db, nullptr))
    , m_owner(std::move(other.m_owner))
    , m_cacheKey(std::move(other.m_cacheKey))
    , m_stepped(other.m_stepped)
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        // The statement held so far goes back first, otherwise its loan would never be counted
        // off.
        release();
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = std::exchange(other.m_db, nullptr);
        m_owner = std::move(other.m_owner);
        m_cacheKey = std::move(other.m_cacheKey);
        m_stepped = other.m_stepped;
    }
    return *this;
}

Statement::~Statement()
{
    release();
}

void Statement::release()
{
    if (!m_owner)
        return;
    // The owner is let go last: this may be the final reference to the connection that holds the
    // cache and the counter.
    m_owner->cache.giveBack(m_cacheKey, std::exchange(m_stmt, nullptr));
    --m_owner->statementsOut;
    m_owner.reset();
}

namespace {

int bindUtf8(sqlite3_stmt *stmt, int index, QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which die when this function returns. Empty
    // text is bound as '' and not as NULL.
    return sqlite3_bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void checkBound(int rc, int index, sqlite3 *db)
{
    if (rc != SQLITE_OK)
        detail::throwFailure(QStringLiteral("Cannot bind parameter %1").arg(index), db);
}

int bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    // An invalid date inside a QVariant does not make the variant null, so the date and time cases
    // below check validity themselves.
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // SQLite integers are signed 64-bit; the bits are kept, so 18446744073709551615 is stored
        // as -1.
        return sqlite3_bind_int64(stmt, index, qint64(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? bindUtf8(stmt, index, date.toString(DateFormat))
                              : sqlite3_bind_null(stmt, index);
    }
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        return stamp.isValid() ? bindUtf8(stmt, index, stamp.toString(DateTimeFormat))
                               : sqlite3_bind_null(stmt, index);
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        return time.isValid() ? bindUtf8(stmt, index, time.toString(TimeFormat))
                              : sqlite3_bind_null(stmt, index);
    }
    default:
        return bindUtf8(stmt, index, value.toString());
    }
}

} // namespace

Statement &Statement::bind(int index, const QVariant &value)
{
    checkBound(bindValue(m_stmt, index, value), index, m_db);
    return *this;
}

Statement &Statement::bind(const QString &name, const QVariant &value)
{
    int index = sqlite3_bind_parameter_index(m_stmt, name.toUtf8().constData());
    // SQLite knows a parameter by its name with the prefix, and 0 means not found. A bare "id" is
    // therefore tried again as ":id".
    if (index == 0 && !name.isEmpty() && !QStringLiteral(":@$?").contains(name.front()))
        index = sqlite3_bind_parameter_index(m_stmt, (QStringLiteral(":") + name).toUtf8().constData());
    if (index == 0)
        throw Error(QStringLiteral("Cannot bind parameter %1: no such parameter").arg(name), SQLITE_RANGE);
    return bind(index, value);
}

Statement &Statement::bindAll(const QVariantList &values)
{
    // SQLite counts parameters from 1, so values.at(0) goes to parameter 1. A list longer than the
    // parameters throws at the first one too many.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    return *this;
}

Statement &Statement::bindText(int index, QStringView text)
{
    checkBound(bindUtf8(m_stmt, index, text), index, m_db);
    return *this;
}

Statement &Statement::bindInteger(int index, qint64 value)
{
    checkBound(sqlite3_bind_int64(m_stmt, index, value), index, m_db);
    return *this;
}

bool Statement::next()
{
    int rc = sqlite3_step(m_stmt);
    // A busy database gets one more try, and only on the first step of a run. Later the reset
    // would start the query over and return rows the caller has already seen.
    if (rc == SQLITE_BUSY && !std::exchange(m_stepped, true)) {
        sqlite3_reset(m_stmt);
        rc = sqlite3_step(m_stmt);
    }
    m_stepped = true;
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Message, cause and code are collected before the reset, while the connection still describes
    // this failure.
    const QString text = detail::failureText(
        QStringLiteral("Cannot run \"%1\"").arg(detail::sqlForMessage(QString::fromUtf8(sqlite3_sql(m_stmt)))), m_db);
    const QString cause = QString::fromUtf8(sqlite3_errmsg(m_db));
    const int code = sqlite3_extended_errcode(m_db);
    // Leaves the statement ready to run again and releases what the failed step held.
    sqlite3_reset(m_stmt);
    m_stepped = false;
    throw Error(text, code, cause);
}

int Statement::exec()
{
    while (next()) {
    }
    // SQLite counts the rows of the latest INSERT, UPDATE or DELETE on the connection; another
    // kind of statement leaves that number unchanged.
    return sqlite3_changes(m_db);
}

// Bindings survive a reset, so the statement can run again with the same values or with just some
// of them replaced.
void Statement::reset()
{
    sqlite3_reset(m_stmt);
    m_stepped = false;
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::columnDeclType(int column) const
{
    // An expression such as count(*) has no declared type; SQLite returns null and the result is
    // an empty string.
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column));
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_TEXT: {
        // The text is fetched before its length, because fetching may convert it to UTF-8 and the
        // length must count the converted bytes.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return detail::textValue(text, sqlite3_column_bytes(m_stmt, column));
    }
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        const int size = sqlite3_column_bytes(m_stmt, column);
        // SQLite returns a null pointer for a zero-length blob. The non-null empty array keeps it
        // distinct from SQL NULL, which becomes an invalid QVariant.
        return size > 0 ? QByteArray(bytes, size) : QByteArray("");
    }
    default:
        return QVariant();
    }
}

QVariant Statement::value(const QString &columnName) const
{
    const int count = columnCount();
    // With duplicate names the leftmost column wins.
    for (int column = 0; column < count; ++column) {
        if (this->columnName(column).compare(columnName, Qt::CaseInsensitive) == 0)
            return value(column);
    }
    throw Error(QStringLiteral("No result column named %1").arg(columnName));
}

} // namespace db
