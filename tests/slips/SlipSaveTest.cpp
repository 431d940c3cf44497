/*
 * Checks a slip's way from typed values to stored rows: line amounts, validation, the save
 * request, the save itself and the text of the payment notice. The helpers build a SlipSnapshot
 * either from typed values or back from the database, and a test changes it and hands it to the
 * function under test. A line gets its amount when it is posted, so posting comes before
 * SumSlipLines, and the capitals are made from that sum last. The number of amount decimals comes
 * from the published settings, so a test that varies it publishes first and computes afterwards.
 */
#include "SlipFixture.h"
#include "slips/PaymentText.h"
#include "slips/SlipSave.h"
#include "core/data/AmountText.h"
#include "core/data/DataHelpers.h"
#include "core/session/Globals.h"

#include <cmath>

namespace {

// Loads the lines in the order of their ids, so row 0 is the line stored first and tests can
// address lines by row. With an id that no slip has, the table comes back without rows but with
// its columns, which NewSlipOfOneLine uses to start an empty line table.
db::MemTable StoredLines(qint64 id)
{
    db::MemTable lines;
    LoadTableData(lines, 0, QStringLiteral("ss_saledetail a"), QStringLiteral("*"), QStringLiteral("saledetailid asc"),
                  1, QStringLiteral("saleid=?"), {id});
    return lines;
}

void ComputeAmountsOnPost(db::MemTable &lines)
{
    // The hook runs inside post(), so callers set only the quantity and the price. Without it a
    // changed quantity would be summed with the old amount.
    lines.beforePost = [](db::MemTable &line) { ComputeLineAmount(line); };
}

// Rebuilds the snapshot an edit window would hand over for a stored slip. The master row stays in
// it as loaded, and boxTexts repeats its values in the order of SlipBoxColumns, so an untouched
// snapshot has no difference to save.
SlipSnapshot StoredSlip(qint64 id)
{
    SlipSnapshot slip;
    slip.editMode = 1;
    slip.slipId = id;
    LoadTableData(slip.master, 0, QStringLiteral("ss_sale a"), QStringLiteral("*"), QStringLiteral("saleid asc"), 1,
                  QStringLiteral("saleid=?"), {id});
    slip.billType = slip.master.value(0, QStringLiteral("billtype")).toInt();
    // The first ten characters are the ISO date, such as 2024-05-06; a time after them would make
    // the parse fail.
    slip.billDate = QDate::fromString(slip.master.value(0, QStringLiteral("billdate")).toString().left(10), Qt::ISODate);
    slip.billCode = slip.master.value(0, QStringLiteral("billcode")).toString();
    for (const QString &column : SlipBoxColumns())
        slip.boxTexts << slip.master.value(0, column).toString();
    slip.lines = StoredLines(id);
    ComputeAmountsOnPost(slip.lines);
    // Quantity and amount are summed from the lines, while the capitals are taken as stored. A
    // test that changes the total has to renew the capitals itself.
    SumSlipLines(slip.lines, slip.totalQty, slip.totalAmt);
    slip.capitals = slip.master.value(0, QStringLiteral("cnamt")).toString();
    return slip;
}

// A new slip of 2024-05-06 with the payee and the remark typed, every other box empty.
SlipSnapshot NewSlip(const QString &billCode, const QString &payee, const QString &remark)
{
    SlipSnapshot slip;
    slip.billDate = QDate(2024, 5, 6);
    slip.billCode = billCode;
    // There must be one entry per box column, empty or not, because boxes are addressed by
    // position: 0 is the payee (kh_name) and 10 the remark (m_remark).
    slip.boxTexts = QStringList(SlipBoxColumns().size(), QString());
    slip.boxTexts[0] = payee;
    slip.boxTexts[10] = remark;
    return slip;
}

// A new slip as NewSlip makes it, with one line of 8 yuan: the item's code (when one is given) and name.
SlipSnapshot NewSlipOfOneLine(const QString &billCode, const QString &payee, const QString &remark,
                              const QString &itemCode, const QString &itemName)
{
    SlipSnapshot slip = NewSlip(billCode, payee, remark);
    slip.lines = StoredLines(0);
    // Set before the line is posted, so that post() works out 1 × 8 = 8; the sum and the capitals
    // 捌元整 follow from it.
    ComputeAmountsOnPost(slip.lines);
    slip.lines.append();
    if (!itemCode.isEmpty())
        slip.lines.setFieldValue(QStringLiteral("tablecode"), itemCode);
    slip.lines.setFieldValue(QStringLiteral("name"), itemName);
    slip.lines.setFieldValue(QStringLiteral("qty"), 1.0);
    slip.lines.setFieldValue(QStringLiteral("price"), 8.0);
    slip.lines.post();
    SumSlipLines(slip.lines, slip.totalQty, slip.totalAmt);
    slip.capitals = AmountToCapitals(slip.totalAmt);
    return slip;
}

class SlipSaveTest : public SlipFixture {};

} // namespace

