#include "platform/db/ConnectionPool.h"

#include "platform/db/SqliteSupport.h"

#include <QFileInfo>
#include <QHash>
#include <mutex>
#include <vector>

namespace db {
namespace {

constexpr int BusyTimeoutMs = 10000;

struct Definition {
    ConnectionDefinition settings;
    quint64 generation = 0;
    std::vector<sqlite3 *> idle;
};

// Handles are closed outside the lock: closing a WAL connection may checkpoint, which takes time.
void closeAll(const std::vector<sqlite3 *> &handles)
{
    for (sqlite3 *db : handles)
        sqlite3_close_v2(db);
}

class Registry
{
public:
    ~Registry()
    {
        for (Definition &definition : m_definitions)
            closeAll(definition.idle);
    }

    void define(const QString &name, const ConnectionDefinition &settings)
    {
        std::vector<sqlite3 *> closing;
        {
            std::lock_guard lock(m_mutex);
            Definition &definition = m_definitions[name];
            closing.swap(definition.idle);
            definition.settings = settings;
            definition.generation = m_nextGeneration++;
        }
        closeAll(closing);
    }

    bool isDefined(const QString &name)
    {
        std::lock_guard lock(m_mutex);
        return m_definitions.contains(name);
    }

    void clear()
    {
        std::vector<sqlite3 *> closing;
        {
            std::lock_guard lock(m_mutex);
            for (Definition &definition : m_definitions)
                closing.insert(closing.end(), definition.idle.begin(), definition.idle.end());
            m_definitions.clear();
        }
        closeAll(closing);
    }

    void closeIdle()
    {
        std::vector<sqlite3 *> closing;
        {
            std::lock_guard lock(m_mutex);
            for (Definition &definition : m_definitions) {
                closing.insert(closing.end(), definition.idle.begin(), definition.idle.end());
                definition.idle.clear();
                // Connections borrowed now still see the file being replaced: they must not be
                // pooled again when they come back.
                definition.generation = m_nextGeneration++;
            }
        }
        closeAll(closing);
    }

    detail::PooledHandle borrow(const QString &name)
    {
        ConnectionDefinition settings;
        quint64 generation = 0;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_definitions.find(name);
            if (it == m_definitions.end())
                throw Error(QStringLiteral("Unknown connection definition: %1").arg(name));
            if (!it->idle.empty()) {
                sqlite3 *db = it->idle.back();
                it->idle.pop_back();
                return {db, it->generation};
            }
            settings = it->settings;
            generation = it->generation;
        }
        // Opening and keying derives the key (tens of milliseconds): done without the lock.
        return {open(settings), generation};
    }

    void giveBack(const QString &name, detail::PooledHandle handle)
    {
        if (!handle.db)
            return;
        if (!sqlite3_get_autocommit(handle.db)
            && sqlite3_exec(handle.db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(handle.db);
            return;
        }
        // A statement still alive belongs to the borrower; the next borrower must not share it.
        if (sqlite3_next_stmt(handle.db, nullptr)) {
            sqlite3_close_v2(handle.db);
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            auto it = m_definitions.find(name);
            if (it != m_definitions.end() && it->generation == handle.generation) {
                it->idle.push_back(handle.db);
                return;
            }
        }
        sqlite3_close_v2(handle.db);
    }

private:
    static sqlite3 *open(const ConnectionDefinition &settings)
    {
        const QString &path = settings.path;
        if (!QFileInfo::exists(path))
            throw Error(QStringLiteral("Cannot open data file %1: the file does not exist").arg(path),
                        SQLITE_CANTOPEN);
        sqlite3 *db = nullptr;
        const int flags = SQLITE_OPEN_URI | (settings.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
        const int rc = sqlite3_open_v2(detail::fileUri(path).constData(), &db, flags, nullptr);
        try {
            if (rc != SQLITE_OK)
                detail::throwFailure(QStringLiteral("Cannot open data file %1").arg(path), db);
            detail::applyKey(db, settings.key, path);
            sqlite3_busy_timeout(db, BusyTimeoutMs);
            detail::verifyReadable(db, path);
            if (!settings.readOnly
                && sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
                detail::throwFailure(QStringLiteral("Cannot set the journal of data file %1").arg(path), db);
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

bool IsConnectionDefined(const QString &name)
{
    return registry().isDefined(name);
}

void ClearConnections()
{
    registry().clear();
}

void CloseIdleConnections()
{
    registry().closeIdle();
}

namespace detail {

PooledHandle borrowConnection(const QString &definitionName)
{
    return registry().borrow(definitionName);
}

void returnConnection(const QString &definitionName, PooledHandle handle)
{
    registry().giveBack(definitionName, handle);
}

} // namespace detail
} // namespace db
