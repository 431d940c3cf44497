#include "platform/db/Connection.h"

#include "platform/db/SqliteSupport.h"

#include <QFile>
#include <QFileInfo>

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

void removeFileAndJournals(const QString &path)
{
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

} // namespace

QString CreateDatabaseFile(const QString &path, const QString &key, const QString &script)
{
    // Claiming the name atomically first means a file that appears meanwhile is never opened,
    // filled or removed by mistake.
    {
        QFile claim(path);
        if (QFileInfo::exists(path))
            return QStringLiteral("Cannot create data file %1: the file already exists").arg(path);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return QStringLiteral("Cannot create data file %1: %2").arg(path, claim.errorString());
    }

    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(detail::fileUri(path).constData(), &db,
                                   SQLITE_OPEN_URI | SQLITE_OPEN_READWRITE, nullptr);
    try {
        if (rc != SQLITE_OK)
            detail::throwFailure(QStringLiteral("Cannot create data file %1").arg(path), db);
        detail::applyKey(db, key, path);
        // The rollback journal stays: a fresh file is copied and shipped as one file.
        runScript(db, "PRAGMA journal_mode=DELETE; BEGIN IMMEDIATE", path);
        runScript(db, script.toUtf8(), path);
        runScript(db, "COMMIT", path);
        sqlite3_close_v2(db);
        return QString();
    } catch (const Error &error) {
        sqlite3_close_v2(db);
        removeFileAndJournals(path);
        return error.message();
    }
}

} // namespace db
