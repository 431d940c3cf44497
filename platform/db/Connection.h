#pragma once

#include "platform/db/MemTable.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// A thin layer over SQLCipher's C API. Connection definitions are registered by name; each
// Connection object borrows an open, keyed connection of its definition from a pool for its
// lifetime and gives it back when destroyed, so the cost of opening and keying a file is paid once.
// A borrowed connection belongs to one thread at a time. Besides SQLite's own functions, every
// connection knows translate(text, from, to): text with each character found in from replaced by
// the character at the same place in to, or left out when to is shorter (NULL when an argument is).
// So does every connection the layer opens of its own (copies, checks, new files), since an index
// may be built on it.
namespace db {

// Every failure of this layer. The message names the cause as SQLite reports it ("file is not a
// database", "no such table: x", "UNIQUE constraint failed: ..."), prefixed with what was attempted.
class Error : public std::runtime_error
{
public:
    // cause: SQLite's own words for the failure, when the message holds them.
    Error(const QString &message, int sqliteCode = 0, const QString &cause = QString());
    int code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }
    // The cause alone, in SQLite's words, for a caller that says what was attempted in its own
    // language: as SQLite reported it, else SQLite's text for the code; empty without either.
    QString cause() const;

private:
    int m_code;
    QString m_cause;
};

struct ConnectionDefinition {
    QString path;           // the data file; never created when missing
    QString key;            // SQLCipher passphrase; empty: a plain file
    bool readOnly = false;  // opened read-only
    // A file still in rollback-journal mode stays so until ConvertToWriteAheadLog: work that must
    // leave the file as it was when it fails comes first.
    bool keepJournal = false;
};

// Registers (or replaces) a definition. Replacing closes the pooled connections of that name.
// The first connection of a writable definition puts a file still in rollback-journal mode into
// WAL mode, unless the definition keeps the journal; no later connection touches the journal.
void DefineConnection(const QString &name, const ConnectionDefinition &definition);
// Replaces every definition by the given ones in one step: a borrower on any thread finds either
// the old set or the new one, never none. Pooled connections of the old set are closed; those still
// borrowed are closed when they come back.
void ReplaceConnections(const QHash<QString, ConnectionDefinition> &definitions);
bool IsConnectionDefined(const QString &name);
// Forgets one definition and closes its pooled connections (those still borrowed are closed when
// they come back), so that nothing of this process holds its file open any more.
void ForgetConnection(const QString &name);
// Closes every pooled connection and forgets every definition. Connections still borrowed are
// closed when they come back.
void ClearConnections();
// Closes the idle pooled connections of every definition but keeps the definitions (a data file
// is about to be replaced).
void CloseIdleConnections();
// Puts the definition's file into WAL mode when it is still in rollback-journal mode (for a
// definition that keeps the journal). A file another copy holds open stays as it is.
void ConvertToWriteAheadLog(const QString &name);

class Statement;
namespace detail {
struct PooledConnection;
}

class Connection
{
public:
    // Borrows a connection of the named definition, opening and keying a new one when none is idle.
    // Throws Error when the name is unknown, the file is missing or empty, the key is wrong, the
    // file is damaged, or a writable definition's file is write-protected.
    explicit Connection(const QString &definitionName);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // A prepared statement; parameters are bound with Statement::bind. Statements are compiled
    // once per pooled connection and text: a destroyed Statement goes back to the connection's
    // cache, and preparing the same text again takes it from there.
    Statement prepare(const QString &sql);
    // Prepares, binds params to ?1, ?2, ... in order, runs to the end; returns the number of
    // changed rows.
    int exec(const QString &sql, const QVariantList &params = {});
    // Runs several statements separated by ';' (no parameters).
    void execScript(const QString &sql);
    // The same inside the open transaction, which none of the statements can end: one that would
    // begin, commit or roll back a transaction, work on a savepoint or attach a file fails with
    // "not authorized" before it runs.
    void execScriptInTransaction(const QString &sql);
    // The first column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    qint64 lastInsertId() const;
    // Rows changed by the last statement.
    int changes() const;

    // BEGIN IMMEDIATE / COMMIT / ROLLBACK. Prefer Transaction.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    sqlite3 *handle() const;

private:
    struct Pooled;
    QString m_name;
    std::unique_ptr<Pooled> m_pooled;
};

// One write transaction: BEGIN IMMEDIATE on construction, ROLLBACK on destruction unless commit()
// was called.
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Connection &m_connection;
    bool m_done = false;
};

class Statement
{
public:
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    ~Statement();

    // Binds a value to the 1-based parameter index or to a named parameter (":name").
    // Null QVariant → NULL; bool/int/longlong → integer; double → real; QByteArray → blob;
    // QDate → "yyyy-MM-dd"; QDateTime → "yyyy-MM-dd hh:mm:ss"; everything else → text.
    Statement &bind(int index, const QVariant &value);
    Statement &bind(const QString &name, const QVariant &value);
    Statement &bindAll(const QVariantList &values);
    // The same for a text or an integer at hand, without wrapping it in a QVariant first (for
    // statements run many times in a row).
    Statement &bindText(int index, QStringView text);
    Statement &bindInteger(int index, qint64 value);

    // Steps once; true while a row is available. A first step that still finds the file locked
    // after the busy timeout is tried once more before it fails.
    bool next();
    // Steps to the end; returns the rows changed.
    int exec();
    // Back to the start with the bindings kept (for running the same statement again).
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // The declared type of the column's source ("integer", "text", "real", "datetime"...), or empty.
    QString columnDeclType(int column) const;
    QVariant value(int column) const;
    QVariant value(const QString &columnName) const;

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    friend class Connection;
    Statement(sqlite3_stmt *stmt, std::shared_ptr<detail::PooledConnection> owner, QByteArray cacheKey);
    void release();
    sqlite3_stmt *m_stmt = nullptr;
    sqlite3 *m_db = nullptr;
    std::shared_ptr<detail::PooledConnection> m_owner;
    QByteArray m_cacheKey;
    bool m_stepped = false;
};

// Fills table from the statement's rows: when the table has no fields yet, its fields are made from
// the result columns (type from the declared type, else from the first value); otherwise columns
// are matched to fields by name and unmatched columns are ignored. The table's rows are replaced and
// its change log is cleared. Returns the number of rows read.
int LoadQuery(Statement &statement, MemTable &table);

enum class Journal { Rollback, WriteAhead };

// Creates a new encrypted data file at path with key and runs the script in it. The file is
// readable and writable by its owner only and keeps the given journal mode: WriteAhead for a file
// that several connections write, Rollback for one only read (a read-only connection cannot open
// a WAL file whose journal files are missing). Returns an empty text on success or the reason; on
// failure no file is left behind. An existing file is an error; journal files left at path by a
// file that is gone are removed, so the new file never reads another file's pages.
[[nodiscard]] QString CreateDatabaseFile(const QString &path, const QString &key, const QString &script,
                                         Journal journal = Journal::Rollback);

// Removes the data file at path and the journals at its name. Returns an empty text when none of
// them is left, else the reason: a journal left there would pair with the next file made at the name.
[[nodiscard]] QString RemoveDatabaseFile(const QString &path);

// Runs script in one transaction on the existing encrypted file at path, outside the connection
// pool and without touching the file's journal mode (a file the program otherwise only reads).
// Returns an empty text on success or the reason; on failure the file is as it was.
[[nodiscard]] QString RunScriptOnFile(const QString &path, const QString &key, const QString &script);

} // namespace db
