#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Copies of a whole data file. With the write-ahead log a byte copy of a live file misses what still
// sits in its "-wal" file, and bytes copied over a file that connections hold open are undone by
// the log; these copies go through SQLite's backup functions on keyed connections instead, so they
// hold exactly the committed state of one moment, whoever writes meanwhile.
namespace db {

// Copies the data file source into target, both keyed with key. A missing target is created
// (readable by its owner only); an existing one has its content replaced in one transaction, so
// connections that hold it open see the new data and a failure leaves the old data. The copy is
// then checked: it passes integrity_check and each table of countedTables has as many rows as the
// source had at the moment copied. Returns an empty text or the reason; a target created by a
// failed copy is removed.
[[nodiscard]] QString CopyDatabaseFile(const QString &source, const QString &target, const QString &key,
                                       const QStringList &countedTables = {});

// Puts the data file replacement (keyed with key, already checked by the caller) in the place of
// the data file live, no byte copied: live, brought up to date from its write-ahead log, gets
// safety as a second name (a hard link; an earlier safety file and its journals go first), then one
// rename puts replacement under the name live, which must then open with key. So the name live holds
// a whole data file at every moment, the old one or the new one, whenever the process stops. This
// is only safe while nothing holds live open, so it is only done when no connection is left on it
// after the pool's idle ones were closed, in this process or another: the last connection to close
// removes "-wal" and "-shm", a connection still open keeps them. A file system without hard links
// leaves live untouched.
struct Replacement {
    bool replaced = false;  // the renames are done
    QString error;          // not replaced: empty when live is untouched and in use (or on another
                            // file system), else the failure; live holds its old data either way
};
[[nodiscard]] Replacement ReplaceDatabaseFile(const QString &live, const QString &replacement, const QString &safety,
                                              const QString &key);
// Called after each step of ReplaceDatabaseFile with its number: 1 live settled, 2 the earlier safety
// file removed, 3 safety linked, 4 the journals of live removed, 5 replacement renamed to live. Null
// in the program; a test stops a replacement there as a crash would.
extern void (*ReplacementStepHook)(int step);

// Opens path with key and runs integrity_check; with valueSql, then reads the first column of its
// first row into value (null without a row). Returns an empty text when the file is sound, else
// the reason (missing, wrong key, not a data file, damaged, valueSql failed).
[[nodiscard]] QString CheckDatabaseFile(const QString &path, const QString &key, const QString &valueSql = QString(),
                                        QVariant *value = nullptr);

// The first column of the first row of sql in the data file at path keyed with key, or a null value
// when there is no row; for a look at a file that no connection definition names. Throws Error.
QVariant ReadDatabaseValue(const QString &path, const QString &key, const QString &sql);

} // namespace db
