/*
 * Exercises named, pooled connections to encrypted SQLite files: creating and opening them,
 * reusing and retiring physical connections, transactions, threads, bound values and the errors of
 * statements. A test usually calls makeFile, which also leaves a definition under the file's name,
 * and then constructs a db::Connection from that name. Destroying that object gives the physical
 * connection back to the pool, so the inner brace scopes matter: they decide when a connection is
 * idle and may be handed out again.
 */
#include "DbTestSupport.h"

#include "platform/sys/OpenFiles.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <thread>
#include <vector>

namespace {

// SQLite numbers the two rows 1 and 2. The tests rely on those ids, and on a count of 2 as the
// sign that nothing was written.
const QString PeopleScript = QStringLiteral(
    "create table people (id integer primary key, name text not null);"
    "insert into people (name) values ('甲');"
    "insert into people (name) values ('乙');");

// Gives fewer bytes than asked for when the file is shorter, and an empty array when it cannot be
// opened.
QByteArray firstBytes(const QString &path, int count)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}

// Runs a query besides opening, so a failure that shows up only when a table is first read is
// caught as well. An empty result means that both steps went through.
std::string openFailure(const QString &definition)
{
    try {
        db::Connection connection(definition);
        connection.scalar(QStringLiteral("select count(*) from people"));
    } catch (const db::Error &error) {
        return error.what();
    }
    return {};
}

} // namespace

TEST_F(DbFileTest, CreatedFileIsEncryptedAndReadable)
{
    const QString file = makeFile(QStringLiteral("data.db"), PeopleScript);

    // An unencrypted SQLite file starts with this text, so its absence shows that even the header
    // is not stored in the clear.
    EXPECT_FALSE(firstBytes(file, 16).startsWith("SQLite format 3")) << "the file is encrypted";
    db::Connection connection(QStringLiteral("data.db"));
    EXPECT_EQ(connection.scalar(QStringLiteral("select count(*) from people")).toLongLong(), 2);
    EXPECT_EQ(connection.scalar(QStringLiteral("select name from people where id = ?1"), {2}).toString(),
              QStringLiteral("乙"));
}

TEST_F(DbFileTest, CreatedFileKeepsTheRollbackJournal)
{
    const QString file = path(QStringLiteral("fresh.db"));
    // Creation reports failure as text, so an empty string is success.
    ASSERT_EQ(db::CreateDatabaseFile(file, Key, PeopleScript), QString());
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
    EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("fresh.db")})
        << "nothing of the creation is left beside the file";
    db::DefineConnection(QStringLiteral("ro"), {file, Key, true});
    db::Connection connection(QStringLiteral("ro"));
    EXPECT_EQ(connection.scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("delete"));
}

