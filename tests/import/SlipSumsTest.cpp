#include "ImportFixture.h"

#include "core/data/BillState.h"
#include "core/data/SaveEngine.h"
#include "platform/db/MemTable.h"

// The sums of each slip's lines (ss_salesum) and those per month and header columns
// (ss_salemonthsum) that the summary statistics read: after every kind of write they equal the sums
// made afresh from the lines (the monthly ones to the cent: they are kept by adding and taking away).
namespace {

class SlipSums : public ImportTest
{
protected:
    QStringList kept() { return column(QStringLiteral("select saleid,qty,amt from ss_salesum order by saleid")); }
    QStringList fresh()
    {
        return column(QStringLiteral("select saleid,sum(qty),sum(amt) from ss_saledetail group by saleid order by saleid"));
    }
    QStringList keptByMonth()
    {
        return column(QStringLiteral("select billday,regular,billstate,kh_name,slips,round(qty,2),round(amt,2) "
                                     "from ss_salemonthsum order by groupkey"));
    }
    // The slips with lines grouped by their month, state and header columns; lines without a slip
    // header in the row of the empty key.
    QStringList freshByMonth()
    {
        return column(QStringLiteral(
            "select k.billday,ifnull(k.regular,0),k.billstate,k.kh_name,count(*),round(total(s.qty),2),round(total(s.amt),2) "
            "from (select saleid,sum(qty) as qty,sum(amt) as amt from ss_saledetail group by saleid) s "
            "left join ss_salemonthkey k on k.saleid=s.saleid group by ifnull(k.groupkey,'') order by ifnull(k.groupkey,'')"));
    }
    void expectFresh(const char *after)
    {
        EXPECT_EQ(kept(), fresh()) << after;
        EXPECT_EQ(keptByMonth(), freshByMonth()) << after;
    }

    static db::MemTable lineTable()
    {
        db::MemTable lines;
        lines.addField(QStringLiteral("saledetailid"), db::FieldType::Integer);
        lines.addField(QStringLiteral("saleid"), db::FieldType::Integer);
        lines.addField(QStringLiteral("name"), db::FieldType::Text);
        lines.addField(QStringLiteral("qty"), db::FieldType::Float);
        lines.addField(QStringLiteral("amt"), db::FieldType::Float);
        return lines;
    }

    static void appendLine(db::MemTable &lines, const QString &name, double qty, double amt)
    {
        lines.append();
        lines.setFieldValue(QStringLiteral("name"), name);
        lines.setFieldValue(QStringLiteral("qty"), qty);
        lines.setFieldValue(QStringLiteral("amt"), amt);
        lines.post();
    }

    // Saves the lines' changes on slip saleId (0: a new slip of 2023-07-27 to 甲公司), with the
    // header's new values header ("column=value,..."); the engine's message.
    static QString save(qint64 saleId, const db::MemTable &lines, const QString &header = QString())
    {
        SaveRequest request;
        const QString update = header.isEmpty() ? QStringLiteral("0") : QStringLiteral("2");
        AddJsonPair(request, QStringLiteral("modalflag"), QStringLiteral("1"));
        AddJsonPair(request, QStringLiteral("billflag"), QStringLiteral("0"));
        AddJsonPair(request, QStringLiteral("updateflag"), saleId == 0 ? QStringLiteral("1") : update);
        AddJsonPair(request, QStringLiteral("m_tbname"), QStringLiteral("ss_sale"));
        AddJsonPair(request, QStringLiteral("m_fldname"), saleId == 0 ? QStringLiteral("billdate,kh_name") : QString());
        AddJsonPair(request, QStringLiteral("m_content"), saleId == 0 ? QStringLiteral("'2023-07-27','甲公司'") : header);
        AddJsonPair(request, QStringLiteral("m_pkname"), QStringLiteral("saleid"));
        request.insert(QStringLiteral("m_pkid"), double(saleId));
        AddJsonPair(request, QStringLiteral("m_billcodde"), QString());
        AddJsonPair(request, QStringLiteral("m_billid"), QStringLiteral("4"));
        AddJsonPair(request, QStringLiteral("d_tbcnt"), QStringLiteral("1"));
        AddJsonPair(request, QStringLiteral("m_checkfld"), QString());
        BuildDetailChangeSet(lines, request, 0, QStringLiteral("ss_saledetail"), QStringLiteral("saledetailid"));
        return SaveBillData(request).value(QStringLiteral("msg")).toString();
    }

