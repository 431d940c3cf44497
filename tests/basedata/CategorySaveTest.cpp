/*
 * Exercises the storing of categories directly against the database, with no window involved. One
 * plain test runs NextLevelCode through a table of codes; the others start from categories stored
 * through add, call the save, change and delete functions, and read the resulting columns back
 * with SQL. Those functions answer with the message for the user, and an empty string means
 * success. A parent has to be stored before its children, because idOf finds the parent key by
 * looking up the stored name.
 */
#include "BaseDataFixture.h"

#include "basedata/CategorySave.h"

#include <QStringList>
#include <atomic>
#include <thread>

namespace {

class CategorySaveTest : public BaseDataFixture
{
protected:
    // The level code of the category named name.
    static QString levelOf(const QString &name, const QString &table = QStringLiteral("aa_companytype"))
    {
        return scalar(QStringLiteral("select levelcode from %1 where name=?1").arg(table), {name}).toString();
    }
    // The key column depends on the table: goodstypeid for aa_goodstype, companytypeid for any
    // other name. Names are used as lookup keys here, so a test must give its categories distinct
    // names.
    static int idOf(const QString &name, const QString &table = QStringLiteral("aa_companytype"))
    {
        const QString key = table == QLatin1String("aa_goodstype") ? QStringLiteral("goodstypeid")
                                                                   : QStringLiteral("companytypeid");
        return scalar(QStringLiteral("select %1 from %2 where name=?1").arg(key, table), {name}).toInt();
    }
    // Saves into aa_companytype and passes the answer on, so callers compare it with QString() for
    // success. A parentId of -1 stores at the top level, and leaving code out stands for an empty
    // code box.
    static QString add(int parentId, const QString &name, const QString &code = QString())
    {
        return SaveCategory(QStringLiteral("aa_companytype"), QStringLiteral("companytypeid"), parentId, name, code);
    }
};

TEST(LevelCode, NextCodeRunsThroughTheAlphabetTwoCharactersALevel)
{
    // Each level is a pair counted in base 36, digits before letters, so 09 is followed by 0a and
    // 0z by 10. With no highest code yet, the first child is the parent code plus 01, as 0a gives
    // 0a01. A capital counts like its small letter, as 0Z gives 10. The answer is empty when the
    // pair is used up (zz), holds another character (0!) or is too short (1).
    const struct {
        const char *parent;
        const char *highest;
        const char *next;
    } cases[] = {
        {"", "", "01"},         {"", "01", "02"},      {"", "09", "0a"},     {"", "0z", "10"},
        {"", "zy", "zz"},       {"", "zz", ""},        {"0a", "", "0a01"},   {"01", "0109", "010a"},
        {"0101", "0101z9", "0101za"}, {"", "0Z", "10"}, {"", "0!", ""},       {"", "1", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NextLevelCode(QString::fromUtf8(c.parent), QString::fromUtf8(c.highest)), QString::fromUtf8(c.next))
            << c.parent << " after " << c.highest;
}

TEST_F(CategorySaveTest, ThreeLevelsGetPathCodesAndAnEmptyCodeBoxTakesTheLevelCode)
{
    ASSERT_EQ(add(-1, QStringLiteral("供应商")), QString());
    ASSERT_EQ(add(idOf(QStringLiteral("供应商")), QStringLiteral("材料供应商")), QString());
    ASSERT_EQ(add(idOf(QStringLiteral("材料供应商")), QStringLiteral("钢材")), QString());
    // The apostrophe in the code must arrive in the table unchanged; it would end the string early
    // if the value were pasted into the SQL text.
    ASSERT_EQ(add(-1, QStringLiteral("客户"), QStringLiteral("KH'01")), QString());
    EXPECT_EQ(levelOf(QStringLiteral("供应商")), QStringLiteral("01"));
    EXPECT_EQ(levelOf(QStringLiteral("材料供应商")), QStringLiteral("0101"));
    EXPECT_EQ(levelOf(QStringLiteral("钢材")), QStringLiteral("010101"));
    EXPECT_EQ(levelOf(QStringLiteral("客户")), QStringLiteral("02"));
    EXPECT_EQ(scalar(QStringLiteral("select tablecode from aa_companytype where name='钢材'")).toString(),
              QStringLiteral("010101"));
    EXPECT_EQ(scalar(QStringLiteral("select tablecode from aa_companytype where name='客户'")).toString(),
              QStringLiteral("KH'01"));
    // namecode holds the pinyin initials of the name, one letter for each character: 材料供应商 gives
    // CLGYS.
    EXPECT_EQ(scalar(QStringLiteral("select namecode from aa_companytype where name='材料供应商'")).toString(),
              QStringLiteral("CLGYS"));
    EXPECT_EQ(scalar(QStringLiteral("select parentid from aa_companytype where name='供应商'")).toInt(), -1);
}

TEST_F(CategorySaveTest, RefusalsWriteNothing)
{
    ASSERT_EQ(add(-1, QStringLiteral("甲"), QStringLiteral("A1")), QString());
    // Stored by hand with the last possible top-level code, so the next category at the top has no
    // code left. Reaching zz through add would take well over a thousand saves.
    exec(QStringLiteral("insert into aa_companytype(companytypeid,name,parentid,tablecode,levelcode) "
                        "values(50,'满',-1,'M','zz')"));
    const qint64 before = scalar(QStringLiteral("select count(*) from aa_companytype")).toLongLong();
    EXPECT_EQ(add(-1, QStringLiteral("乙")), QStringLiteral("节点溢出！"));
    // Moves the blocking row back to zy, so the refusals that follow have causes other than
    // overflow and the last save still finds zz free.
    exec(QStringLiteral("update aa_companytype set levelcode='zy' where companytypeid=50"));
    EXPECT_EQ(add(idOf(QStringLiteral("甲")), QStringLiteral("丙"), QStringLiteral("a1")),
              QStringLiteral("编号重复，请重新输入！"))
        << "codes compare without case";
    EXPECT_EQ(add(999, QStringLiteral("丁")), QStringLiteral("您所选择的隶属于(父项)已被其他用户删除，请重新选择！"));
    // The count from before the three refusals must still hold here. It is checked before 戊 is
    // added, since that save succeeds and adds a row.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_companytype")).toLongLong(), before);
    EXPECT_EQ(add(-1, QStringLiteral("戊")), QString());
    EXPECT_EQ(levelOf(QStringLiteral("戊")), QStringLiteral("zz"));
}

TEST_F(CategorySaveTest, QuickAddsFromManyThreadsNeverShareALevelCode)
{
    ASSERT_EQ(add(-1, QStringLiteral("根")), QString());
    const int parent = idOf(QStringLiteral("根"));
    std::vector<std::thread> threads;
    // Atomic because four threads may raise it at once. The threads only count failures, and the
    // main thread checks the sum after joining them.
    std::atomic<int> failures{0};
    // Each thread needs its own copy of t, as the loop goes on changing the variable while the
    // thread runs. The rest is captured by reference, which holds because the threads are joined
    // before the test returns.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                if (!add(parent, QStringLiteral("子%1-%2").arg(t).arg(i)).isEmpty())
                    ++failures;
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct levelcode) from aa_companytype where parentid=?1"), {parent})
                  .toInt(),
              40);
    // Forty children with no gap end at 40 = 1 * 36 + 4, written 14, below the parent 01. Together
    // with the 40 distinct codes this shows that no number was skipped or given twice.
    EXPECT_EQ(scalar(QStringLiteral("select max(levelcode) from aa_companytype where parentid=?1"), {parent}).toString(),
              QStringLiteral("0114"));
    // The key 900 is new and only the level code 01 is taken, by 根. The table itself must
    // therefore refuse the row, even when a writer bypasses the save function.
    EXPECT_THROW(exec(QStringLiteral("insert into aa_companytype(companytypeid,name,parentid,levelcode) "
                                     "values(900,'重',-1,'01')")),
                 std::exception)
        << "the unique index backs the level codes";
}

