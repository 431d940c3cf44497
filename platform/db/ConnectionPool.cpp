#include "platform/db/ConnectionPool.h"

#include "platform/db/SqliteSupport.h"

#include <QFileInfo>
#include <QHash>
#include <mutex>
#include <vector>

namespace db {
namespace {

constexpr int BusyTimeoutMs = 10000;

using Idle = std::vector<std::shared_ptr<detail::PooledConnection>>;

struct Definition {
    ConnectionDefinition settings;
    quint64 generation = 0;
    Idle idle;
    // The journal of a writable file is looked at once per definition, on its first open.
    bool journalChecked = false;
};

// Turns a file still in rollback-journal mode (made before files were created in WAL mode) into a
// WAL file. Done once per definition, never per connection: a connection switching the journal
// while others write fails with "database is locked". A file another copy holds open in its old
// mode stays as it is and works on; the next start converts it.
void ensureWriteAheadLog(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    QByteArray mode;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        mode = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))).toLower();
    sqlite3_finalize(stmt);
    if (mode == "wal")
        return;
    sqlite3_busy_timeout(db, 0);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
}

class Registry
{
public:
    void define(const QString &name, const ConnectionDefinition &settings)
    {
        Idle closing;
        {
            std::lock_guard lock(m_mutex);
            Definition &definition = m_definitions[name];
            closing.swap(definition.idle);
            definition.settings = settings;
            definition.generation = m_nextGeneration++;
            definition.journalChecked = false;
        }
    }

    void replaceAll(const QHash<QString, ConnectionDefinition> &definitions)
    {
        QHash<QString, Definition> replaced;
        for (auto it = definitions.begin(); it != definitions.end(); ++it)
            replaced[it.key()].settings = it.value();
        {
            std::lock_guard lock(m_mutex);
            for (Definition &definition : replaced)
                definition.generation = m_nextGeneration++;
            m_definitions.swap(replaced);
        }
        // The old definitions and their idle connections go here, outside the lock: closing a WAL
        // connection may checkpoint, which takes time.
    }

    bool isDefined(const QString &name)
    {
        std::lock_guard lock(m_mutex);
        return m_definitions.contains(name);
    }

    void clear() { replaceAll({}); }

    void forget(const QString &name)
    {
        Definition forgotten;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_definitions.find(name);
            if (it == m_definitions.end())
                return;
            forgotten = std::move(*it);
            m_definitions.erase(it);
        }
        // Its idle connections are closed here, outside the lock.
    }

    void closeIdle()
    {
        Idle closing;
        {
            std::lock_guard lock(m_mutex);
            for (Definition &definition : m_definitions) {
                std::move(definition.idle.begin(), definition.idle.end(), std::back_inserter(closing));
                definition.idle.clear();
                // Connections borrowed now still see the file being replaced: they must not be
                // pooled again when they come back.
                definition.generation = m_nextGeneration++;
                definition.journalChecked = false;
            }
        }
    }

    detail::PooledHandle borrow(const QString &name)
    {
        ConnectionDefinition settings;
        quint64 generation = 0;
        bool checkJournal = false;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_definitions.find(name);
            if (it == m_definitions.end())
                throw Error(QStringLiteral("Unknown connection definition: %1").arg(name));
            if (!it->idle.empty()) {
                auto connection = std::move(it->idle.back());
                it->idle.pop_back();
                return {std::move(connection), it->generation};
            }
            settings = it->settings;
            generation = it->generation;
            checkJournal = !settings.readOnly && !settings.keepJournal && !it->journalChecked;
            it->journalChecked = it->journalChecked || checkJournal;
        }
        // Opening and keying derives the key (tens of milliseconds): done without the lock.
        auto connection = std::make_shared<detail::PooledConnection>(open(settings));
        if (checkJournal)
            ensureWriteAheadLog(connection->db);
        return {std::move(connection), generation};
    }

    void giveBack(const QString &name, detail::PooledHandle handle)
    {
        if (!handle.connection)
            return;
        sqlite3 *db = handle.connection->db;
        if (!sqlite3_get_autocommit(db) && sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
            return;
        // A statement still alive belongs to the borrower; the next borrower must not share it.
        if (handle.connection->statementsOut > 0)
            return;
        std::lock_guard lock(m_mutex);
        auto it = m_definitions.find(name);
        if (it != m_definitions.end() && it->generation == handle.generation)
            it->idle.push_back(std::move(handle.connection));
    }

private:
    static sqlite3 *open(const ConnectionDefinition &settings)
    {
        const QString &path = settings.path;
        const QFileInfo file(path);
        if (!file.exists())
            throw Error(QStringLiteral("Cannot open data file %1: the file does not exist").arg(path),
                        SQLITE_CANTOPEN);
        // SQLite takes an empty file for a new database and would write one into it.
        if (file.size() == 0)
            throw Error(QStringLiteral("Cannot open data file %1: file is not a database (it is empty)").arg(path),
                        SQLITE_NOTADB);
        sqlite3 *db = nullptr;
        // The pool lends a connection to one thread at a time, so SQLite's per-call mutex is not needed.
        const int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX
                          | (settings.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
        const int rc = sqlite3_open_v2(detail::fileUri(path).constData(), &db, flags, nullptr);
        try {
            if (rc != SQLITE_OK)
                detail::throwFailure(QStringLiteral("Cannot open data file %1").arg(path), db);
            // SQLite quietly opens a write-protected file read-only; reading it would then leave
            // write-protected journal files behind. Refused before anything is read.
            if (!settings.readOnly && sqlite3_db_readonly(db, "main") == 1)
                throw Error(QStringLiteral("Cannot open data file %1 for writing: %2")
                                .arg(path, QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY))),
                            SQLITE_READONLY);
            detail::applyKey(db, settings.key, path);
            sqlite3_busy_timeout(db, BusyTimeoutMs);
            detail::verifyReadable(db, path);
            detail::addTranslateFunction(db);
            // Every page read from an encrypted file is decrypted and checked; SQLite's default
            // cache of 2 MB holds no more than a few thousand of its small pages, so a list of
            // 100,000 rows was decrypted anew on every search. A pooled connection keeps what it
            // read, up to this size, for the next borrower.
            sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
        return db;
    }

    std::mutex m_mutex;
    QHash<QString, Definition> m_definitions;
    quint64 m_nextGeneration = 1;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void DefineConnection(const QString &name, const ConnectionDefinition &definition)
{
    registry().define(name, definition);
}

void ReplaceConnections(const QHash<QString, ConnectionDefinition> &definitions)
{
    registry().replaceAll(definitions);
}

bool IsConnectionDefined(const QString &name)
{
    return registry().isDefined(name);
}

void ForgetConnection(const QString &name)
{
    registry().forget(name);
}

void ClearConnections()
{
    registry().clear();
}

void ConvertToWriteAheadLog(const QString &name)
{
    Connection connection(name);
    ensureWriteAheadLog(connection.handle());
}

void CloseIdleConnections()
{
    registry().closeIdle();
}

namespace detail {

PooledConnection::~PooledConnection()
{
    cache.clear();
    sqlite3_close_v2(db);
}

PooledHandle borrowConnection(const QString &definitionName)
{
    return registry().borrow(definitionName);
}

void returnConnection(const QString &definitionName, PooledHandle handle)
{
    registry().giveBack(definitionName, std::move(handle));
}

} // namespace detail
} // namespace db
