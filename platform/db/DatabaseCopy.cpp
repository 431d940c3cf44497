#include "platform/db/DatabaseCopy.h"

#include "platform/db/Connection.h"
#include "platform/db/SqliteSupport.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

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

QString integrityOf(sqlite3 *db, const QString &path)
{
    detail::verifyReadable(db, path);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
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

const QStringList JournalSuffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

bool RenameFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool LinkFile(const QString &from, const QString &to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool AnyJournal(const QString &path)
{
    for (const QString &suffix : JournalSuffixes) {
        if (QFileInfo::exists(path + suffix))
            return true;
    }
    return false;
}

// Brings live up to date from its log and closes; true when nothing else holds it open afterwards.
// A file that cannot be settled so is left to the copy through the backup functions.
bool SettleAlone(const QString &live, const QString &key)
{
    try {
        Handle db = openKeyed(live, key, false);
        detail::verifyReadable(db.get(), live);
        if (firstValue(db.get(), QStringLiteral("pragma journal_mode"), live).toString().toLower() != QLatin1String("wal"))
            return false;
        run(db.get(), "pragma wal_checkpoint(TRUNCATE)", QStringLiteral("Cannot checkpoint data file %1").arg(live));
    } catch (const Error &) {
        return false;
    }
    return !AnyJournal(live);
}

} // namespace

void (*ReplacementStepHook)(int step) = nullptr;

Replacement ReplaceDatabaseFile(const QString &live, const QString &replacement, const QString &safety, const QString &key)
{
    const auto stepDone = [](int step) {
        if (ReplacementStepHook)
            ReplacementStepHook(step);
    };
    Replacement result;
    CloseIdleConnections();
    if (!QFileInfo(replacement).isFile() || AnyJournal(replacement) || !SettleAlone(live, key))
        return result;
    stepDone(1);
    for (const QString &suffix : QStringList{QString()} + JournalSuffixes)
        QFile::remove(safety + suffix);
    stepDone(2);
    // The safety copy is a second name of the live file, so the live name never goes without data:
    // it holds the old file until the one rename below puts the new one there.
    if (QFileInfo::exists(safety) || !LinkFile(live, safety))
        return result;
    stepDone(3);
    QFile::setPermissions(replacement, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A connection opened meanwhile belongs to the old file: its journals must not pair with the new one.
    for (const QString &suffix : JournalSuffixes)
        QFile::remove(live + suffix);
    stepDone(4);
    if (!RenameFile(replacement, live)) {
        QFile::remove(safety);
        return result;
    }
    stepDone(5);
    CloseIdleConnections();
    try {
        ReadDatabaseValue(live, key, QStringLiteral("select count(*) from sqlite_master"));
    } catch (const Error &error) {
        // The old file goes back by one rename too; the new one keeps the name it came with.
        LinkFile(live, replacement);
        for (const QString &suffix : JournalSuffixes)
            QFile::remove(live + suffix);
        result.error = RenameFile(safety, live) ? error.message()
                                                : QStringLiteral("Cannot put %1 back in place of %2").arg(safety, live);
        return result;
    }
    result.replaced = true;
    return result;
}

QString CopyDatabaseFile(const QString &source, const QString &target, const QString &key, const QStringList &countedTables)
{
    if (!QFileInfo(source).isFile())
        return QStringLiteral("Cannot copy data file %1: the file does not exist").arg(source);
    const bool created = !QFileInfo::exists(target);
    if (created) {
        // SQLite keeps the mode of a file it opens and gives its journals the same.
        QFile claim(target);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return QStringLiteral("Cannot create %1: %2").arg(target, claim.errorString());
    }
    try {
        Handle from = openKeyed(source, key, false);
        detail::verifyReadable(from.get(), source);
        // One read transaction for the counts and the copy: both see the same moment.
        run(from.get(), "begin", QStringLiteral("Cannot read data file %1").arg(source));
        QList<qint64> counts;
        for (const QString &table : countedTables)
            counts << countRows(from.get(), table, source);

        Handle to = openKeyed(target, key, true);
        sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!backup)
            detail::throwFailure(QStringLiteral("Cannot copy data file %1 to %2").arg(source, target), to.get());
        sqlite3_backup_step(backup, -1);
        if (sqlite3_backup_finish(backup) != SQLITE_OK)
            detail::throwFailure(QStringLiteral("Cannot copy data file %1 to %2").arg(source, target), to.get());
        run(from.get(), "commit", QStringLiteral("Cannot read data file %1").arg(source));

        const QString damage = integrityOf(to.get(), target);
        if (!damage.isEmpty())
            throw Error(damage);
        for (qsizetype i = 0; i < countedTables.size(); ++i) {
            const qint64 copied = countRows(to.get(), countedTables[i], target);
            if (copied != counts[i])
                throw Error(QStringLiteral("Copy %1 holds %2 rows of %3 instead of %4")
                                .arg(target).arg(copied).arg(countedTables[i]).arg(counts[i]));
        }
        return QString();
    } catch (const Error &error) {
        if (created) {
            for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(target + suffix);
        }
        return error.message();
    }
}

QString CheckDatabaseFile(const QString &path, const QString &key, const QString &valueSql, QVariant *value)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("Cannot open data file %1: the file does not exist").arg(path);
    try {
        Handle db = openKeyed(path, key, false);
        const QString damage = integrityOf(db.get(), path);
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