TEST_F(SlipSaveTest, LineAmountsFollowTheAmountDecimals)
{
    // With no decimals 3 × 1.4 = 4.2 becomes 4. A missing quantity counts as zero, and the text
    // "1,000" is read with its thousands comma, giving 1000 × 2 = 2000. The yuan box holds only
    // the units digit, hence "2" for 2.5 and "0" for 2000.
    const struct {
        int decimals;
        QVariant qty;
        QVariant price;
        double amount;
        QString yuanBox;
    } cases[] = {
        {2, 2.0, 1.25, 2.5, "2"}, {0, 3.0, 1.4, 4.0, "4"}, {2, QVariant(), 7.0, 0.0, "0"}, {2, QString("1,000"), 2.0, 2000.0, "0"},
    };
    for (const auto &c : cases) {
        SystemSettings settings = CurrentSettings();
        settings.AmountDecimals = c.decimals;
        PublishSettings(settings);
        db::MemTable line;
        for (const char *field : {"qty", "price", "amt", "f1", "j1", "y1"})
            line.addField(QString::fromUtf8(field), db::FieldType::Text);
        line.append();
        line.setFieldValue(QStringLiteral("qty"), c.qty);
        line.setFieldValue(QStringLiteral("price"), c.price);
        ComputeLineAmount(line);
        line.post();
        EXPECT_DOUBLE_EQ(line.value(0, QStringLiteral("amt")).toDouble(), c.amount) << c.decimals;
        EXPECT_EQ(line.value(0, QStringLiteral("y1")).toString(), c.yuanBox) << c.amount;
    }
}

