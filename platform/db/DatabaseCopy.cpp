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

// A keyed connection of its own (not from the pool: the copy must not share a connection with a
// borrower). create: the file may be made; otherwise it must exist.
Handle openKeyed(const QString &path, const QString &key, bool create)
{
    sqlite3 *raw = nullptr;
    const int flags = SQLITE_OPEN_URI | SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(detail::fileUri(path).constData(), &raw, flags, nullptr);
    Handle db(raw);
    if (rc != SQLITE_OK)
        detail::throwFailure(QStringLiteral("Cannot open data file %1").arg(path), raw);
    detail::applyKey(raw, key, path);
    sqlite3_busy_timeout(raw, 10000);
    // Indexes on expressions that use it are checked and copied through this connection.
    detail::addTranslateFunction(raw);
    return db;
}

void run(sqlite3 *db, const char *sql, const QString &what)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        detail::throwFailure(what, db);
}

qint64 countRows(sqlite3 *db, const QString &table, const QString &path)
{
    const QByteArray sql = "select count(*) from \"" + table.toUtf8().replace('"', "\"\"") + '"';
    sqlite3_stmt *stmt = nullptr;
    qint64 count = -1;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        count = sqlite3_column_int64(stmt, 0);
    const QString failure = count < 0 ? detail::failureText(QStringLiteral("Cannot count %1 in %2").arg(table, path), db)
                                      : QString();
    sqlite3_finalize(stmt);
    if (count < 0)
        throw Error(failure);
    return count;
}

QString integrityOf(sqlite3 *db, const QString &path, CopyCheck check)
{
    detail::verifyReadable(db, path);
    // Matching every row to its index entries goes back to the same index pages again and again: a
    // cache that holds them (as large as a pooled connection's) decrypts each of them once.
    if (check == CopyCheck::Whole)
        run(db, "pragma cache_size=-32768", QStringLiteral("Cannot check data file %1").arg(path));
    sqlite3_stmt *stmt = nullptr;
    const char *pragma = check == CopyCheck::Whole ? "pragma integrity_check" : "pragma quick_check";
    if (sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr) != SQLITE_OK)
        detail::throwFailure(QStringLiteral("Cannot check data file %1").arg(path), db);
    QStringList problems;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        if (line != QLatin1String("ok"))
            problems << line;
    }
    const QString failure = rc == SQLITE_DONE ? QString()
                                              : detail::failureText(QStringLiteral("Cannot check data file %1").arg(path), db);
    sqlite3_finalize(stmt);
    if (!failure.isEmpty())
        throw Error(failure);
    if (problems.isEmpty())
        return QString();
    return QStringLiteral("Data file %1 is damaged: %2").arg(path, problems.first());
}

QVariant firstValue(sqlite3 *db, const QString &sql, const QString &path)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        detail::throwFailure(QStringLiteral("Cannot read data file %1").arg(path), db);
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
    const QString failure = rc == SQLITE_ROW || rc == SQLITE_DONE
                                ? QString()
                                : detail::failureText(QStringLiteral("Cannot read data file %1").arg(path), db);
    sqlite3_finalize(stmt);
    if (!failure.isEmpty())
        throw Error(failure);
    return value;
}

// Throws when the copy at toPath (open on to) fails check, or holds another number of rows of
// a table of countedTables than counts says.
void checkCopy(sqlite3 *to, const QString &toPath, std::optional<CopyCheck> check, const QStringList &countedTables,
               const QList<qint64> &counts)
{
    if (check) {
        const QString damage = integrityOf(to, toPath, *check);
        if (!damage.isEmpty())
            throw Error(damage);
    } else {
        detail::verifyReadable(to, toPath);
    }
    for (qsizetype i = 0; i < countedTables.size(); ++i) {
        const qint64 rows = countRows(to, countedTables[i], toPath);
        if (rows != counts[i])
            throw Error(QStringLiteral("Copy %1 holds %2 rows of %3 instead of %4")
                            .arg(toPath).arg(rows).arg(countedTables[i]).arg(counts[i]));
    }
}

