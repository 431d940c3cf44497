#include "platform/db/DatabaseCopy.h"

#include "platform/db/Connection.h"
#include "platform/db/SqliteSupport.h"

#include <QFile>
#include <QFileInfo>

#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace db {
namespace {

struct CloseDatabase {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, CloseDatabase>;

using Kind = FileFailure::Kind;

// How a step of this file fails: the failure the public functions return.
struct Failed {
    FileFailure failure;
};

[[noreturn]] void fail(Kind kind, const QString &file, const QString &message, const QString &cause = QString())
{
    throw Failed{{kind, file, cause, message}};
}

// The kind of a failure SQLite reported with code, when the code itself tells it; else otherwise.
Kind kindOf(int code, Kind otherwise)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return Kind::NotADataFile;
    case SQLITE_CORRUPT:
        return Kind::Damaged;
    case SQLITE_FULL:
        return Kind::DiskFull;
    case SQLITE_BUSY:
        return Kind::InUse;
    default:
        return otherwise;
    }
}

// An error of the shared helpers of this layer as a failure of file.
[[noreturn]] void fail(const Error &error, Kind otherwise, const QString &file)
{
    fail(kindOf(error.code(), otherwise), file, error.message(), error.cause());
}

// The last failure SQLite reported on db, while doing what to file.
[[noreturn]] void failOn(sqlite3 *db, Kind otherwise, const QString &file, const QString &what)
{
    const int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
    fail(kindOf(code, otherwise), file, detail::failureText(what, db),
         QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
}

// What the system refused, with errno as it set it, while doing what ("Cannot write") to file.
FileFailure systemFailure(const QString &what, const QString &file, int error)
{
    const QString cause = QString::fromLocal8Bit(std::strerror(error));
    return {error == ENOSPC || error == EFBIG || error == EDQUOT ? Kind::DiskFull : Kind::Unwritable, file, cause,
            QStringLiteral("%1 %2: %3").arg(what, file, cause)};
}

[[noreturn]] void failWrite(const QString &file, int error)
{
    throw Failed{systemFailure(QStringLiteral("Cannot write"), file, error)};
}

// failure, with what went wrong after it (a failed clean-up) added to its account.
FileFailure withMore(FileFailure failure, const QString &more)
{
    if (!more.isEmpty())
        failure.message += QStringLiteral("; ") + more;
    return failure;
}

// A keyed connection of its own (not from the pool: the copy must not share a connection with a
// borrower). create: the file may be made; otherwise it must exist.
Handle openKeyed(const QString &path, const QString &key, bool create)
{
    const Kind otherwise = create ? Kind::Unwritable : Kind::Unreadable;
    sqlite3 *raw = nullptr;
    const int flags = SQLITE_OPEN_URI | SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(detail::fileUri(path).constData(), &raw, flags, nullptr);
    Handle db(raw);
    if (rc != SQLITE_OK)
        failOn(raw, otherwise, path, QStringLiteral("Cannot open data file %1").arg(path));
    try {
        detail::applyKey(raw, key, path);
        sqlite3_busy_timeout(raw, 10000);
        // Indexes on expressions that use it are checked and copied through this connection.
        detail::addTranslateFunction(raw);
    } catch (const Error &error) {
        fail(error, otherwise, path);
    }
    return db;
}

// detail::verifyReadable, failing as a file of this layer.
void verifyReadable(sqlite3 *db, const QString &path)
{
    try {
        detail::verifyReadable(db, path);
    } catch (const Error &error) {
        fail(error, Kind::Unreadable, path);
    }
}

void run(sqlite3 *db, const char *sql, Kind otherwise, const QString &path, const QString &what)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        failOn(db, otherwise, path, what);
}

qint64 countRows(sqlite3 *db, const QString &table, const QString &path)
{
    const QByteArray sql = "select count(*) from \"" + table.toUtf8().replace('"', "\"\"") + '"';
    sqlite3_stmt *stmt = nullptr;
    qint64 count = -1;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        count = sqlite3_column_int64(stmt, 0);
    const int code = sqlite3_extended_errcode(db);
    const QString failure = count < 0 ? detail::failureText(QStringLiteral("Cannot count %1 in %2").arg(table, path), db)
                                      : QString();
    const QString cause = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (count < 0)
        fail(kindOf(code, Kind::Unreadable), path, failure, cause);
    return count;
}

