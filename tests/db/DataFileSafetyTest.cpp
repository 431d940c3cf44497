/*
 * Checks what opening and creating a database do to the files on disk: permission bits, the
 * recorded journal mode, leftover journal files, and the refusal of empty or write-protected
 * files. The helpers look at the file system or use a raw SQLite handle, since a pooled read-write
 * connection would itself change the mode being measured. The last test swaps all definitions
 * while another thread borrows, to show that no borrower ever finds its name gone.
 */
#include "DbTestSupport.h"

#include "platform/db/SqliteSupport.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <sys/stat.h>
#include <thread>

namespace {

const QString PeopleScript = QStringLiteral(
    "create table people (id integer primary key, name text not null);"
    "insert into people (name) values ('甲');");

// The mask keeps the permission, setuid, setgid and sticky bits and drops the file type, so a
// private file compares as plain 0600. A failed stat gives -1, which no mode can equal.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

bool hasJournalFiles(const QString &file)
{
    return QFile::exists(file + QStringLiteral("-wal")) || QFile::exists(file + QStringLiteral("-shm"));
}

// Returns SQLite's code from the error, or SQLITE_OK when the connection opened.
int openFailureCode(const QString &definition)
{
    try {
        db::Connection connection(definition);
    } catch (const db::Error &error) {
        return error.code();
    }
    return SQLITE_OK;
}

// The journal mode the file itself records, read without the pool (which would convert it).
QString storedJournalMode(const QString &file, const QString &key)
{
    sqlite3 *raw = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is not brought into being by looking at it.
    sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray keyBytes = key.toUtf8();
    // The key has to be set before the first statement, since that is what reads the encrypted
    // file.
    sqlite3_key(raw, keyBytes.constData(), int(keyBytes.size()));
    sqlite3_stmt *stmt = nullptr;
    QString mode;
    if (sqlite3_prepare_v2(raw, "pragma journal_mode", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        mode = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one. The text was copied into mode before its buffer is released here.
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return mode;
}

} // namespace

TEST_F(DbFileTest, EmptyFileIsNoDatabaseAndStaysEmpty)
{
    const QString file = path(QStringLiteral("empty.db"));
    {
        QFile empty(file);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    db::DefineConnection(QStringLiteral("empty"), {file, Key, false});
    // SQLite on its own accepts a zero-length file as a new, empty database, so this refusal has
    // to come from the code that opens the connection.
    EXPECT_EQ(openFailureCode(QStringLiteral("empty")), SQLITE_NOTADB);
    EXPECT_EQ(QFileInfo(file).size(), 0) << "opening never writes a database into the file";
    EXPECT_FALSE(hasJournalFiles(file));
}

TEST_F(DbFileTest, NewFilesAreTheOwnersOnlyAndKeepTheirJournalMode)
{
    const QString wal = path(QStringLiteral("wal.db"));
    const QString rollback = path(QStringLiteral("rollback.db"));
    ASSERT_EQ(db::CreateDatabaseFile(wal, Key, PeopleScript, db::Journal::WriteAhead), QString());
    ASSERT_EQ(db::CreateDatabaseFile(rollback, Key, PeopleScript), QString());
    EXPECT_EQ(modeOf(wal), 0600);
    EXPECT_EQ(modeOf(rollback), 0600);
    EXPECT_EQ(storedJournalMode(wal, Key), QStringLiteral("wal"));
    EXPECT_EQ(storedJournalMode(rollback, Key), QStringLiteral("delete"));
    // One entry for each database, so no -wal, -shm or temporary file remains.
    EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "a finished WAL file is one file";
}

TEST_F(DbFileTest, WriteProtectedFileIsRefusedAndLeavesNothingBehind)
{
    const QString file = makeFile(QStringLiteral("data.db"), PeopleScript);
    {
        db::Connection connection(QStringLiteral("data.db"));
        connection.exec(QStringLiteral("insert into people (name) values ('乙')"));
    }
    // Closes the idle connection, which lets SQLite fold the WAL back into the file and delete it.
    // The assertion below makes sure that any journal file found later is a new one.
    db::ClearConnections();
    ASSERT_FALSE(hasJournalFiles(file));
    // The folder is opened to everyone, so the refusal comes from the file's own mode and not from
    // a folder that cannot take journal files.
    ASSERT_TRUE(QFile::setPermissions(path(QString()), QFile::Permissions(0x7777)));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    const int refused = RunUnprivileged([&] {
        db::DefineConnection(QStringLiteral("data.db"), {file, Key, false});
        try {
            db::Connection connection(QStringLiteral("data.db"));
        } catch (const db::Error &error) {
            return error.code() == SQLITE_READONLY && error.message().contains(QStringLiteral("readonly")) ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(refused, 0) << "1: opened as if writable, 2: another failure";
    EXPECT_FALSE(hasJournalFiles(file));

    ASSERT_TRUE(QFile::setPermissions(file, QFile::Permissions(0x6666)));
    const int writes = RunUnprivileged([&] {
        db::DefineConnection(QStringLiteral("data.db"), {file, Key, false});
        db::Connection connection(QStringLiteral("data.db"));
        // exec returns the number of changed rows, so one inserted row maps to the 0 that is
        // expected.
        return connection.exec(QStringLiteral("insert into people (name) values ('丙')")) == 1 ? 0 : 1;
    });
    EXPECT_EQ(writes, 0) << "writable again, the file works again";
}

TEST_F(DbFileTest, ReplacingEveryDefinitionNeverLeavesABorrowerWithout)
{
    const QString file = path(QStringLiteral("plain.db"));
    ASSERT_EQ(db::CreateDatabaseFile(file, QString(), PeopleScript), QString());
    const QHash<QString, db::ConnectionDefinition> definitions{{QStringLiteral("plain"), {file, QString(), false}},
                                                               {QStringLiteral("other"), {file, QString(), true}}};
    db::ReplaceConnections(definitions);
    std::atomic<bool> done{false};
    std::atomic<int> missing{0};
    std::atomic<int> borrowed{0};
    std::thread borrower([&] {
        while (!done) {
            // A gap may show in the lookup or in the borrowing itself, so both count as missing.
            if (!db::IsConnectionDefined(QStringLiteral("plain")))
                ++missing;
            try {
                db::Connection connection(QStringLiteral("plain"));
                ++borrowed;
            } catch (const db::Error &) {
                ++missing;
            }
        }
    });
    // A fast build ends the replacements before the thread first runs: they start once it borrows,
    // and each one lets it run again, so borrowing and replacing interleave whatever the speed.
    while (borrowed == 0 && missing == 0)
        std::this_thread::yield();
    const int borrowedBefore = borrowed;
    // Runs at least 2000 rounds and goes on until 100 more borrows have happened. It stops at the
    // first gap, and the cap of 200000 keeps a stalled borrower from hanging the test; the last
    // check then reports too few borrows.
    for (int round = 0; missing == 0 && (round < 2000 || borrowed < borrowedBefore + 100) && round < 200000; ++round) {
        db::ReplaceConnections(definitions);
        std::this_thread::yield();
    }
    done = true;
    borrower.join();
    EXPECT_EQ(missing, 0);
    EXPECT_GE(borrowed, borrowedBefore + 100) << "borrowed while the definitions were replaced";
}