// Copies the data of from into to through the backup functions, in one read transaction of from for
// the counts and the copy, so both see the same moment; then checks to. *copied (when given) tells
// whether to holds the copied data, checked or not.
void copyData(sqlite3 *from, const QString &fromPath, sqlite3 *to, const QString &toPath,
              const QStringList &countedTables, CopyCheck check, bool *copied = nullptr)
{
    run(from, "begin", QStringLiteral("Cannot read data file %1").arg(fromPath));
    // A failure must not leave from in its read transaction: from may be a connection that lives on.
    const auto endRead = qScopeGuard([from] {
        if (!sqlite3_get_autocommit(from))
            sqlite3_exec(from, "rollback", nullptr, nullptr, nullptr);
    });
    QList<qint64> counts;
    for (const QString &table : countedTables)
        counts << countRows(from, table, fromPath);

    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        detail::throwFailure(QStringLiteral("Cannot copy data file %1 to %2").arg(fromPath, toPath), to);
    // A step that stopped short without an error of its own (busy, locked) leaves finish content.
    const int stepped = sqlite3_backup_step(backup, -1);
    if (sqlite3_backup_finish(backup) != SQLITE_OK || stepped != SQLITE_DONE)
        detail::throwFailure(QStringLiteral("Cannot copy data file %1 to %2").arg(fromPath, toPath), to);
    if (copied)
        *copied = true;
    run(from, "commit", QStringLiteral("Cannot read data file %1").arg(fromPath));

    checkCopy(to, toPath, check, countedTables, counts);
}

// copyData into the file target, created when missing (readable by its owner only) and removed
// again when the copy fails.
QString copyToFile(sqlite3 *from, const QString &fromPath, const QString &target, const QString &key,
                   const QStringList &countedTables, CopyCheck check)
{
    const bool created = !QFileInfo::exists(target);
    if (created) {
        // SQLite keeps the mode of a file it opens and gives its journals the same.
        QFile claim(target);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return QStringLiteral("Cannot create %1: %2").arg(target, claim.errorString());
    }
    try {
        Handle to = openKeyed(target, key, true);
        copyData(from, fromPath, to.get(), target, countedTables, check);
        return QString();
    } catch (const Error &error) {
        const QString removed = created ? RemoveDatabaseFile(target) : QString();
        return removed.isEmpty() ? error.message() : error.message() + QStringLiteral("; ") + removed;
    }
}

