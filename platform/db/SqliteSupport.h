#pragma once

// Internal to the db layer: the SQLCipher C API with its key functions declared, and the few
// helpers the connection, statement and file-creation code share.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlcipher/sqlite3.h>

#include <QString>

namespace db::detail {

// "<what>: <SQLite's message>" for the last failure on db.
QString failureText(const QString &what, sqlite3 *db);
// Throws Error with failureText and the connection's error code.
[[noreturn]] void throwFailure(const QString &what, sqlite3 *db);

// A file: URI for path, so that SQLITE_OPEN_URI never reads '?' or '#' in a file name as URI syntax.
QByteArray fileUri(const QString &path);

// Applies the passphrase (nothing for an empty key); the key bytes never pass through SQL text.
void applyKey(sqlite3 *db, const QString &key, const QString &path);

// Reads the schema so that a wrong key or a damaged file fails here instead of looking empty.
void verifyReadable(sqlite3 *db, const QString &path);

// Adds the SQL function translate(text, from, to) to db (see Connection).
void addTranslateFunction(sqlite3 *db);

// A text value as SQLite holds it in UTF-8: a U+FEFF at its start is part of the text, where
// QString::fromUtf8 would drop it as a byte order mark.
QString textValue(const char *text, int bytes);

// SQL shortened for messages.
QString sqlForMessage(const QString &sql);

} // namespace db::detail
