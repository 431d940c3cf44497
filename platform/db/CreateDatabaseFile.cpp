#include "platform/db/Connection.h"

#include "platform/db/SqliteSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUuid>

namespace db {
namespace {

void runScript(sqlite3 *db, const QByteArray &script, const QString &path)
{
    char *message = nullptr;
    if (sqlite3_exec(db, script.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString reason = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(message);
        throw Error(QStringLiteral("Cannot fill data file %1: %2").arg(path, reason), sqlite3_extended_errcode(db));
    }
}

} // namespace

QString RemoveDatabaseFile(const QString &path)
{
    QStringList left;
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString file = path + suffix;
        // A dangling link is there too: a file made at its name would be made where it points.
        if (!QFile::remove(file) && (QFileInfo::exists(file) || QFileInfo(file).isSymLink()))
            left << file;
    }
    return left.isEmpty() ? QString() : QStringLiteral("Cannot remove %1").arg(left.join(QStringLiteral(", ")));
}

QString CreateDatabaseFile(const QString &path, const QString &key, const QString &script, Journal journal)
{
    if (QFileInfo::exists(path))
        return QStringLiteral("Cannot create data file %1: the file already exists").arg(path);
    // The file is filled under a name of its own beside the target and takes the target's name only
    // when complete, so an interrupted creation never leaves a half-made data file that later starts
    // would take for a real one.
    const QString building = path + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QFile claim(building);
        // SQLite keeps the mode of the file it opens, and gives its journal files the same.
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return QStringLiteral("Cannot create data file %1: %2").arg(path, claim.errorString());
    }

    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(detail::fileUri(building).constData(), &db,
                                   SQLITE_OPEN_URI | SQLITE_OPEN_READWRITE, nullptr);
    try {
        if (rc != SQLITE_OK)
            detail::throwFailure(QStringLiteral("Cannot create data file %1").arg(path), db);
        detail::applyKey(db, key, path);
        detail::addTranslateFunction(db);
        runScript(db, "PRAGMA journal_mode=DELETE; BEGIN IMMEDIATE", path);
        runScript(db, script.toUtf8(), path);
        runScript(db, "COMMIT", path);
        // Set once here, never by the connections that later share the file. Closing the last
        // connection folds the log back in, so the finished file is still one file to copy.
        if (journal == Journal::WriteAhead)
            runScript(db, "PRAGMA journal_mode=WAL", path);
        if (sqlite3_close(db) != SQLITE_OK)
            detail::throwFailure(QStringLiteral("Cannot close data file %1").arg(path), db);
        db = nullptr;
        // Journals at the name were left by a file that is gone; the new file would take them for its
        // own and read the other file's pages.
        for (const QString &suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        // Never over a file that appeared meanwhile: renaming refuses an existing target.
        QFile made(building);
        if (!made.rename(path))
            throw Error(QStringLiteral("Cannot create data file %1: %2").arg(path, made.errorString()));
        return QString();
    } catch (const Error &error) {
        sqlite3_close_v2(db);
        const QString removed = RemoveDatabaseFile(building);
        return removed.isEmpty() ? error.message() : error.message() + QStringLiteral("; ") + removed;
    }
}

QString RunScriptOnFile(const QString &path, const QString &key, const QString &script)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(detail::fileUri(path).constData(), &db, SQLITE_OPEN_URI | SQLITE_OPEN_READWRITE, nullptr);
    try {
        if (rc != SQLITE_OK)
            detail::throwFailure(QStringLiteral("Cannot open data file %1").arg(path), db);
        detail::applyKey(db, key, path);
        detail::addTranslateFunction(db);
        runScript(db, "BEGIN IMMEDIATE", path);
        try {
            runScript(db, script.toUtf8(), path);
            runScript(db, "COMMIT", path);
        } catch (const Error &) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        sqlite3_close(db);
        return QString();
    } catch (const Error &error) {
        sqlite3_close_v2(db);
        return error.message();
    }
}

} // namespace db
