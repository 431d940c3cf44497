/*
 * Drives InsertPayee, UpdatePayee and DeletePayee against the fixture's database and reads the
 * result back with SQL. Each of the three returns a message: an empty one means the change was
 * stored, any other text is the refusal. Insert and update also fill a MemTable with the payee's
 * row, so the tests compare that row as well as the table itself. The cases centre on the payee
 * code, which may be typed or made by a rule and must stay unique whatever its letter case.
 */
#include "BaseDataFixture.h"

#include "basedata/PayeeSave.h"
#include "core/data/DataHelpers.h"
#include "platform/db/MemTable.h"

namespace {

class PayeeSaveTest : public BaseDataFixture
{
protected:
    // Leaving code out gives an empty tablecode, which asks InsertPayee to make the next code
    // itself.
    static PayeeInput payee(const QString &name, const QString &code = QString())
    {
        PayeeInput input;
        input.name = name;
        input.tablecode = code;
        return input;
    }
    static QVariant column(int id, const QString &name)
    {
        // A column name can't be a bound parameter, so it is spliced into the text; the id is
        // bound as ?1.
        return scalar(QStringLiteral("select %1 from aa_company where companyid=?1").arg(name), {id});
    }
};

TEST_F(PayeeSaveTest, EmptyCodeTakesTheRulesNextCodeAndTheRowComesBackWithItsCategory)
{
    exec(QStringLiteral("insert into aa_companytype(companytypeid,name,parentid,tablecode,levelcode) "
                        "values(3,'材料商',-1,'01','01')"));
    PayeeInput input = payee(QStringLiteral("  杭州西湖建材 "));
    input.namecode = QStringLiteral("HZXHJC");
    input.companytypeid = 3;
    // Quotes here, and the percent sign, underscore and backslash in remark, must come back
    // unchanged, so no text may be cut or rewritten on its way into the SQL.
    input.bank_name = QStringLiteral("中国银行'杭州'分行");
    input.bank_no = QStringLiteral("6216 6100");
    input.remark = QStringLiteral("50%_\\");
    db::MemTable row;
    ASSERT_EQ(InsertPayee(input, row), QString());
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.value(0, QStringLiteral("tablecode")).toString(), QStringLiteral("DW0001"));
    EXPECT_EQ(row.value(0, QStringLiteral("name")).toString(), QStringLiteral("杭州西湖建材")) << "names are trimmed";
    EXPECT_EQ(row.value(0, QStringLiteral("by_companytype")).toString(), QStringLiteral("材料商"));
    EXPECT_EQ(row.value(0, QStringLiteral("levelcode")).toString(), QStringLiteral("01"));
    const int id = row.value(0, QStringLiteral("companyid")).toInt();
    EXPECT_EQ(column(id, QStringLiteral("bank_name")).toString(), QStringLiteral("中国银行'杭州'分行"));
    EXPECT_EQ(column(id, QStringLiteral("remark")).toString(), QStringLiteral("50%_\\"));
    EXPECT_EQ(column(id, QStringLiteral("useflag")).toInt(), 0);
    EXPECT_EQ(column(id, QStringLiteral("updateop")).toString(), QStringLiteral("管理员"));

    // The second payee has neither code nor category: the code moves on from DW0001 to DW0002, and
    // the category is stored as 0.
    db::MemTable second;
    ASSERT_EQ(InsertPayee(payee(QStringLiteral("南方木业")), second), QString());
    EXPECT_EQ(second.value(0, QStringLiteral("tablecode")).toString(), QStringLiteral("DW0002"));
    EXPECT_EQ(second.value(0, QStringLiteral("companytypeid")).toInt(), 0) << "no category is 0, not NULL";
    EXPECT_FALSE(column(second.value(0, QStringLiteral("companyid")).toInt(), QStringLiteral("companytypeid")).isNull());
}

