#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;

// Copies of a whole data file. With the write-ahead log a byte copy of a live file misses what still
// sits in its "-wal" file, and bytes copied over a file that connections hold open are undone by
// the log; these copies go through SQLite's backup functions on keyed connections instead, so they
// hold exactly the committed state of one moment, whoever writes meanwhile. Only a file held alone
// (ExclusiveDatabase), with its log folded in and no one else to write it, is copied as its bytes.
namespace db {

// A failed step on a data file, for a caller that tells its user in its own language: what went
// wrong, with which file, and the cause in SQLite's (or the system's) own words; message gives the
// whole account in English, for the error log. Kind None after a success.
struct FileFailure {
    enum class Kind {
        None,
        Missing,       // the file does not exist
        NotADataFile,  // no data file, or one keyed otherwise
        Unreadable,    // opening or reading failed otherwise
        Damaged,       // the check found damage; cause: the first problem it names
        Incomplete,    // a copy holds another number of rows of a table than its source did
        DiskFull,      // the disk had no room for what was written
        Unwritable,    // writing failed otherwise
        InUse,         // another connection holds the file
    };
    Kind kind = Kind::None;
    QString file;
    QString cause;
    QString message;

    bool failed() const { return kind != Kind::None; }
};

// How a copy is checked once made; in both cases each table of the countedTables given has as
// many rows as the source had at the moment copied.
enum class CopyCheck {
    // integrity_check: every page, every b-tree, every index against its table.
    Whole,
    // quick_check: every page and every b-tree, without matching the indexes to their tables. For a
    // copy whose source is checked whole just before or just after it: the copy goes page for page,
    // so its indexes are those of the source, and what could still go wrong on the way (a page not
    // written, a file cut short) shows in the pages and the counts.
    Quick,
};

// Copies the data file source into target, both keyed with key. A missing target is created
// (readable by its owner only); an existing one has its content replaced in one transaction, so
// connections that hold it open see the new data and a failure leaves the old data. The copy is
// then checked as check says. A target created by a failed copy is removed.
[[nodiscard]] FileFailure CopyDatabaseFile(const QString &source, const QString &target, const QString &key,
                                       const QStringList &countedTables = {}, CopyCheck check = CopyCheck::Whole);

// A data file held by this process alone while the object lives: a connection of its own in SQLite's
// exclusive locking mode takes the file's exclusive lock, which every SQLite connection honours, in
// this process or another. A connection that holds the file open (a WAL connection keeps its
// shared lock from its first read to its close) keeps the lock from being granted; one that opens
// the file meanwhile waits for it, or fails busy, and afterwards reads only what was left here.
// Everything is done through that one connection, in place: the file keeps its inode, a symbolic
// link to it stays a link and its logs stay beside the file it points to, and nothing else in the
// process opens the file (on Linux closing any descriptor of it would drop the lock).
class ExclusiveDatabase
{
public:
    // Opens path (which must exist) with key and takes the lock; a file damaged or keyed otherwise
    // is a failure.
    ExclusiveDatabase(const QString &path, const QString &key);
    // Closes without folding the log in first (the close folds it when it can, else leaves it beside
    // the file), for a hold given up after a failure; a hold that did its work ends with close().
    ~ExclusiveDatabase();
    ExclusiveDatabase(const ExclusiveDatabase &) = delete;
    ExclusiveDatabase &operator=(const ExclusiveDatabase &) = delete;

    // The lock was not granted: another connection has the file open (one that is just closing is
    // waited for a moment). Whenever the lock is not held, copyTo and replaceWith fail with the reason.
    bool inUse() const { return m_inUse; }

    // Copies the data into a new file at target (readable by its owner only): with the log folded
    // back in, the file's bytes as they are, read through the held connection. The copy is then
    // shown to open with the key and to hold as many rows of each table of countedTables as the
    // file. A failed copy is removed. The copy is what replaceWith puts back when the data it put in
    // fail their check.
    [[nodiscard]] FileFailure copyTo(const QString &target, const QStringList &countedTables);
    // Replaces the data by those of the data file source (keyed the same) in one transaction, so the
    // file holds the old data or the new whatever stops the process, then checks them as check says,
    // the rows of countedTables counted against source. A copy that fails is rolled back, and data
    // copied in that fail their check make way for those of the last copyTo.
    [[nodiscard]] FileFailure replaceWith(const QString &source, const QStringList &countedTables, CopyCheck check);
    // Folds the log back into the file, then closes, which lets other connections in. When the file
    // cannot take the log's pages (no room on the disk), what was last committed stays in the log
    // beside it, and the next connection that can write the file reads it from there and folds it in.
    [[nodiscard]] FileFailure close();

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
    QString m_key;
    QString m_kept;
    bool m_inUse = false;
    FileFailure m_failure;
};
// Called after each step of an ExclusiveDatabase with its number: 1 the lock taken, 2 a copy kept,
// 3 the data replaced, 4 the log folded back in (the lock is released next). Null in the program; a
// test stops a restore there as a crash would, or lets another process try the file.
extern void (*ExclusiveStepHook)(int step);

// Opens path with key and runs integrity_check; with valueSql, then reads the first column of its
// first row into value (null without a row). Fails when the file is missing, keyed otherwise, no
// data file or damaged, or valueSql fails.
[[nodiscard]] FileFailure CheckDatabaseFile(const QString &path, const QString &key,
                                            const QString &valueSql = QString(), QVariant *value = nullptr);

// The first column of the first row of sql in the data file at path keyed with key, or a null value
// when there is no row; for a look at a file that no connection definition names. Throws Error.
QVariant ReadDatabaseValue(const QString &path, const QString &key, const QString &sql);

} // namespace db
