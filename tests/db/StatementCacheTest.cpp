/*
 * Checks that compiled SQLite statements are reused, first through Connection and Statement on
 * real files and then on StatementCache alone. A Statement gives its compiled handle back when it
 * is destroyed, so the inner blocks in these tests set the moment of return. A handle that comes
 * back must carry no bindings and no open read into its next use. A Statement that is still alive
 * keeps its connection out of the pool.
 */
#include "DbTestSupport.h"

#include "platform/db/StatementCache.h"

namespace {

const QString PeopleScript = QStringLiteral(
    "create table people (id integer primary key, name text not null);"
    "insert into people (name) values ('甲');"
    "insert into people (name) values ('乙');");

} // namespace

TEST_F(DbFileTest, SameTextRunsOnTheStatementCompiledBefore)
{
    makeFile(QStringLiteral("data.db"), PeopleScript);
    db::Connection connection(QStringLiteral("data.db"));
    // Kept only to compare addresses later; these pointers own nothing and run no SQL here.
    sqlite3_stmt *first = nullptr;
    sqlite3_stmt *second = nullptr;
    {
        db::Statement query = connection.prepare(QStringLiteral("select name from people where id = ?1"));
        query.bind(1, 2);
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("乙"));
        first = query.handle();
        // The first query is still on its row, and a shared handle would share its position and
        // binding, so the same text needs a second one.
        db::Statement concurrent = connection.prepare(QStringLiteral("select name from people where id = ?1"));
        second = concurrent.handle();
        EXPECT_NE(second, first) << "a statement in use is never handed out twice";
    }
    db::Statement again = connection.prepare(QStringLiteral("select name from people where id = ?1"));
    // Both handles went back, but the cache keeps one per text, so either address proves the
    // reuse.
    EXPECT_TRUE(again.handle() == first || again.handle() == second) << "compiled once more instead of reused";
    // In SQL id = NULL is true for no row. Had the binding 2 survived, this would find the second
    // person.
    EXPECT_FALSE(again.next()) << "the earlier binding is gone: an unbound parameter is NULL";
    EXPECT_EQ(connection.scalar(QStringLiteral("select ?1"), {7}).toInt(), 7);
    EXPECT_TRUE(connection.scalar(QStringLiteral("select ?1")).isNull());
}

TEST_F(DbFileTest, CachedStatementHoldsNoReadSnapshot)
{
    makeFile(QStringLiteral("data.db"), PeopleScript);
    db::Connection reader(QStringLiteral("data.db"));
    {
        db::Statement half = reader.prepare(QStringLiteral("select name from people order by id"));
        // Stops after the first of two rows, so the statement goes back in the middle of a read.
        // Unless it is reset, it keeps its read transaction open.
        ASSERT_TRUE(half.next());
    }
    db::Connection writer(QStringLiteral("data.db"));
    writer.exec(QStringLiteral("insert into people (name) values ('丙')"));
    db::Statement checkpoint = writer.prepare(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
    ASSERT_TRUE(checkpoint.next());
    EXPECT_EQ(checkpoint.value(0).toInt(), 0) << "no reader blocks a full checkpoint";
    EXPECT_EQ(reader.scalar(QStringLiteral("select count(*) from people")).toInt(), 3);
}

TEST_F(DbFileTest, StatementThatOutlivesItsConnectionKeepsItFromThePool)
{
    makeFile(QStringLiteral("data.db"), PeopleScript);
    std::optional<db::Statement> kept;
    sqlite3 *handle = nullptr;
    {
        db::Connection connection(QStringLiteral("data.db"));
        handle = connection.handle();
        kept.emplace(connection.prepare(QStringLiteral("select name from people order by id")));
    }
    db::Connection next(QStringLiteral("data.db"));
    // The kept statement holds the old connection open, so its address cannot have been used again
    // and comparing the handles is meaningful.
    EXPECT_NE(next.handle(), handle);
    ASSERT_TRUE(kept->next());
    EXPECT_EQ(kept->value(0).toString(), QStringLiteral("甲"));
    kept.reset();
}

TEST(StatementCache, KeepsTheMostRecentlyReturnedUpToItsCapacity)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Gives a statement the caller must finalize or hand to the cache, and null if the SQL does
    // not compile.
    auto compile = [db](const char *sql) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        return stmt;
    };
    {
        // The cache has to be gone before the check for leftover statements and before the close,
        // which SQLite refuses while any remain.
        db::detail::StatementCache cache(2);
        cache.giveBack("select 1", compile("select 1"));
        cache.giveBack("select 2", compile("select 2"));
        cache.giveBack("select 2", compile("select 2"));  // a second copy of a text is dropped
        EXPECT_EQ(cache.size(), 2);
        // With room for two, the cache holds statements 1 and 2 here. Returning 3 pushes out 1,
        // which came back first.
        cache.giveBack("select 3", compile("select 3"));
        EXPECT_EQ(cache.size(), 2);
        EXPECT_EQ(cache.take("select 1"), nullptr) << "the least recently returned one went";
        sqlite3_stmt *two = cache.take("select 2");
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(cache.take("select 2"), nullptr) << "taken out, it is no longer in the cache";
        // take passed the ownership to the test, so the handle must go back or it would still be
        // found after the block.
        cache.giveBack("select 2", two);
        EXPECT_EQ(cache.size(), 2);
    }
    EXPECT_EQ(sqlite3_next_stmt(db, nullptr), nullptr) << "the cache finalizes what it keeps";
    sqlite3_close(db);
}