TEST_F(CategorySaveTest, ChangeChecksTheNewCodeAndRefreshesTheInitials)
{
    ASSERT_EQ(add(-1, QStringLiteral("甲类"), QStringLiteral("A")), QString());
    ASSERT_EQ(add(-1, QStringLiteral("乙类"), QStringLiteral("B")), QString());
    const int id = idOf(QStringLiteral("乙类"));
    const QString table = QStringLiteral("aa_companytype");
    const QString key = QStringLiteral("companytypeid");
    // In these calls the first flag is true where the name differs from the stored one, the second
    // where the code does. Here the name stays and the code moves to A, which 甲类 already holds.
    EXPECT_EQ(UpdateCategory(table, key, id, QStringLiteral("乙类"), QStringLiteral("A"), false, true),
              QStringLiteral("保存失败！该资料已存在！"));
    // A new name brings new initials, BL for 丙类, while the level code stays 02 because the
    // category keeps its place in the tree.
    EXPECT_EQ(UpdateCategory(table, key, id, QStringLiteral("丙类"), QStringLiteral("B"), true, false), QString());
    EXPECT_EQ(scalar(QStringLiteral("select namecode||'/'||tablecode||'/'||levelcode from aa_companytype "
                                    "where companytypeid=?1"),
                     {id})
                  .toString(),
              QStringLiteral("BL/B/02"));
    EXPECT_EQ(UpdateCategory(table, key, 777, QStringLiteral("无"), QStringLiteral("C"), true, true),
              QStringLiteral("保存失败！该资料不存在！"));
}

TEST_F(CategorySaveTest, DeleteRefusesAParentAndLeavesNoPayeeWithAStaleCategory)
{
    ASSERT_EQ(add(-1, QStringLiteral("上级")), QString());
    ASSERT_EQ(add(idOf(QStringLiteral("上级")), QStringLiteral("下级")), QString());
    const int parent = idOf(QStringLiteral("上级"));
    const int child = idOf(QStringLiteral("下级"));
    // Payee 1 hangs on the child and payee 2 on the parent, so deleting the child must reset the
    // first to 0 and leave the second alone.
    exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,companytypeid) values(1,'DW1','甲',?1),"
                        "(2,'DW2','乙',?2)"),
         {child, parent});
    const QString table = QStringLiteral("aa_companytype");
    const QString key = QStringLiteral("companytypeid");
    EXPECT_EQ(DeleteCategory(table, key, parent), QStringLiteral("该类别包含下级分类，请先删除下级分类！"));
    EXPECT_EQ(DeleteCategory(table, key, child), QString());
    EXPECT_EQ(scalar(QStringLiteral("select companytypeid from aa_company where companyid=1")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select companytypeid from aa_company where companyid=2")).toInt(), parent);
    // Unlike the single delete, this one also removes categories that have children. The payees
    // stay, both with category 0.
    EXPECT_EQ(DeleteAllCategories(table, key), QString());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_companytype")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_company where companytypeid<>0")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_company")).toInt(), 2);
}

} // namespace