// Fails with the first problem the check finds.
void checkIntegrity(sqlite3 *db, const QString &path, CopyCheck check)
{
    verifyReadable(db, path);
    const QString what = QStringLiteral("Cannot check data file %1").arg(path);
    // Matching every row to its index entries goes back to the same index pages again and again: a
    // cache that holds them (as large as a pooled connection's) decrypts each of them once.
    if (check == CopyCheck::Whole)
        run(db, "pragma cache_size=-32768", Kind::Unreadable, path, what);
    sqlite3_stmt *stmt = nullptr;
    const char *pragma = check == CopyCheck::Whole ? "pragma integrity_check" : "pragma quick_check";
    if (sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr) != SQLITE_OK)
        failOn(db, Kind::Unreadable, path, what);
    QStringList problems;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        if (line != QLatin1String("ok"))
            problems << line;
    }
    const int code = sqlite3_extended_errcode(db);
    const QString failure = rc == SQLITE_DONE ? QString() : detail::failureText(what, db);
    const QString cause = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (!failure.isEmpty())
        fail(kindOf(code, Kind::Unreadable), path, failure, cause);
    if (!problems.isEmpty())
        fail(Kind::Damaged, path, QStringLiteral("Data file %1 is damaged: %2").arg(path, problems.first()),
             problems.first());
}

QVariant firstValue(sqlite3 *db, const QString &sql, const QString &path)
{
    const QString what = QStringLiteral("Cannot read data file %1").arg(path);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        failOn(db, Kind::Unreadable, path, what);
    QVariant value;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            value = qint64(sqlite3_column_int64(stmt, 0));
            break;
        case SQLITE_FLOAT:
            value = sqlite3_column_double(stmt, 0);
            break;
        default:
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
    }
    const int code = sqlite3_extended_errcode(db);
    const QString failure = rc == SQLITE_ROW || rc == SQLITE_DONE ? QString() : detail::failureText(what, db);
    const QString cause = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (!failure.isEmpty())
        fail(kindOf(code, Kind::Unreadable), path, failure, cause);
    return value;
}

// Fails when the copy at toPath (open on to) fails check, or holds another number of rows of a
// table of countedTables than counts says.
void checkCopy(sqlite3 *to, const QString &toPath, std::optional<CopyCheck> check, const QStringList &countedTables,
               const QList<qint64> &counts)
{
    if (check)
        checkIntegrity(to, toPath, *check);
    else
        verifyReadable(to, toPath);
    for (qsizetype i = 0; i < countedTables.size(); ++i) {
        const qint64 rows = countRows(to, countedTables[i], toPath);
        if (rows != counts[i])
            fail(Kind::Incomplete, toPath,
                 QStringLiteral("Copy %1 holds %2 rows of %3 instead of %4")
                     .arg(toPath)
                     .arg(rows)
                     .arg(countedTables[i])
                     .arg(counts[i]));
    }
}

// Copies the data of from into to through the backup functions, in one read transaction of from for
// the counts and the copy, so both see the same moment; then checks to. *copied (when given) tells
// whether to holds the copied data, checked or not.
void copyData(sqlite3 *from, const QString &fromPath, sqlite3 *to, const QString &toPath,
              const QStringList &countedTables, CopyCheck check, bool *copied = nullptr)
{
    const QString readFailure = QStringLiteral("Cannot read data file %1").arg(fromPath);
    run(from, "begin", Kind::Unreadable, fromPath, readFailure);
    // A failure must not leave from in its read transaction: from may be a connection that lives on.
    const auto endRead = qScopeGuard([from] {
        if (!sqlite3_get_autocommit(from))
            sqlite3_exec(from, "rollback", nullptr, nullptr, nullptr);
    });
    QList<qint64> counts;
    for (const QString &table : countedTables)
        counts << countRows(from, table, fromPath);

    const QString copyFailure = QStringLiteral("Cannot copy data file %1 to %2").arg(fromPath, toPath);
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        failOn(to, Kind::Unwritable, toPath, copyFailure);
    // A step that stopped short without an error of its own (busy, locked) leaves finish content.
    const int stepped = sqlite3_backup_step(backup, -1);
    if (sqlite3_backup_finish(backup) != SQLITE_OK || stepped != SQLITE_DONE) {
        // Pages that cannot be read are the source's; anything else went wrong on the way to the target.
        const int code = sqlite3_extended_errcode(to) & 0xff;
        failOn(to, Kind::Unwritable, code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? fromPath : toPath, copyFailure);
    }
    if (copied)
        *copied = true;
    run(from, "commit", Kind::Unreadable, fromPath, readFailure);

    checkCopy(to, toPath, check, countedTables, counts);
}