TEST_F(SlipSaveTest, ValidationTellsTheFirstProblemInTheOperatorsOrder)
{
    // One snapshot is repaired step by step, and each repair uncovers the next message. The order
    // of the checks is therefore part of what is tested: the payee comes before the lines, and the
    // lines before the total.
    SlipSnapshot slip;
    slip.boxTexts = QStringList(SlipBoxColumns().size(), QString());
    for (const char *field : {"tablecode", "name", "qty", "amt"})
        slip.lines.addField(QString::fromUtf8(field));
    EXPECT_EQ(ValidateSlip(slip, QStringLiteral("收款单位"), QString()), QStringLiteral("收款单位不能为空，请重新选择！"));
    slip.boxTexts[0] = QStringLiteral("甲公司");
    EXPECT_EQ(ValidateSlip(slip, QStringLiteral("收款单位"), QString()), QStringLiteral("付款明细不能为空，请添加！"));
    // The second line has a name and an amount, yet its empty code alone makes it count as empty.
    // The message counts lines from 1.
    slip.lines.loadRows({{"XM1", "运费", 1, 10}, {"", "杂费", 1, 5}});
    EXPECT_EQ(ValidateSlip(slip, QStringLiteral("收款单位"), QString()), QStringLiteral("付款明细：第(2)行为空，请删除！"));
    slip.lines.loadRows({{"XM1", "运费", 1, -10}});
    // The total is set by hand, since ValidateSlip judges totalAmt and does not add up the lines;
    // further down the total changes while the line stays at -10.
    slip.totalAmt = -10;
    slip.capitals = AmountToCapitals(-10);
    EXPECT_EQ(ValidateSlip(slip, QStringLiteral("收款单位"), QString()), QStringLiteral("总金额不能为负数！"));
    // From here on a negative total is accepted, which the negative amounts in the loop below need
    // as well.
    UseAmountSettings(true);
    EXPECT_EQ(ValidateSlip(slip, QStringLiteral("收款单位"), QString()), QString());
    // This total is also beyond the digit columns, but the failed conversion to capitals is
    // reported first.
    slip.totalAmt = 1e22;
    slip.capitals = AmountToCapitals(1e22);
    EXPECT_EQ(ValidateSlip(slip, QStringLiteral("收款单位"), QString()),
              QStringLiteral("总金额超出范围，无法转换为大写金额！"));
    // The digit columns end at 千亿, on either side of zero.
    for (const double amount : {999999999999.99, -999999999999.99, 1000000000000.0, 99999999999999.0, -1000000000000.0}) {
        slip.totalAmt = amount;
        slip.capitals = AmountToCapitals(amount);
        // The limit itself is excluded: 999999999999.99 fits, and 1000000000000 is one fen too
        // much.
        const bool fits = std::abs(amount) < 1000000000000.0;
        EXPECT_EQ(ValidateSlip(slip, QStringLiteral("收款单位"), QString()),
                  fits ? QString() : QStringLiteral("总金额不能超过999,999,999,999.99！"))
            << QString::number(amount, 'f', 2).toStdString();
    }

    // Bill type 1 has no line table to fill, so the missing item is named with the label passed as
    // third argument instead of the message about missing lines.
    SlipSnapshot single;
    single.billType = 1;
    single.boxTexts = QStringList(SlipBoxColumns().size(), QStringLiteral("甲公司"));
    EXPECT_EQ(ValidateSlip(single, QStringLiteral("收款单位"), QStringLiteral("付款项目")),
              QStringLiteral("付款项目不能为空，请重新选择！"));
}

TEST_F(SlipSaveTest, ANewSlipListsOnlyTheBoxesThatHoldText)
{
    SlipSnapshot slip = NewSlip(QStringLiteral("FK-20240506-0009"), QStringLiteral("O'Brien 公司"), QStringLiteral("五月"));
    slip.totalQty = 3;
    slip.totalAmt = 12.5;
    slip.capitals = AmountToCapitals(12.5);
    SaveRequest request;
    ASSERT_TRUE(BuildSlipSaveRequest(slip, request));
    EXPECT_EQ(request.value(QStringLiteral("m_fldname")).toString(),
              QStringLiteral("billsource,billdate,op_name,billtype,kh_name,m_remark,totalqty,totalamt,cnamt,"
                             "f1,j1,y1,s1,b1,q1,w1,sw1,bw1,qw1,yy1,sy1,by1,qy1"));
    // 12.5 is spread from the lowest column upwards: f1 0, j1 5, y1 2, s1 1, then the unit sign in
    // b1 and empty texts above it. The quote in the payee is doubled because the values travel as
    // SQL literals.
    EXPECT_TRUE(request.value(QStringLiteral("m_content"))
                    .toString()
                    .startsWith(QStringLiteral("0,'2024-05-06','管理员',0,'O''Brien 公司','五月',3,12.5,'壹拾贰元伍角',"
                                               "'0','5','2','1','¥','','")));
    EXPECT_EQ(request.value(QStringLiteral("updateflag")).toString(), QStringLiteral("1"));
    EXPECT_EQ(request.value(QStringLiteral("m_billid")).toString(), QStringLiteral("4"));
    // The bill number is not among the listed columns; it travels in a field of its own.
    EXPECT_EQ(request.value(QStringLiteral("m_billcodde")).toString(), QStringLiteral("FK-20240506-0009"));
}