    db::MemTable storedLines(qint64 saleId)
    {
        db::MemTable lines = lineTable();
        db::Connection connection(DataConnDefName);
        db::Statement query = connection.prepare(
            QStringLiteral("select saledetailid,saleid,name,qty,amt from ss_saledetail where saleid=?1 order by saledetailid"));
        query.bind(1, saleId);
        db::LoadQuery(query, lines);
        return lines;
    }
};

TEST_F(SlipSums, EqualTheLinesSumsAfterSavesVoidsDeletesAFailedSaveAndAnImport)
{
    // Amounts whose sums depend on the order of adding: a kept sum must still equal a fresh one.
    db::MemTable first = lineTable();
    appendLine(first, QStringLiteral("a"), 1, 0.1);
    appendLine(first, QStringLiteral("b"), 2, 0.2);
    appendLine(first, QStringLiteral("c"), 3, 0.3);
    ASSERT_EQ(save(0, first), QString());
    db::MemTable second = lineTable();
    appendLine(second, QStringLiteral("d"), 4, 12.5);
    ASSERT_EQ(save(0, second), QString());
    db::MemTable third = lineTable();
    appendLine(third, QStringLiteral("e"), 1, 7);
    ASSERT_EQ(save(0, third), QString());
    EXPECT_EQ(kept().size(), 3);
    expectFresh("three saves");
    EXPECT_EQ(keptByMonth().size(), 1) << "three slips of one month, payee and state";

    // An edit that changes, deletes and adds lines.
    db::MemTable edited = storedLines(1);
    edited.setValue(0, QStringLiteral("amt"), 9.95);
    edited.setCurrentRow(1);
    edited.deleteCurrent();
    appendLine(edited, QStringLiteral("f"), 5, 0.7);
    ASSERT_EQ(save(1, edited), QString());
    expectFresh("an edit of the lines");

    // An edit that moves a slip to another payee and into the next month, and a line with it.
    db::MemTable moved = storedLines(2);
    appendLine(moved, QStringLiteral("h"), 2, 1.15);
    ASSERT_EQ(save(2, moved, QStringLiteral("billdate='2023-08-01',kh_name='乙公司'")), QString());
    expectFresh("an edit of payee and date");
    EXPECT_EQ(keptByMonth().size(), 2);

    // Void, un-void, and delete.
    ASSERT_EQ(ChangeBillState(0, 2), QString());
    expectFresh("a void");
    ASSERT_EQ(ChangeBillState(1, 2), QString());
    expectFresh("an un-void");
    ASSERT_EQ(ChangeBillState(0, 2), QString());
    ASSERT_EQ(ChangeBillState(2, 3), QString());
    expectFresh("a void and a delete");
    EXPECT_EQ(column(QStringLiteral("select count(*) from ss_salesum where saleid=3")), QStringList{QStringLiteral("0")});

    // A save that fails on its second line leaves the sums of the slip as they were.
    exec(QStringLiteral("create trigger injected_failure before insert on ss_saledetail when new.name='BOOM' "
                        "begin select raise(abort,'injected failure'); end"));
    const QStringList before = kept();
    const QStringList beforeByMonth = keptByMonth();
    db::MemTable failing = storedLines(2);
    appendLine(failing, QStringLiteral("g"), 1, 100);
    appendLine(failing, QStringLiteral("BOOM"), 1, 100);
    EXPECT_EQ(save(2, failing, QStringLiteral("billdate='2023-09-30',kh_name='丁公司'")), QStringLiteral("保存失败！"));
    EXPECT_EQ(kept(), before);
    EXPECT_EQ(keptByMonth(), beforeByMonth);
    expectFresh("a failed save");

    // An import of two slips, one of them with two lines.
    const QString none;
    const QList<QStringList> rows = {
        {QStringLiteral("明细行数"), QStringLiteral("*付款单模式(0-有明细模式 1-无明细模式)"), QStringLiteral("单据编号"),
         QStringLiteral("开单日期"), QStringLiteral("收款单位"), QStringLiteral("开户银行"), QStringLiteral("项目编号"),
         QStringLiteral("项目名称"), QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"),
         QStringLiteral("金额"), QStringLiteral("说明")},
        {QStringLiteral("2"), QStringLiteral("0"), none, QStringLiteral("2023-07-27"), QStringLiteral("乙公司"), none,
         none, QStringLiteral("纸"), none, QStringLiteral("2"), QStringLiteral("0.15"), none, none},
        {none, none, none, none, none, none, none, QStringLiteral("笔"), none, QStringLiteral("3"),
         QStringLiteral("0.35"), none, none},
        {QStringLiteral("1"), QStringLiteral("0"), none, QStringLiteral("2023-07-27"), QStringLiteral("丙公司"), none,
         none, QStringLiteral("墨"), none, QStringLiteral("1"), QStringLiteral("8"), none, none},
    };
    const QStringList result = import(ImportSlipLines, readBook(writeBook(QStringLiteral("slips.xlsx"), rows)));
    EXPECT_EQ(result, (QStringList{QStringLiteral("导入成功！第(1)笔付款单！"), QStringLiteral("导入成功！第(2)笔付款单！")}));
    EXPECT_EQ(kept().size(), 4);
    expectFresh("an import");

    // Lines without a slip header count in the row of the empty key until their header comes.
    exec(QStringLiteral("insert into ss_saledetail(saledetailid,saleid,qty,amt) values(900,90,1,0.25),(901,90,null,null)"));
    expectFresh("lines without a header");
    exec(QStringLiteral("insert into ss_sale(saleid,billdate,kh_name) values(90,'2023-06-30','戊公司')"));
    expectFresh("their header");
}

} // namespace