// copyData into the file target, created when missing (readable by its owner only) and removed
// again when the copy fails.
FileFailure copyToFile(sqlite3 *from, const QString &fromPath, const QString &target, const QString &key,
                       const QStringList &countedTables, CopyCheck check)
{
    const bool created = !QFileInfo::exists(target);
    if (created) {
        // SQLite keeps the mode of a file it opens and gives its journals the same.
        const int claimed =
            ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (claimed < 0)
            return systemFailure(QStringLiteral("Cannot create"), target, errno);
        ::close(claimed);
    }
    try {
        Handle to = openKeyed(target, key, true);
        copyData(from, fromPath, to.get(), target, countedTables, check);
        return {};
    } catch (const Failed &failed) {
        return withMore(failed.failure, created ? RemoveDatabaseFile(target) : QString());
    }
}

// Writes the data of the log back into the file and empties the log.
void foldLog(sqlite3 *db, const QString &path)
{
    if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK)
        failOn(db, Kind::Unwritable, path, QStringLiteral("Cannot fold the log back into data file %1").arg(path));
}

// Writes the bytes of the file that db has open into a new file at target, readable by its owner
// only and on the disk when this returns. They are read through SQLite's own descriptor of the file:
// closing another one would drop the locks SQLite holds on it.
void copyFileBytes(sqlite3 *db, const QString &path, const QString &target)
{
    const QString readFailure = QStringLiteral("Cannot read data file %1").arg(path);
    sqlite3_file *file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods
        || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        fail(Kind::Unreadable, path, readFailure);
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        failWrite(target, errno);
    auto closeOut = qScopeGuard([out] { ::close(out); });
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (sqlite3_int64 offset = 0; offset < size;) {
        const int chunk = int(qMin<sqlite3_int64>(buffer.size(), size - offset));
        if (file->pMethods->xRead(file, buffer.data(), chunk, offset) != SQLITE_OK)
            fail(Kind::Unreadable, path, readFailure);
        for (int done = 0; done < chunk;) {
            const ssize_t written = ::write(out, buffer.constData() + done, size_t(chunk - done));
            if (written < 0 && errno != EINTR)
                failWrite(target, errno);
            done += int(qMax<ssize_t>(written, 0));
        }
        offset += chunk;
    }
    if (::fsync(out) != 0)
        failWrite(target, errno);
    closeOut.dismiss();
    if (::close(out) != 0)
        failWrite(target, errno);
}

void stepDone(int step)
{
    if (ExclusiveStepHook)
        ExclusiveStepHook(step);
}

} // namespace

void (*ExclusiveStepHook)(int step) = nullptr;

ExclusiveDatabase::ExclusiveDatabase(const QString &path, const QString &key)
    : m_path(path)
    , m_key(key)
{
    if (!QFileInfo(path).isFile()) {
        m_failure = {Kind::Missing, path, QString(),
                     QStringLiteral("Cannot open data file %1: the file does not exist").arg(path)};
        return;
    }
    try {
        Handle db = openKeyed(path, key, false);
        // A copy that is closing holds the file a moment to fold its log in; one that keeps it open
        // is not waited for long.
        sqlite3_busy_timeout(db.get(), 2000);
        const QString lockFailure = QStringLiteral("Cannot lock data file %1").arg(path);
        // The first read takes the shared lock and, in this mode, the exclusive one with it (of a WAL
        // file at once, of a rollback-journal file with the exclusive transaction); neither is let go
        // before the connection closes.
        run(db.get(), "pragma locking_mode=exclusive", Kind::Unreadable, path, lockFailure);
        // The log is folded back by close() alone, which says when it cannot: the fold after a
        // commit keeps its failure to itself.
        sqlite3_wal_autocheckpoint(db.get(), 0);
        verifyReadable(db.get(), path);
        run(db.get(), "begin exclusive", Kind::Unreadable, path, lockFailure);
        run(db.get(), "commit", Kind::Unreadable, path, lockFailure);
        m_db = db.release();
    } catch (const Failed &failed) {
        m_inUse = failed.failure.kind == Kind::InUse;
        m_failure = failed.failure;
        return;
    }
    stepDone(1);
}