TEST_F(SlipSaveTest, AStoredSlipSendsOnlyWhatChanged)
{
    const qint64 id = StoreSlip(QStringLiteral("甲公司"), {{QStringLiteral("运费"), 10}, {QStringLiteral("杂费"), 0}});
    struct Case {
        const char *name;
        std::function<void(SlipSnapshot &)> change;
        bool saves;
        QString updateFlag;
        QString content;
    };
    const QList<Case> cases = {
        {"nothing", [](SlipSnapshot &) {}, false, {}, {}},
        {"remark", [](SlipSnapshot &s) { s.boxTexts[10] = QStringLiteral("改'过"); }, true, "2",
         QStringLiteral("m_remark='改''过'")},
        {"zero line deleted",
         [](SlipSnapshot &s) {
             // The deleted line was worth nothing, so the amount, capitals and digits stay and
             // only the quantity drops from 2 to 1.
             s.lines.deleteRow(1);
             SumSlipLines(s.lines, s.totalQty, s.totalAmt);
         },
         true, "2", QStringLiteral("totalqty=1")},
        {"quantity",
         [](SlipSnapshot &s) {
             s.lines.setCurrentRow(0);
             s.lines.setFieldValue(QStringLiteral("qty"), 2.0);
             // Posting first lets the sum see 2 × 10 = 20. A changed amount sends all the digit
             // columns, even those such as f1 that keep their value.
             s.lines.post();
             SumSlipLines(s.lines, s.totalQty, s.totalAmt);
             s.capitals = AmountToCapitals(s.totalAmt);
         },
         true, "2",
         QStringLiteral("totalqty=3,totalamt=20,cnamt='贰拾元整',f1='0',j1='0',y1='0',s1='2',b1='¥',q1='',w1='',"
                        "sw1='',bw1='',qw1='',yy1='',sy1='',by1='',qy1=''")},
    };
    for (const Case &c : cases) {
        // A fresh snapshot for each case keeps one change from showing up in the next.
        SlipSnapshot slip = StoredSlip(id);
        c.change(slip);
        SaveRequest request;
        EXPECT_EQ(BuildSlipSaveRequest(slip, request), c.saves) << c.name;
        if (!c.saves)
            continue;
        EXPECT_EQ(request.value(QStringLiteral("updateflag")).toString(), c.updateFlag) << c.name;
        EXPECT_EQ(request.value(QStringLiteral("m_content")).toString(), c.content) << c.name;
    }
}

TEST_F(SlipSaveTest, QuotesInBoxesAndTheBillNumberAreStoredAsTyped)
{
    const SlipSnapshot slip = NewSlipOfOneLine(QStringLiteral("FK'01"), QStringLiteral("O'Brien');--"),
                                               QStringLiteral("it's"), QStringLiteral("XM'1"), QStringLiteral("运'费"));
    qint64 id = 0;
    // An empty answer means the slip was saved, and id then holds the key of the new row.
    ASSERT_EQ(SaveSlip(slip, id), QString());
    EXPECT_EQ(Scalar(QStringLiteral("select billcode||'|'||kh_name||'|'||m_remark||'|'||cnamt from ss_sale where saleid=?1"),
                     {id})
                  .toString(),
              QStringLiteral("FK'01|O'Brien');--|it's|捌元整"));
    EXPECT_EQ(Scalar(QStringLiteral("select name from ss_saledetail where saleid=?1"), {id}).toString(),
              QStringLiteral("运'费"));
}

