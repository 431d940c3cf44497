/*
 * Checks how failed database checks and copies are reported: the kind of failure, the file at
 * fault, SQLite's cause where there is one, and a message naming the file. It prepares a good
 * file, a damaged copy and two unusable paths, runs the calls while filling a table, and then
 * compares the results in one loop. The end covers a copy made through an exclusively held
 * database.
 */
#include "DbTestSupport.h"

#include "platform/db/DatabaseCopy.h"

#include <QFile>

namespace {

using Kind = db::FileFailure::Kind;

const QString PeopleScript = QStringLiteral(
    "create table people (id integer primary key, name text not null);"
    "insert into people (name) values ('甲');");

} // namespace

// A caller words a failed check or copy in its own language from its kind, its file and SQLite's
// cause; the message keeps the whole account for the log.
TEST_F(DbFileTest, FailedChecksAndCopiesSayWhatWentWrongWithWhichFile)
{
    const QString good = makeFile(QStringLiteral("good.db"), PeopleScript);
    // Closes pooled connections before the plain file copy, which would miss content still sitting
    // in a separate WAL file.
    db::ClearConnections();
    const QString damaged = path(QStringLiteral("damaged.db"));
    ASSERT_TRUE(QFile::copy(good, damaged));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The XOR changes every byte of the second half and leaves the first half alone, so the
        // key still fits and the result is Damaged, not NotADataFile.
        for (qsizetype i = bytes.size() / 2; i < bytes.size(); ++i)
            bytes[i] = char(bytes[i] ^ 0x5a);
        file.seek(0);
        file.write(bytes);
    }
    const QString missing = path(QStringLiteral("missing.db"));
    const QString nowhere = path(QStringLiteral("no folder/copy.db"));

    const struct {
        const char *what;
        db::FileFailure failure;
        Kind kind;
        QString file;
        // A missing file is reported without a cause, while the other kinds here carry SQLite's.
        bool hasCause;
    } cases[] = {
        {"a missing file", db::CheckDatabaseFile(missing, Key), Kind::Missing, missing, false},
        {"another key", db::CheckDatabaseFile(good, QStringLiteral("other")), Kind::NotADataFile, good, true},
        {"a damaged file", db::CheckDatabaseFile(damaged, Key), Kind::Damaged, damaged, true},
        {"a copy of a missing file", db::CopyDatabaseFile(missing, path(QStringLiteral("c.db")), Key), Kind::Missing, missing, false},
        {"a copy into no folder", db::CopyDatabaseFile(good, nowhere, Key), Kind::Unwritable, nowhere, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.failure.failed());
        EXPECT_EQ(int(c.failure.kind), int(c.kind));
        EXPECT_EQ(c.failure.file, c.file);
        EXPECT_EQ(!c.failure.cause.isEmpty(), c.hasCause) << c.failure.cause.toStdString();
        EXPECT_TRUE(c.failure.message.contains(c.file)) << c.failure.message.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("c.db"))));
    EXPECT_FALSE(db::CheckDatabaseFile(good, Key).failed());

    // The held file's copy never replaces a file that is there.
    db::ExclusiveDatabase held(good, Key);
    ASSERT_FALSE(held.inUse());
    // The target exists already, so the copy is refused as Unwritable and the failure names the
    // target, not the source.
    const db::FileFailure refused = held.copyTo(damaged, {});
    EXPECT_EQ(int(refused.kind), int(Kind::Unwritable));
    EXPECT_EQ(refused.file, damaged);
    EXPECT_FALSE(held.close().failed());
}