TEST_F(PayeeSaveTest, TypedAndMadeCodesThatExistAreRefusedInsideTheInsert)
{
    db::MemTable row;
    ASSERT_EQ(InsertPayee(payee(QStringLiteral("甲"), QStringLiteral("DW0002")), row), QString());
    // Counted after the first insert, so the total below adds only what follows: dw0003, the row
    // with the empty code and the last payee make 3, and the payee before it counts only if its
    // insert went through.
    const qint64 before = scalar(QStringLiteral("select count(*) from aa_company")).toLongLong();
    EXPECT_EQ(InsertPayee(payee(QStringLiteral("乙"), QStringLiteral("dw0002")), row), QStringLiteral("单位编号重复！"));
    // A code typed in small letters is the same code to the check; whether the rule steps over it
    // or makes it again, it is never stored twice.
    exec(QStringLiteral("insert into aa_company(companyid,tablecode,name) values(90,'dw0003','手工')"));
    const QString made = InsertPayee(payee(QStringLiteral("丙")), row);
    EXPECT_TRUE(made.isEmpty() || made == QStringLiteral("单位编号重复！")) << made.toStdString();
    // One match is expected in both outcomes, so the row written by hand as dw0003 has to count as
    // DW0003 here.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_company where tablecode='DW0003'")).toInt(), 1);
    // A payee with an empty code does not block the next payee whose code is made.
    exec(QStringLiteral("insert into aa_company(companyid,tablecode,name) values(91,'','空编号')"));
    EXPECT_EQ(InsertPayee(payee(QStringLiteral("丁")), row), QString());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_company")).toLongLong(), before + 3 + (made.isEmpty() ? 1 : 0));
    EXPECT_THROW(exec(QStringLiteral("insert into aa_company(companyid,tablecode,name) values(92,'DW0002','再')")),
                 std::exception)
        << "the unique index backs the check";
}

TEST_F(PayeeSaveTest, UpdateWritesWhatChangedAndRefusesAnotherPayeesCode)
{
    exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,namecode,bank_no,companytypeid,useflag) "
                        "values(1,'DW0001','甲','J','111',NULL,0),(2,'DW0002','乙','Y','222',0,0)"));
    // The row as it stood when editing began. UpdatePayee compares the input with it to find the
    // changed fields, and the same copy serves all the updates below.
    db::MemTable loaded;
    LoadTableData(loaded, 0, PayeeListFrom, PayeeListFields, QStringLiteral("companyid asc"), 1,
                  QStringLiteral("companyid=1"));
    PayeeInput input = payee(QStringLiteral("甲"), QStringLiteral("DW0002"));
    input.namecode = QStringLiteral("J");
    input.bank_no = QStringLiteral("111");
    db::MemTable row;
    // DW0002 belongs to payee 2, so the update of payee 1 is refused before anything is written.
    EXPECT_EQ(UpdatePayee(1, input, loaded, row), QStringLiteral("保存失败！该资料已存在！"));
    input.tablecode = QStringLiteral("dw0001");
    input.bank_no.clear();
    input.stopped = true;
    ASSERT_EQ(UpdatePayee(1, input, loaded, row), QString()) << "a code changed only in case is still its own";
    EXPECT_EQ(column(1, QStringLiteral("tablecode")).toString(), QStringLiteral("dw0001"));
    EXPECT_EQ(column(1, QStringLiteral("bank_no")).toString(), QString());
    EXPECT_FALSE(column(1, QStringLiteral("bank_no")).isNull()) << "a cleared box stores an empty text";
    EXPECT_EQ(column(1, QStringLiteral("useflag")).toInt(), 1);
    EXPECT_TRUE(column(1, QStringLiteral("companytypeid")).isNull()) << "NULL reads as no category: nothing to write";
    EXPECT_EQ(row.value(0, QStringLiteral("useflag")).toInt(), 1);
    // The loaded copy still holds payee 1 after this delete; the update must notice that the
    // stored row is gone and say so.
    exec(QStringLiteral("delete from aa_company where companyid=1"));
    EXPECT_EQ(UpdatePayee(1, input, loaded, row), QStringLiteral("保存失败！该资料不存在！"));
}

} // namespace

namespace {

TEST_F(PayeeSaveTest, APayeeThatASlipNamesIsNotDeleted)
{
    exec(QStringLiteral("insert into aa_company(companyid,tablecode,name) values(1,'DW0001','用过的'),(2,'DW0002','没用过')"));
    // The slip refers to its payee by name in kh_name, not by companyid, so the name alone must be
    // enough to block the delete.
    exec(QStringLiteral("insert into ss_sale(saleid,billcode,kh_name) values(1,'FK-1','用过的')"));
    EXPECT_EQ(DeletePayee(1), QStringLiteral("该收款单位已被单据使用，不能删除！"));
    EXPECT_EQ(DeletePayee(2), QString());
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(companyid) from aa_company")).toString(), QStringLiteral("1"));
}

} // namespace