// A number is stored and answered as typed, every quote kept; its full-width look-alike is that
// number and refused, while a number with fewer quotes is another one; the slip, edited later, keeps
// its number beside that other one.
TEST_F(SlipSaveTest, NumbersWithQuotesAreStoredAsTyped)
{
    const auto newSlip = [](const QString &code) {
        return NewSlipOfOneLine(code, QStringLiteral("甲公司"), QString(), QString(), QStringLiteral("运费"));
    };
    const struct {
        QString typed;
        QString lookAlike;
        QString fewerQuotes;
    } cases[] = {
        {QStringLiteral("FK'02"), QStringLiteral("ＦＫ＇０２"), QStringLiteral("FK02")},
        {QStringLiteral("FK''01"), QStringLiteral("FK＇＇01"), QStringLiteral("FK'01")},
        {QStringLiteral("FK'''03"), QStringLiteral("ＦＫ'＇'03"), QStringLiteral("FK''03")},
        {QStringLiteral("O''B-04"), QStringLiteral("O＇＇B－04"), QStringLiteral("O'B-04")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        qint64 id = 0;
        QString stored;
        ASSERT_EQ(SaveSlip(newSlip(c.typed), id, &stored), QString());
        EXPECT_EQ(stored, c.typed);
        EXPECT_EQ(Scalar(QStringLiteral("select billcode from ss_sale where saleid=?1"), {id}).toString(), c.typed);
        EXPECT_EQ(Scalar(QStringLiteral("select billcode from xt_log where billid=?1"), {id}).toString(), c.typed);

        // The look-alike must be refused before the number with fewer quotes is saved, so the
        // refusal can come only from the number stored above.
        qint64 otherId = 0;
        EXPECT_EQ(SaveSlip(newSlip(c.lookAlike), otherId), QStringLiteral("单据编号重复！"));
        EXPECT_EQ(SaveSlip(newSlip(c.fewerQuotes), otherId), QString());

        SlipSnapshot edited = StoredSlip(id);
        edited.boxTexts[10] = QStringLiteral("改");
        qint64 editedId = 0;
        EXPECT_EQ(SaveSlip(edited, editedId), QString());
        EXPECT_EQ(Scalar(QStringLiteral("select billcode||m_remark from ss_sale where saleid=?1"), {id}).toString(),
                  c.typed + QStringLiteral("改"));
    }
    // Four cases with two saved slips each; refused look-alikes and edits add no row.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ss_sale")).toInt(), 8);
}

TEST_F(SlipSaveTest, ThePaymentNoticeListsTheLinesBetweenItsFrames)
{
    db::MemTable lines;
    for (const char *field : {"name", "goodsmodal", "qty", "unit_name", "amt"})
        lines.addField(QString::fromUtf8(field));
    // The missing quantity prints as 0, and the empty model leaves two blanks before the X. The
    // sum is 700 + 50.5 = 750.50.
    lines.loadRows({{"水泥", "P.O42.5", 2, "吨", 700}, {"运费", "", QVariant(), "", 50.5}});
    PaymentNotice notice;
    notice.payee = QStringLiteral("甲公司");
    notice.payer = QStringLiteral("张三");
    notice.remark = QStringLiteral("五月");
    const QString text = BuildPaymentText(notice, lines);
    const QString stars(50, QLatin1Char('*'));
    const QString dashes(50, QLatin1Char('-'));
    EXPECT_TRUE(text.startsWith(dashes + "\r\n" + stars + "\r\n【收款单位】：甲公司\r\n"));
    EXPECT_TRUE(text.contains(QStringLiteral("【付款单位】:上海浦江实业有限公司\r\n【付款人姓名】:张三\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("【付款明细】：\r\n{\r\n      #1、水泥 P.O42.5 X 2吨 ￥700.00;\r\n"
                                             "      #2、运费  X 0 ￥50.50;\r\n}\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("【付款金额】：￥750.50\r\n\r\n") + stars + "\r\n\r\n【备注】：五月\r\n\r\n" + stars
                              + "\r\n" + dashes));
}