ExclusiveDatabase::~ExclusiveDatabase()
{
    // Closing folds the log in too when it can, and leaves it beside the file when it cannot.
    if (m_db)
        sqlite3_close_v2(m_db);
}

FileFailure ExclusiveDatabase::close()
{
    if (!m_db)
        return m_failure;
    FileFailure failure;
    try {
        foldLog(m_db, m_path);
        stepDone(4);
    } catch (const Failed &failed) {
        failure = failed.failure;
    }
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_failure = {Kind::Unwritable, m_path, QString(), QStringLiteral("Data file %1 is no longer held").arg(m_path)};
    return failure;
}

FileFailure ExclusiveDatabase::copyTo(const QString &target, const QStringList &countedTables)
{
    if (!m_db)
        return m_failure;
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return systemFailure(QStringLiteral("Cannot create"), target, EEXIST);
    try {
        // With the log folded in the file alone holds the data, and no one else writes it while it is
        // held: its bytes are the data, copied without decrypting and encrypting every page anew.
        foldLog(m_db, m_path);
        QList<qint64> counts;
        for (const QString &table : countedTables)
            counts << countRows(m_db, table, m_path);
        copyFileBytes(m_db, m_path, target);
        // The bytes are the file's own, so no page of the copy differs from it; that the copy opens
        // with the key and holds as many rows shows that they landed.
        Handle copy = openKeyed(target, m_key, false);
        checkCopy(copy.get(), target, std::nullopt, countedTables, counts);
    } catch (const Failed &failed) {
        return withMore(failed.failure, RemoveDatabaseFile(target));
    }
    m_kept = target;
    stepDone(2);
    return {};
}

FileFailure ExclusiveDatabase::replaceWith(const QString &source, const QStringList &countedTables, CopyCheck check)
{
    if (!m_db)
        return m_failure;
    if (!QFileInfo(source).isFile())
        return {Kind::Missing, source, QString(),
                QStringLiteral("Cannot copy data file %1: the file does not exist").arg(source)};
    bool copied = false;
    try {
        Handle from = openKeyed(source, m_key, false);
        verifyReadable(from.get(), source);
        copyData(from.get(), source, m_db, m_path, countedTables, check, &copied);
    } catch (const Failed &failed) {
        // A copy that failed was rolled back; data copied in that fail their check make way for the
        // copy kept before, the file's own bytes of before.
        if (copied && !m_kept.isEmpty()) {
            try {
                Handle kept = openKeyed(m_kept, m_key, false);
                copyData(kept.get(), m_kept, m_db, m_path, {}, CopyCheck::Quick);
            } catch (const Failed &again) {
                return withMore(failed.failure, again.failure.message);
            }
        }
        return failed.failure;
    }
    stepDone(3);
    return {};
}

FileFailure CopyDatabaseFile(const QString &source, const QString &target, const QString &key,
                             const QStringList &countedTables, CopyCheck check)
{
    if (!QFileInfo(source).isFile())
        return {Kind::Missing, source, QString(),
                QStringLiteral("Cannot copy data file %1: the file does not exist").arg(source)};
    try {
        Handle from = openKeyed(source, key, false);
        verifyReadable(from.get(), source);
        return copyToFile(from.get(), source, target, key, countedTables, check);
    } catch (const Failed &failed) {
        return failed.failure;
    }
}

FileFailure CheckDatabaseFile(const QString &path, const QString &key, const QString &valueSql, QVariant *value)
{
    if (!QFileInfo(path).isFile())
        return {Kind::Missing, path, QString(),
                QStringLiteral("Cannot open data file %1: the file does not exist").arg(path)};
    try {
        Handle db = openKeyed(path, key, false);
        checkIntegrity(db.get(), path, CopyCheck::Whole);
        if (valueSql.isEmpty())
            return {};
        const QVariant read = firstValue(db.get(), valueSql, path);
        if (value)
            *value = read;
        return {};
    } catch (const Failed &failed) {
        return failed.failure;
    }
}

QVariant ReadDatabaseValue(const QString &path, const QString &key, const QString &sql)
{
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("Cannot open data file %1: the file does not exist").arg(path));
    try {
        Handle db = openKeyed(path, key, false);
        return firstValue(db.get(), sql, path);
    } catch (const Failed &failed) {
        throw Error(failed.failure.message, 0, failed.failure.cause);
    }
}

} // namespace db