TEST_F(DbFileTest, ReadWriteConnectionsUseWal)
{
    makeFile(QStringLiteral("data.db"), PeopleScript);
    db::Connection connection(QStringLiteral("data.db"));
    EXPECT_EQ(connection.scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
}

TEST_F(DbFileTest, OpeningFailuresAreErrorsNamingTheCause)
{
    const QString good = makeFile(QStringLiteral("data.db"), PeopleScript);

    QFile damaged(path(QStringLiteral("damaged.db")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    QByteArray noise(8192, '\0');
    // The fixed seed yields the same bytes on each run, so a failure here can be repeated.
    QRandomGenerator generator(42);
    for (char &byte : noise)
        byte = char(generator.bounded(256));
    damaged.write(noise);
    damaged.close();

    const QString missing = path(QStringLiteral("missing.db"));
    db::DefineConnection(QStringLiteral("wrong key"), {good, QStringLiteral("other"), false});
    // Without a key the encrypted header is read as if it were plain, so SQLite reports the same
    // reason as for a wrong key.
    db::DefineConnection(QStringLiteral("no key"), {good, QString(), true});
    db::DefineConnection(QStringLiteral("damaged"), {damaged.fileName(), Key, false});
    db::DefineConnection(QStringLiteral("missing"), {missing, Key, false});
    db::DefineConnection(QStringLiteral("missing read-only"), {missing, Key, true});

    const struct {
        const char *definition;
        // A fragment that the error text must contain: SQLite's reason for a bad key or damaged
        // content, the file name when the file is missing, and the requested name when nothing is
        // defined under it.
        const char *expected;
    } cases[] = {
        {"wrong key", "not a database"},
        {"no key", "not a database"},
        {"damaged", "not a database"},
        {"missing", "missing.db"},
        {"missing read-only", "missing.db"},
        {"never defined", "never defined"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.definition);
        const std::string failure = openFailure(QString::fromUtf8(c.definition));
        EXPECT_NE(failure.find(c.expected), std::string::npos) << failure;
    }
    EXPECT_FALSE(QFile::exists(missing)) << "a missing file is never created";
}

TEST_F(DbFileTest, ReadOnlyDefinitionRefusesWrites)
{
    makeFile(QStringLiteral("grid.db"), PeopleScript, true);
    db::Connection connection(QStringLiteral("grid.db"));
    try {
        connection.exec(QStringLiteral("insert into people (name) values ('丙')"));
        // FAIL leaves the test at once, so the count below is reached only after the write was
        // refused. It then shows that the same connection can still read.
        FAIL() << "a read-only connection wrote";
    } catch (const db::Error &error) {
        EXPECT_NE(error.message().indexOf(QStringLiteral("readonly")), -1) << error.what();
    }
    EXPECT_EQ(connection.scalar(QStringLiteral("select count(*) from people")).toLongLong(), 2);
}

TEST_F(DbFileTest, FailedCreationLeavesNoFile)
{
    const QString file = path(QStringLiteral("broken.db"));
    // The first statement is valid and the second is not, so the script fails midway, after there
    // has been something to write.
    const QString failure = db::CreateDatabaseFile(
        file, Key, QStringLiteral("create table a (id integer); insert into nowhere values (1);"));
    EXPECT_NE(failure.indexOf(QStringLiteral("no such table: nowhere")), -1) << failure.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal")));
    // Looks at the whole folder, hidden files included, so a leftover under some other name is
    // found too.
    EXPECT_TRUE(QDir(path(QString())).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DbFileTest, CreationNeverTouchesAnExistingFile)
{
    const QString file = path(QStringLiteral("existing.db"));
    QFile existing(file);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("user data");
    existing.close();

    EXPECT_NE(db::CreateDatabaseFile(file, Key, PeopleScript), QString());
    // Asks for more than the 9 bytes written above, so anything appended to the file would show as
    // well.
    EXPECT_EQ(firstBytes(file, 100), QByteArray("user data"));
}

TEST_F(DbFileTest, PoolReusesIdleConnectionsAndNeverSharesBusyOnes)
{
    makeFile(QStringLiteral("data.db"), PeopleScript);
    // Keeps the address beyond the life of its borrower for comparison only; nothing is run
    // through it.
    sqlite3 *first = nullptr;
    {
        db::Connection connection(QStringLiteral("data.db"));
        first = connection.handle();
    }
    db::Connection again(QStringLiteral("data.db"));
    EXPECT_EQ(again.handle(), first);
    // The connection in again is still borrowed, so the pool has to supply a different one.
    db::Connection second(QStringLiteral("data.db"));
    EXPECT_NE(second.handle(), again.handle());
}

namespace {

// A temporary table lives exactly as long as its physical connection, so it tells whether a
// borrowed connection is the one pooled before.
bool hasMarker(db::Connection &connection)
{
    // This catalogue lists the temporary objects of the connection that asks, so another
    // connection to the same file does not see the marker.
    return connection.scalar(QStringLiteral("select count(*) from sqlite_temp_master where name = 'marker'")).toInt() == 1;
}

} // namespace

TEST_F(DbFileTest, ConnectionsBorrowedDuringAFileReplacementAreNotPooledAgain)
{
    makeFile(QStringLiteral("data.db"), PeopleScript);
    {
        db::Connection connection(QStringLiteral("data.db"));
        // Marks the physical connection, which goes back to the pool still marked when this scope
        // ends.
        connection.execScript(QStringLiteral("create temp table marker (x)"));
    }
    {
        db::Connection borrowed(QStringLiteral("data.db"));
        // Confirms that the pool handed out the marked connection. If it had not, the missing
        // marker further down would prove nothing.
        ASSERT_TRUE(hasMarker(borrowed));
        // Called while borrowed is out, so that connection is not idle and cannot be closed here.
        // It has to be dropped when it comes back instead of being pooled, while the definition
        // itself stays.
        db::CloseIdleConnections();
        EXPECT_TRUE(db::IsConnectionDefined(QStringLiteral("data.db")));
    }
    {
        db::Connection reopened(QStringLiteral("data.db"));
        EXPECT_FALSE(hasMarker(reopened));
        // Marks the new connection for the second half of the test, so that an idle, marked one is
        // waiting when the definition is replaced.
        reopened.execScript(QStringLiteral("create temp table marker (x)"));
    }
    // The same name and file, now read-only. Reusing the idle connection would hand a writable one
    // to a borrower of a read-only definition.
    db::DefineConnection(QStringLiteral("data.db"), {path(QStringLiteral("data.db")), Key, true});
    db::Connection redefined(QStringLiteral("data.db"));
    EXPECT_FALSE(hasMarker(redefined)) << "a replaced definition never hands out the old connections";
}

TEST_F(DbFileTest, ClearingKeepsBorrowedConnectionsWorkingUntilReturned)
{
    makeFile(QStringLiteral("data.db"), PeopleScript);
    db::Connection borrowed(QStringLiteral("data.db"));
    // Removes the definition while a connection made from it is out. The borrower keeps its
    // physical connection, so the query below still runs.
    db::ClearConnections();
    EXPECT_FALSE(db::IsConnectionDefined(QStringLiteral("data.db")));
    EXPECT_EQ(borrowed.scalar(QStringLiteral("select count(*) from people")).toLongLong(), 2);
}

TEST_F(DbFileTest, AForgottenDefinitionLeavesItsFileClosedOnceItsBorrowersAreBack)
{
    const QString file = makeFile(QStringLiteral("data.db"), PeopleScript);
    makeFile(QStringLiteral("other.db"), PeopleScript);
    // The temporary ends with this statement, so other.db has been opened and given back. It is
    // there to show that forgetting one name leaves the other defined.
    db::Connection(QStringLiteral("other.db")).scalar(QStringLiteral("select 1"));
    {
        db::Connection idle(QStringLiteral("data.db"));
        idle.scalar(QStringLiteral("select count(*) from people"));
    }
    // The optional lets the borrow end at a chosen line through reset, so the file can be examined
    // just before and just after.
    std::optional<db::Connection> borrowed;
    borrowed.emplace(QStringLiteral("data.db"));
    // Proves that the probe does see the file while it is open, which gives the negative answer at
    // the end its meaning.
    ASSERT_TRUE(IsOpenInThisProcess(file));
    db::ForgetConnection(QStringLiteral("data.db"));
    EXPECT_FALSE(db::IsConnectionDefined(QStringLiteral("data.db")));
    EXPECT_TRUE(db::IsConnectionDefined(QStringLiteral("other.db")));
    EXPECT_EQ(borrowed->scalar(QStringLiteral("select count(*) from people")).toLongLong(), 2);
    EXPECT_TRUE(IsOpenInThisProcess(file));
    borrowed.reset();
    EXPECT_FALSE(IsOpenInThisProcess(file)) << "the idle connection and the one given back are closed";
}

TEST_F(DbFileTest, ConnectionsFromSeveralThreadsAllLand)
{
    makeFile(QStringLiteral("data.db"), PeopleScript);
    constexpr int Threads = 4;
    constexpr int Rounds = 25;
    std::vector<std::thread> workers;
    // Sized before the threads start and not resized afterwards. A thread writes to its own
    // element alone, so no lock is needed, and the strings are read after the joins.
    std::vector<std::string> failures(Threads);
    for (int t = 0; t < Threads; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        workers.emplace_back([t, &failures] {
            try {
                for (int round = 0; round < Rounds; ++round) {
                    // Borrowed anew in each round, so the threads keep taking connections from the
                    // pool and giving them back instead of holding one throughout.
                    db::Connection connection(QStringLiteral("data.db"));
                    // Declared after connection and so destroyed before it: when an exec throws,
                    // the transaction ends before the connection returns to the pool.
                    db::Transaction transaction(connection);
                    connection.exec(QStringLiteral("insert into people (name) values (?1)"),
                                    {QStringLiteral("t%1-%2").arg(t).arg(round)});
                    connection.exec(QStringLiteral("insert into people (name) values (?1)"),
                                    {QStringLiteral("t%1-%2b").arg(t).arg(round)});
                    transaction.commit();
                }
            } catch (const db::Error &error) {
                failures[t] = error.what();
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    for (const std::string &failure : failures)
        EXPECT_EQ(failure, std::string());
    db::Connection connection(QStringLiteral("data.db"));
    // Two rows from the script plus 4 threads x 25 rounds x 2 inserts make 202. A lost or
    // half-finished transaction would lower the count.
    EXPECT_EQ(connection.scalar(QStringLiteral("select count(*) from people")).toLongLong(), 2 + Threads * Rounds * 2);
}

TEST_F(DbFileTest, UncommittedWorkIsRolledBack)
{
    makeFile(QStringLiteral("data.db"), PeopleScript);
    {
        db::Connection connection(QStringLiteral("data.db"));
        // Goes out of scope without commit, so its destructor has to undo the delete.
        db::Transaction transaction(connection);
        connection.exec(QStringLiteral("delete from people"));
    }
    {
        db::Connection connection(QStringLiteral("data.db"));
        // Here no Transaction object guards the work, so the open transaction has to be ended when
        // the connection is given back.
        connection.begin();
        connection.exec(QStringLiteral("delete from people"));
    }
    db::Connection connection(QStringLiteral("data.db"));
    EXPECT_FALSE(connection.inTransaction()) << "a pooled connection comes back outside any transaction";
    EXPECT_EQ(connection.scalar(QStringLiteral("select count(*) from people")).toLongLong(), 2);
}

TEST_F(DbFileTest, BoundValuesRoundTrip)
{
    // The column has no declared type, so SQLite applies no conversion and stores a value in the
    // form in which it was bound.
    makeFile(QStringLiteral("data.db"), QStringLiteral("create table v (x);"));
    db::Connection connection(QStringLiteral("data.db"));
    // The explicit length keeps the bytes after the embedded NUL, where a plain C string would end
    // after the first letter.
    const QByteArray blob("a\0b\xff", 4);
    const struct {
        const char *name;
        QVariant bound;
        // What comes back follows SQLite's storage types: int and bool return as qlonglong, dates
        // as ISO text with a space before the time.
        QVariant expected;
    } cases[] = {
        {"null", QVariant(), QVariant()},
        {"int64", QVariant(qlonglong(9007199254740993LL)), QVariant(qlonglong(9007199254740993LL))},
        {"int", QVariant(-7), QVariant(qlonglong(-7))},
        {"bool", QVariant(true), QVariant(qlonglong(1))},
        {"double", QVariant(1234.5), QVariant(1234.5)},
        {"text with quotes", QVariant(QStringLiteral("O'Neil \"x\"; --")), QVariant(QStringLiteral("O'Neil \"x\"; --"))},
        {"empty text", QVariant(QStringLiteral("")), QVariant(QStringLiteral(""))},
        {"text starting with U+FEFF", QVariant(QStringLiteral("\ufeff\ufeffA\ufeff")), QVariant(QStringLiteral("\ufeff\ufeffA\ufeff"))},
        {"blob", QVariant(blob), QVariant(blob)},
        {"date", QVariant(QDate(2024, 2, 29)), QVariant(QStringLiteral("2024-02-29"))},
        {"date time", QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9))), QVariant(QStringLiteral("2024-02-29 13:05:09"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        connection.exec(QStringLiteral("delete from v"));
        connection.exec(QStringLiteral("insert into v values (?1)"), {c.bound});
        db::Statement query = connection.prepare(QStringLiteral("select x from v"));
        ASSERT_TRUE(query.next());
        const QVariant read = query.value(0);
        // Checked apart from the value because QVariant's == would let an int match a qlonglong.
        EXPECT_EQ(read.typeId(), c.expected.typeId());
        EXPECT_EQ(read, c.expected);
    }
}

TEST_F(DbFileTest, NamedParametersAndColumnsByName)
{
    makeFile(QStringLiteral("data.db"), PeopleScript);
    db::Connection connection(QStringLiteral("data.db"));
    // The alias differs from the lookup below in case alone: value finds the column by "name",
    // while columnName keeps the spelling "Name".
    db::Statement query = connection.prepare(QStringLiteral("select id, name as Name from people where name = :name"));
    query.bind(QStringLiteral(":name"), QStringLiteral("乙"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(QStringLiteral("name")).toString(), QStringLiteral("乙"));
    EXPECT_EQ(query.columnName(1), QStringLiteral("Name"));
    EXPECT_EQ(query.columnDeclType(0), QStringLiteral("integer"));
    EXPECT_FALSE(query.next());

    // SQLite refuses new bindings on a statement that has been stepped and not reset, so this must
    // come before the next bind.
    query.reset();
    // The parameter is found without its colon too, whereas an unknown name throws instead of
    // being ignored.
    query.bind(QStringLiteral("name"), QStringLiteral("甲"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toLongLong(), 1);
    EXPECT_THROW(query.bind(QStringLiteral(":other"), 1), db::Error);
}

// translate replaces each character of its second argument by the one at the same place in its
// third and leaves out those without one, characters outside the BMP as well; NULL stays NULL.
TEST_F(DbFileTest, EveryConnectionTranslatesCharacters)
{
    makeFile(QStringLiteral("data.db"), PeopleScript);
    db::Connection connection(QStringLiteral("data.db"));
    const struct {
        // In the first case ａ becomes a and ｃ becomes c, while 𠀀 and - stand at places 3 and 4 of
        // a list with two replacements and are left out, so the result is abcd. A null QString
        // acts as empty text and changes nothing; a bare QVariant is NULL and makes the result
        // NULL.
        QVariantList arguments;
        QVariant expected;
    } cases[] = {
        {{QStringLiteral("ａb-ｃ𠀀d"), QStringLiteral("ａｃ𠀀-"), QStringLiteral("ac")}, QStringLiteral("abcd")},
        {{QStringLiteral("\ufeffA\ufeff"), QStringLiteral("\ufeff"), QStringLiteral("-")}, QStringLiteral("-A-")},
        {{QStringLiteral("甲乙"), QString(), QString()}, QStringLiteral("甲乙")},
        {{QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("𠀀")}, QStringLiteral("𠀀")},
        {{QVariant(), QStringLiteral("a"), QStringLiteral("b")}, QVariant()},
        {{QStringLiteral("a"), QVariant(), QStringLiteral("b")}, QVariant()},
    };
    for (const auto &c : cases) {
        const QVariant result = connection.scalar(QStringLiteral("select translate(?1,?2,?3)"), c.arguments);
        // A NULL also turns into an empty string, so comparing the texts alone could not tell it
        // from empty text.
        EXPECT_EQ(result.isNull(), c.expected.isNull()) << c.arguments.value(0).toString().toStdString();
        EXPECT_EQ(result.toString(), c.expected.toString()) << c.arguments.value(0).toString().toStdString();
    }
}

TEST_F(DbFileTest, StatementErrorsCarrySqliteReasons)
{
    makeFile(QStringLiteral("data.db"), PeopleScript);
    db::Connection connection(QStringLiteral("data.db"));
    // The cause alone, in SQLite's words, for a caller that says the rest in its own language.
    const struct {
        const char *sql;
        const char *expected;
        // Empty for the two deletes, because that refusal is not an error reported by SQLite; the
        // message still explains it.
        const char *cause;
    } cases[] = {
        {"select * from nowhere", "no such table: nowhere", "no such table: nowhere"},
        {"insert into people (id, name) values (1, 'x')", "UNIQUE constraint failed: people.id",
         "UNIQUE constraint failed: people.id"},
        {"insert into people (name) values (null)", "NOT NULL constraint failed: people.name",
         "NOT NULL constraint failed: people.name"},
        {"delete from people; delete from people", "more than one statement", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            connection.exec(QString::fromUtf8(c.sql));
            // Unlike FAIL, this records the failure and goes on with the remaining cases.
            ADD_FAILURE() << "no error";
        } catch (const db::Error &error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
            EXPECT_EQ(error.cause(), QString::fromUtf8(c.cause));
        }
    }
    try {
        connection.execScript(QStringLiteral("select * from people; select * from nowhere"));
        ADD_FAILURE() << "no error";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.cause(), QStringLiteral("no such table: nowhere"));
    }
    // Still two rows: the refused pair of deletes did not even run its first half, and the
    // rejected inserts left nothing behind.
    EXPECT_EQ(connection.scalar(QStringLiteral("select count(*) from people")).toLongLong(), 2);

    connection.execScript(QStringLiteral("insert into people (name) values ('丙'); insert into people (name) values ('丁');"));
    // Counts the rows of the script's last statement, not the two that the script inserted
    // altogether.
    EXPECT_EQ(connection.changes(), 1);
    // The new rows take ids 3 and 4; the failed inserts above used up no number.
    EXPECT_EQ(connection.lastInsertId(), 4);
}
