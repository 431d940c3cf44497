/*
 * Turns SQLite failures into thrown Errors and converts paths, keys and text between Qt and the C
 * API. On a keyed file applyKey must run before the first read, and verifyReadable after it,
 * because SQLCipher tests a key only when it reads a page. Failure details live on the connection,
 * so they are fetched before a further call can replace them.
 */
#include "platform/db/SqliteSupport.h"

#include "platform/db/Connection.h"

#include <QFileInfo>
#include <QUrl>

namespace db::detail {

QString failureText(const QString &what, sqlite3 *db)
{
    // SQLite hands out a null handle when it cannot allocate the connection itself.
    const QString reason = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    return what + QStringLiteral(": ") + reason;
}

void throwFailure(const QString &what, sqlite3 *db)
{
    const QString cause = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    throw Error(failureText(what, db), db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM, cause);
}

QString textValue(const char *text, int bytes)
{
    const QByteArrayView utf8(text, bytes);
    QString value = QString::fromUtf8(utf8);
    // The bytes EF BB BF 41 decode to just "A"; the mark is put back in front.
    if (utf8.startsWith("\xEF\xBB\xBF"))
        value.prepend(QChar(0xFEFF));
    return value;
}

QByteArray fileUri(const QString &path)
{
    // Encoding turns "a#b.db" into "a%23b.db".
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
}

void applyKey(sqlite3 *db, const QString &key, const QString &path)
{
    if (key.isEmpty())
        return;
    const QByteArray bytes = key.toUtf8();
    if (sqlite3_key(db, bytes.constData(), int(bytes.size())) != SQLITE_OK)
        throwFailure(QStringLiteral("Cannot key data file %1").arg(path), db);
}

void verifyReadable(sqlite3 *db, const QString &path)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        // count(*) yields a row even for an empty schema, so a row means the file was readable.
        if (rc == SQLITE_ROW)
            rc = SQLITE_OK;
    }
    // The error is read before finalize: finalize may replace it with a less telling one.
    const QString text = rc == SQLITE_OK ? QString()
                                         : failureText(QStringLiteral("Cannot read data file %1").arg(path), db);
    const QString cause = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    const int code = sqlite3_extended_errcode(db);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        throw Error(text, code, cause);
}

QString sqlForMessage(const QString &sql)
{
    const QString simplified = sql.simplified();
    return simplified.size() > 200 ? simplified.left(200) + QStringLiteral("...") : simplified;
}

} // namespace db::detail