// Writes the data of the log back into the file and empties the log.
void foldLog(sqlite3 *db, const QString &path)
{
    if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK)
        detail::throwFailure(QStringLiteral("Cannot fold the log back into data file %1").arg(path), db);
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
        throw Error(readFailure);
    const auto writeFailure = [&target] {
        return Error(QStringLiteral("Cannot write %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    };
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        throw writeFailure();
    auto closeOut = qScopeGuard([out] { ::close(out); });
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (sqlite3_int64 offset = 0; offset < size;) {
        const int chunk = int(qMin<sqlite3_int64>(buffer.size(), size - offset));
        if (file->pMethods->xRead(file, buffer.data(), chunk, offset) != SQLITE_OK)
            throw Error(readFailure);
        for (int done = 0; done < chunk;) {
            const ssize_t written = ::write(out, buffer.constData() + done, size_t(chunk - done));
            if (written < 0 && errno != EINTR)
                throw writeFailure();
            done += int(qMax<ssize_t>(written, 0));
        }
        offset += chunk;
    }
    if (::fsync(out) != 0)
        throw writeFailure();
    closeOut.dismiss();
    if (::close(out) != 0)
        throw writeFailure();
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
        m_failure = QStringLiteral("Cannot open data file %1: the file does not exist").arg(path);
        return;
    }
    try {
        Handle db = openKeyed(path, key, false);
        // A copy that is closing holds the file a moment to fold its log in; one that keeps it open
        // is not waited for long.
        sqlite3_busy_timeout(db.get(), 2000);
        // The first read takes the shared lock and, in this mode, the exclusive one with it (of a WAL
        // file at once, of a rollback-journal file with the exclusive transaction); neither is let go
        // before the connection closes.
        run(db.get(), "pragma locking_mode=exclusive", QStringLiteral("Cannot lock data file %1").arg(path));
        // The log is folded back by close() alone, which says when it cannot: the fold after a
        // commit keeps its failure to itself.
        sqlite3_wal_autocheckpoint(db.get(), 0);
        detail::verifyReadable(db.get(), path);
        run(db.get(), "begin exclusive", QStringLiteral("Cannot lock data file %1").arg(path));
        run(db.get(), "commit", QStringLiteral("Cannot lock data file %1").arg(path));
        m_db = db.release();
    } catch (const Error &error) {
        m_inUse = (error.code() & 0xff) == SQLITE_BUSY;
        m_failure = error.message();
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

QString ExclusiveDatabase::close()
{
    if (!m_db)
        return m_failure;
    QString failure;
    try {
        foldLog(m_db, m_path);
        stepDone(4);
    } catch (const Error &error) {
        failure = error.message();
    }
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_failure = QStringLiteral("Data file %1 is no longer held").arg(m_path);
    return failure;
}

QString ExclusiveDatabase::copyTo(const QString &target, const QStringList &countedTables)
{
    if (!m_db)
        return m_failure;
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return QStringLiteral("Cannot create %1: the file already exists").arg(target);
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
    } catch (const Error &error) {
        const QString removed = RemoveDatabaseFile(target);
        return removed.isEmpty() ? error.message() : error.message() + QStringLiteral("; ") + removed;
    }
    m_kept = target;
    stepDone(2);
    return QString();
}

QString ExclusiveDatabase::replaceWith(const QString &source, const QStringList &countedTables, CopyCheck check)
{
    if (!m_db)
        return m_failure;
    if (!QFileInfo(source).isFile())
        return QStringLiteral("Cannot copy data file %1: the file does not exist").arg(source);
    bool copied = false;
    try {
        Handle from = openKeyed(source, m_key, false);
        detail::verifyReadable(from.get(), source);
        copyData(from.get(), source, m_db, m_path, countedTables, check, &copied);
    } catch (const Error &error) {
        // A copy that failed was rolled back; data copied in that fail their check make way for the
        // copy kept before, the file's own bytes of before.
        if (copied && !m_kept.isEmpty()) {
            try {
                Handle kept = openKeyed(m_kept, m_key, false);
                copyData(kept.get(), m_kept, m_db, m_path, {}, CopyCheck::Quick);
            } catch (const Error &again) {
                return error.message() + QStringLiteral("; ") + again.message();
            }
        }
        return error.message();
    }
    stepDone(3);
    return QString();
}

QString CopyDatabaseFile(const QString &source, const QString &target, const QString &key, const QStringList &countedTables,
                         CopyCheck check)
{
    if (!QFileInfo(source).isFile())
        return QStringLiteral("Cannot copy data file %1: the file does not exist").arg(source);
    try {
        Handle from = openKeyed(source, key, false);
        detail::verifyReadable(from.get(), source);
        return copyToFile(from.get(), source, target, key, countedTables, check);
    } catch (const Error &error) {
        return error.message();
    }
}

QString CheckDatabaseFile(const QString &path, const QString &key, const QString &valueSql, QVariant *value)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("Cannot open data file %1: the file does not exist").arg(path);
    try {
        Handle db = openKeyed(path, key, false);
        const QString damage = integrityOf(db.get(), path, CopyCheck::Whole);
        if (!damage.isEmpty() || valueSql.isEmpty())
            return damage;
        const QVariant read = firstValue(db.get(), valueSql, path);
        if (value)
            *value = read;
        return QString();
    } catch (const Error &error) {
        return error.message();
    }
}

QVariant ReadDatabaseValue(const QString &path, const QString &key, const QString &sql)
{
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("Cannot open data file %1: the file does not exist").arg(path));
    Handle db = openKeyed(path, key, false);
    return firstValue(db.get(), sql, path);
}

} // namespace db
