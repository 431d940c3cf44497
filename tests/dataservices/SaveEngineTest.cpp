/*
 * Drives the save engine against a real data file: a test collects row changes in a memory table,
 * wraps them with a slip header into a JSON request, saves it and then reads the reply, the tables
 * and the error log. The request's header part comes from slipRequest or a key list, and
 * BuildDetailChangeSet adds the numbered row entries, which have to be there before SaveBillData
 * runs. The tests share a logged-in administrator and a fixed clock, so codes, dates and log rows
 * can be compared as literal text. Refusals and failures are proved by comparing a dump of the
 * database taken before the save with one taken after it. The last part puts slip numbers under
 * test: typed, proposed, edited and requested by several threads at once.
 */
#include "DataTestSupport.h"
#include "tests/support/DataFileAccess.h"

#include "core/data/SaveEngine.h"
#include "core/common/TextHelpers.h"
#include "platform/db/MemTable.h"
#include "platform/sys/Clock.h"

#include <QJsonArray>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

// One item row as typed on a slip. An empty code leaves the numbering of the item to the engine,
// and the amount has no member because appendLine derives it as qty times price.
struct Line {
    QString code;
    QString name;
    QString unit;
    double qty;
    double price;
    QString remark;
};

// Each test begins with no slips, so the first slip saved through the engine gets saleid 1 and its
// lines get saledetailid 1, 2 and so on. The tests rely on those literal keys.
class SaveEngineTest : public DataFileTest
{
protected:
    // The base class has built folder before this body runs, so it can be passed on here. The
    // login supplies the operator name that the tests expect in op_name and updateop.
    SaveEngineTest() { LogInAdministrator(folder); }

    // The field order has to match the select list in savedLines, which fills a table of this
    // shape. The key fields are declared although appendLine leaves them unset: an edit or a
    // delete of a loaded row finds its record through saledetailid.
    static db::MemTable lineTable()
    {
        db::MemTable lines;
        lines.addField(QStringLiteral("saledetailid"), db::FieldType::Integer);
        lines.addField(QStringLiteral("saleid"), db::FieldType::Integer);
        lines.addField(QStringLiteral("goodsid"), db::FieldType::Integer);
        lines.addField(QStringLiteral("tablecode"), db::FieldType::Text);
        lines.addField(QStringLiteral("name"), db::FieldType::Text);
        lines.addField(QStringLiteral("unit_name"), db::FieldType::Text);
        lines.addField(QStringLiteral("qty"), db::FieldType::Float);
        lines.addField(QStringLiteral("price"), db::FieldType::Float);
        lines.addField(QStringLiteral("amt"), db::FieldType::Float);
        lines.addField(QStringLiteral("d_remark"), db::FieldType::Text);
        lines.addField(QStringLiteral("by_goodstype"), db::FieldType::Text);
        return lines;
    }

    // Adds one pending insert to lines. Fields that are not set here, such as saledetailid and
    // saleid, stay out of the insert's column list, as DeltaSqlEncodesEachFieldType shows for its
    // own unset fields.
    static void appendLine(db::MemTable &lines, const Line &line)
    {
        lines.append();
        // A goodsid of 0 stands for no item and is sent as SQL null, which is why the new slip
        // test finds goodsid null in all three of its lines.
        lines.setFieldValue(QStringLiteral("goodsid"), 0);
        lines.setFieldValue(QStringLiteral("tablecode"), line.code);
        lines.setFieldValue(QStringLiteral("name"), line.name);
        lines.setFieldValue(QStringLiteral("unit_name"), line.unit);
        lines.setFieldValue(QStringLiteral("qty"), line.qty);
        lines.setFieldValue(QStringLiteral("price"), line.price);
        lines.setFieldValue(QStringLiteral("amt"), line.qty * line.price);
        // An empty remark is not set at all, so the column is left out of the insert instead of
        // being written as an empty text.
        if (!line.remark.isEmpty())
            lines.setFieldValue(QStringLiteral("d_remark"), line.remark);
        // The change set leaves out fields whose names begin with by_. This text gives such a
        // field a value, so that a save would try to write it if that rule were broken.
        lines.setFieldValue(QStringLiteral("by_goodstype"), QStringLiteral("not written"));
        lines.post();
    }

    // Builds the header part of a request. A new slip uses updateFlag 1, saleId 0 and two parallel
    // lists, column names in fields and SQL values in content. An existing slip uses 0 or 2 with
    // its key and an empty fields, and content is then either empty or a list of assignments such
    // as m_remark='改'.
    static SaveRequest slipRequest(const QString &updateFlag, qint64 saleId, const QString &fields,
                                   const QString &content)
    {
        SaveRequest request;
        AddJsonPair(request, QStringLiteral("modalflag"), QStringLiteral("1"));
        AddJsonPair(request, QStringLiteral("billflag"), QStringLiteral("0"));
        AddJsonPair(request, QStringLiteral("updateflag"), updateFlag);
        AddJsonPair(request, QStringLiteral("m_tbname"), QStringLiteral("ss_sale"));
        AddJsonPair(request, QStringLiteral("m_fldname"), fields);
        AddJsonPair(request, QStringLiteral("m_content"), content);
        AddJsonPair(request, QStringLiteral("m_pkname"), QStringLiteral("saleid"));
        request.insert(QStringLiteral("m_pkid"), double(saleId));
        // The request spells this key m_billcodde while the reply uses m_billcode, and each has to
        // be written exactly so. Empty here, it lets the engine number the slip; numberedSlip sets
        // the same key again to send a number.
        AddJsonPair(request, QStringLiteral("m_billcodde"), QString());
        AddJsonPair(request, QStringLiteral("m_billid"), QStringLiteral("4"));
        // The number of detail tables in the request. It has to agree with the table indexes given
        // to BuildDetailChangeSet: one table uses index 0, and a test with two tables sends 2 and
        // uses 0 and 1.
        AddJsonPair(request, QStringLiteral("d_tbcnt"), QStringLiteral("1"));
        AddJsonPair(request, QStringLiteral("m_checkfld"), QString());
        return request;
    }

    // A new slip for payee with the given lines; returns the reply.
    SaveReply saveNewSlip(const QString &payee, const QList<Line> &lineList, const QString &bank = QStringLiteral("工行"))
    {
        db::MemTable lines = lineTable();
        for (const Line &line : lineList)
            appendLine(lines, line);
        // Payee and bank land inside quoted SQL literals, so their quotes are doubled first:
        // O'Neil becomes O''Neil. Both go into one arg call, which replaces the markers in a
        // single pass, so a payee containing the text %2 would not be filled in again. The total
        // is a fixed 300 whatever the lines add up to.
        SaveRequest request = slipRequest(
            QStringLiteral("1"), 0, QStringLiteral("billdate,billtype,kh_name,bank_name,skfs_name,totalamt"),
            QStringLiteral("'2023-07-27',0,'%1','%2','现金',300").arg(EscapeSqlText(payee), EscapeSqlText(bank)));
        BuildDetailChangeSet(lines, request, 0, QStringLiteral("ss_saledetail"), QStringLiteral("saledetailid"));
        return SaveBillData(request);
    }

    // The stored lines of a slip, as a slip window loads them for editing.
    static db::MemTable savedLines(qint64 saleId)
    {
        // The columns are selected in the order of lineTable, with an empty text standing in for
        // by_goodstype, which is not read from the table. Sorting by saledetailid makes row 0 the
        // line stored first, and tests address rows by that position.
        db::MemTable lines = lineTable();
        db::Connection connection(DataConnDefName);
        db::Statement query = connection.prepare(
            QStringLiteral("select saledetailid,saleid,goodsid,tablecode,name,unit_name,qty,price,amt,d_remark,"
                           "'' as by_goodstype from ss_saledetail where saleid=?1 order by saledetailid"));
        query.bind(1, saleId);
        db::LoadQuery(query, lines);
        return lines;
    }

    // Supplies the date part of numbers such as FK-20230727-0001 and the time in the log row. As a
    // member it is constructed before the constructor body runs, so the login already happens
    // under the fixed time.
    FixedClock clock{QDateTime(QDate(2023, 7, 27), QTime(10, 15, 2))};
};

// Follows one new slip through everything a save writes: header, lines, log row, payee, items,
// units and payment method. The three lines cover a coded item, an item without a code and a
// repeat of the first code without a unit.
TEST_F(SaveEngineTest, NewSlipWithThreeLines)
{
    // The amounts are 2 x 50, 1 x 100 and 1 x 100, which add up to the 300 that saveNewSlip puts
    // in the header. The quote in the payee has to survive the trip through SQL text and come back
    // single in aa_company.
    const SaveReply reply = saveNewSlip(QStringLiteral("O'Neil 公司"),
                                        {{QStringLiteral("XM0001"), QStringLiteral("电费"), QStringLiteral("度"), 2, 50, {}},
                                         {QString(), QStringLiteral("水费"), QStringLiteral("吨"), 1, 100, QStringLiteral("七月")},
                                         {QStringLiteral("XM0001"), QStringLiteral("电费"), QString(), 1, 100, {}}});
    EXPECT_EQ(reply.value(QStringLiteral("msg")).toString(), QString());
    EXPECT_EQ(reply.value(QStringLiteral("m_pkid")).toInt(), 1);
    EXPECT_EQ(reply.value(QStringLiteral("m_billcode")).toString(), QStringLiteral("FK-20230727-0001"));

    EXPECT_EQ(scalar(QStringLiteral("select billcode from ss_sale where saleid=1")).toString(), QStringLiteral("FK-20230727-0001"));
    EXPECT_EQ(count(QStringLiteral("ss_saledetail"), QStringLiteral("saleid=1")), 3);
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(saledetailid) from ss_saledetail")).toString(), QStringLiteral("1,2,3"));
    // Adding the items to the catalog does not link the lines to them: goodsid stays null, and the
    // line refers to its item by tablecode.
    EXPECT_EQ(count(QStringLiteral("ss_saledetail"), QStringLiteral("goodsid is null")), 3);
    // In this log row billid is the key of the slip, not the m_billid of 4 that was sent, and
    // logflag carries the request's billflag of 0.
    EXPECT_EQ(scalar(QStringLiteral("select opcontent||'|'||billcode||'|'||billid||'|'||logflag||'|'||op_name||'|'||opdate from xt_log")).toString(),
              QStringLiteral("【新增】单据|FK-20230727-0001|1|0|管理员|2023-07-27 10:15:02"));

    // The payee, typed on the slip, is added to the catalog with a payee code.
    EXPECT_EQ(scalar(QStringLiteral("select tablecode||'|'||name||'|'||bank_name||'|'||remark||'|'||startdate from aa_company")).toString(),
              QStringLiteral("DW0001|O'Neil 公司|工行|[系统自动新增]|2023-07-27"));
    // Items: the coded one once, the uncoded one with a code of the item rule written back to its line.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(tablecode||':'||name||':'||remark, ';') from aa_goods")).toString(),
              QStringLiteral("XM0001:电费:[系统自动新增];XM0002:水费:七月[系统自动新增]"));
    // The second line was sent without a code. XM0001 belongs to the first line, so the item rule
    // gives XM0002, and the stored line has to carry that code as well as the catalog.
    EXPECT_EQ(scalar(QStringLiteral("select tablecode from ss_saledetail where saledetailid=2")).toString(), QStringLiteral("XM0002"));
    EXPECT_EQ(count(QStringLiteral("aa_unit"), QStringLiteral("name in ('度','吨')")), 2);
    EXPECT_EQ(count(QStringLiteral("aa_chargetype"), QStringLiteral("name='现金'")), 1);
}

// A line's item code with blanks around it, in full width, with zero-width characters or in another
// letter case names the stored item: the catalog gains no look-alike; a new code typed so is added
// in plain form.
TEST_F(SaveEngineTest, ALineCodeWithBlanksNamesTheStoredItem)
{
    // The stored item goes in directly, before the slip, so the first two lines have something to
    // match. A failed match would show up as one more row in the list compared below.
    exec(QStringLiteral("insert into aa_goods(goodsid,tablecode,name)values(70,'XM0070','电费')"));
    const SaveReply reply = saveNewSlip(QStringLiteral("甲"), {{QStringLiteral(" xm0070　"), QStringLiteral("电费"), QString(), 1, 1, {}},
                                                               {QStringLiteral("ＸＭ００７０\u200b"), QStringLiteral("电费"), QString(), 1, 1, {}},
                                                               {QStringLiteral("XM0071\t"), QStringLiteral("水费"), QString(), 1, 1, {}},
                                                               {QStringLiteral("ｘｍ００７２"), QStringLiteral("气费"), QString(), 1, 1, {}}});
    EXPECT_EQ(reply.value(QStringLiteral("msg")).toString(), QString());
    // Matching ignores letter case but storing does not change it. The two spellings of xm0070
    // find XM0070, XM0071 loses its tab, and the full-width ｘｍ００７２ becomes the plain xm0072, still
    // in lower case.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(c,';') from (select tablecode||':'||name as c from aa_goods "
                                    "order by tablecode)"))
                  .toString(),
              QStringLiteral("XM0070:电费;XM0071:水费;xm0072:气费"));
}

// Saves the same payee three times with a different bank each time. The second bank is ignored,
// and the third one replaces the first because SyncPayeeDataFlag has been switched on in between.
TEST_F(SaveEngineTest, KnownPayeeIsLeftAloneUnlessSynchronised)
{
    ASSERT_EQ(saveNewSlip(QStringLiteral("甲公司"), {{QStringLiteral("A1"), QStringLiteral("a"), {}, 1, 1, {}}})
                  .value(QStringLiteral("msg")).toString(), QString());
    ASSERT_EQ(saveNewSlip(QStringLiteral("甲公司"), {{QStringLiteral("A1"), QStringLiteral("a"), {}, 1, 1, {}}},
                          QStringLiteral("建行"))
                  .value(QStringLiteral("msg")).toString(), QString());
    EXPECT_EQ(count(QStringLiteral("aa_company")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select bank_name from aa_company")).toString(), QStringLiteral("工行"));

    // The flag is changed on a copy of the current settings, and it reaches the engine when that
    // copy is published. The other settings keep their values.
    SystemSettings settings = CurrentSettings();
    settings.SyncPayeeDataFlag = true;
    PublishSettings(settings);
    ASSERT_EQ(saveNewSlip(QStringLiteral("甲公司"), {{QStringLiteral("A1"), QStringLiteral("a"), {}, 1, 1, {}}},
                          QStringLiteral("农行"))
                  .value(QStringLiteral("msg")).toString(), QString());
    EXPECT_EQ(scalar(QStringLiteral("select bank_name||'|'||updateop from aa_company")).toString(), QStringLiteral("农行|管理员"));
    // All three slips used the item code A1, so repeated saves must find the existing item rather
    // than add it again.
    EXPECT_EQ(count(QStringLiteral("aa_goods")), 1);
}

// Edits lines without touching the header. The log text names the two kinds of line change and has
// no entry for the header, since the request carries no header content.
TEST_F(SaveEngineTest, EditedLinesOnlyLogDeleteAndChange)
{
    saveNewSlip(QStringLiteral("甲公司"), {{QStringLiteral("A1"), QStringLiteral("a"), {}, 1, 1, {}},
                                         {QStringLiteral("A2"), QStringLiteral("b"), {}, 1, 2, {}}});
    db::MemTable lines = savedLines(1);
    lines.setCurrentRow(0);
    // Deleting row 0 moves the second line up into its place. The setValue call on row 0 that
    // follows therefore changes saledetailid 2, which is why 2:5.0 is the row that remains.
    lines.deleteCurrent();
    lines.setValue(0, QStringLiteral("qty"), 5);
    // Update flag 0 with empty fields and content is a save of the existing slip 1 in which the
    // detail rows are the sole changes.
    SaveRequest request = slipRequest(QStringLiteral("0"), 1, QString(), QString());
    BuildDetailChangeSet(lines, request, 0, QStringLiteral("ss_saledetail"), QStringLiteral("saledetailid"));
    const SaveReply reply = SaveBillData(request);
    EXPECT_EQ(reply.value(QStringLiteral("msg")).toString(), QString());
    EXPECT_EQ(reply.value(QStringLiteral("m_pkid")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(saledetailid||':'||qty) from ss_saledetail")).toString(),
              QStringLiteral("2:5.0"));
    EXPECT_EQ(scalar(QStringLiteral("select opcontent from xt_log order by logid desc limit 1")).toString(),
              QStringLiteral("【删除】明细、【修改】明细"));
}

// Saves two settings tables in one request that has no header record. Each table holds one loaded
// row with one changed value, which makes it an edit and not an insert.
TEST_F(SaveEngineTest, SystemSettingsLogTheirOwnText)
{
    db::MemTable settings;
    settings.addField(QStringLiteral("accountsetid"), db::FieldType::Integer);
    settings.addField(QStringLiteral("cfgvalues"), db::FieldType::Text);
    settings.loadRows({{1, QStringLiteral("30")}});
    settings.setValue(0, QStringLiteral("cfgvalues"), QStringLiteral("50"));
    db::MemTable rules;
    rules.addField(QStringLiteral("billconfigid"), db::FieldType::Integer);
    rules.addField(QStringLiteral("billmark"), db::FieldType::Text);
    rules.loadRows({{4, QStringLiteral("FK")}});
    rules.setValue(0, QStringLiteral("billmark"), QStringLiteral("PK"));

    SaveRequest request;
    // The first entry alone spells out std::pair. It fixes the list's element type as a pair of
    // const char pointers, and the remaining braces are converted to it; without it the loop would
    // have no type to deduce.
    for (const auto &[key, value] : {std::pair{"modalflag", "1"}, {"billflag", "100"}, {"updateflag", "0"},
                                     {"m_tbname", ""}, {"m_fldname", ""}, {"m_content", ""}, {"m_pkname", ""},
                                     {"m_pkid", "0"}, {"m_billcodde", ""}, {"m_billid", "0"}, {"d_tbcnt", "2"},
                                     {"m_checkfld", ""}})
        AddJsonPair(request, QString::fromUtf8(key), QString::fromUtf8(value));
    BuildDetailChangeSet(settings, request, 0, QStringLiteral("xt_accountset"), QStringLiteral("accountsetid"));
    BuildDetailChangeSet(rules, request, 1, QStringLiteral("xt_billconfig"), QStringLiteral("billconfigid"));
    // Row entries are numbered through the whole request and not per table. The first table's
    // single edit takes editdata0, so the second table's edit is editdata1.
    EXPECT_TRUE(request.contains(QStringLiteral("editdata0")));
    EXPECT_TRUE(request.contains(QStringLiteral("editdata1")));

    // The request names no master table and no master key: it has no master row.
    EXPECT_EQ(SaveBillData(request).value(QStringLiteral("msg")).toString(), QString());
    EXPECT_EQ(scalar(QStringLiteral("select cfgvalues from xt_accountset where accountsetid=1")).toString(), QStringLiteral("50"));
    EXPECT_EQ(scalar(QStringLiteral("select billmark from xt_billconfig where billconfigid=4")).toString(), QStringLiteral("PK"));
    // One log row covers both tables and names them in request order. The billflag of 100 is
    // stored as its logflag.
    EXPECT_EQ(scalar(QStringLiteral("select opcontent||'|'||logflag from xt_log")).toString(),
              QStringLiteral("【修改】系统设置、编号设置|100"));
}

// The first save is refused because YG0001 is already taken in the fresh data file. The second
// leaves the code to the engine and succeeds, which shows that a refusal does not block later
// saves.
TEST_F(SaveEngineTest, DuplicateStaffCodeIsRefusedWithItsText)
{
    SaveRequest request;
    for (const auto &[key, value] :
         {std::pair{"modalflag", "0"}, {"billflag", "201"}, {"updateflag", "1"}, {"m_tbname", "aa_staff"},
          {"m_fldname", "name"}, {"m_content", "'张三'"}, {"m_pkname", "staffid"}, {"m_pkid", "0"},
          {"m_billcodde", "YG0001"}, {"m_billid", "3"}, {"d_tbcnt", "0"}, {"m_checkfld", "tablecode='YG0001'"}})
        AddJsonPair(request, QString::fromUtf8(key), QString::fromUtf8(value));
    // The dump covers the schema and the rows of the ordinary tables, key counters included, so
    // equal dumps mean the refused save left no trace in any of them.
    const QString before = dumpDatabase();
    const SaveReply reply = SaveBillData(request);
    EXPECT_EQ(reply.value(QStringLiteral("msg")).toString(), QStringLiteral("员工编号重复！"));
    EXPECT_EQ(reply.value(QStringLiteral("m_pkid")).toInt(), 0);
    EXPECT_EQ(dumpDatabase(), before);
    // A duplicate is an answer to the user and not an engine failure, so it must not appear in the
    // error log under the code used for failed saves.
    EXPECT_FALSE(ErrorLogText().contains(QStringLiteral("B_10000")));

    // With an empty code the engine applies the staff rule and gives YG0002, the number after the
    // taken YG0001. The check condition now looks for the name, which is still free because the
    // first save stored nothing.
    request[QStringLiteral("m_billcodde")] = QString();
    request[QStringLiteral("m_checkfld")] = QStringLiteral("name='张三'");
    const SaveReply saved = SaveBillData(request);
    EXPECT_EQ(saved.value(QStringLiteral("msg")).toString(), QString());
    EXPECT_EQ(saved.value(QStringLiteral("m_billcode")).toString(), QStringLiteral("YG0002"));
    EXPECT_EQ(count(QStringLiteral("xt_log")), 0);
}

// The staff editor sends its code as SQL text, quotes doubled, like every other value: the typed
// code is stored, and the duplicate check of the next save with that code finds it.
TEST_F(SaveEngineTest, TypedCodeWithAQuoteIsStoredAsTypedAndFoundAgain)
{
    // The quote is doubled for both places that carry the code: YG'01 travels as YG''01 in
    // m_billcodde and inside the condition of m_checkfld. The table and the reply hold the
    // single-quoted form again.
    const QString typed = QStringLiteral("YG'01");
    SaveRequest request;
    for (const auto &[key, value] :
         {std::pair{"modalflag", "0"}, {"billflag", "201"}, {"updateflag", "1"}, {"m_tbname", "aa_staff"},
          {"m_fldname", "name"}, {"m_content", "'李四'"}, {"m_pkname", "staffid"}, {"m_pkid", "0"},
          {"m_billid", "3"}, {"d_tbcnt", "0"}})
        AddJsonPair(request, QString::fromUtf8(key), QString::fromUtf8(value));
    AddJsonPair(request, QStringLiteral("m_billcodde"), EscapeSqlText(typed));
    AddJsonPair(request, QStringLiteral("m_checkfld"), QStringLiteral("tablecode='%1'").arg(EscapeSqlText(typed)));

    const SaveReply saved = SaveBillData(request);
    EXPECT_EQ(saved.value(QStringLiteral("msg")).toString(), QString());
    EXPECT_EQ(saved.value(QStringLiteral("m_billcode")).toString(), typed);
    EXPECT_EQ(scalar(QStringLiteral("select tablecode from aa_staff where name='李四'")).toString(), typed);

    const QString before = dumpDatabase();
    // The same request is sent a second time unchanged. Its condition matched no row at first and
    // now finds the one just stored, so the save is refused with the duplicate message.
    const SaveReply again = SaveBillData(request);
    EXPECT_EQ(again.value(QStringLiteral("msg")).toString(), QStringLiteral("员工编号重复！"));
    EXPECT_EQ(again.value(QStringLiteral("m_pkid")).toInt(), 0);
    EXPECT_EQ(dumpDatabase(), before);
}

// A delete entry that is missing from the request is skipped, but it keeps its number: the next
// table's entries are still the ones meant for it.
TEST_F(SaveEngineTest, MissingDeleteEntryIsSkippedButCounted)
{
    ASSERT_EQ(saveNewSlip(QStringLiteral("甲公司"), {{QStringLiteral("A1"), QStringLiteral("a"), {}, 1, 1, {}},
                                                   {QStringLiteral("A2"), QStringLiteral("b"), {}, 1, 2, {}},
                                                   {QStringLiteral("A3"), QStringLiteral("c"), {}, 1, 3, {}}})
                  .value(QStringLiteral("msg")).toString(),
              QString());
    // The delete entries are put together by hand, because the counts and the entries have to
    // disagree. Both tables are ss_saledetail, so a single query shows which entries took effect.
    SaveRequest request = slipRequest(QStringLiteral("0"), 1, QString(), QString());
    request[QStringLiteral("d_tbcnt")] = QStringLiteral("2");
    for (const int table : {0, 1}) {
        const QString suffix = QString::number(table);
        request.insert(QStringLiteral("detailtbname") + suffix, QStringLiteral("ss_saledetail"));
        request.insert(QStringLiteral("insertcnt") + suffix, 0);
        request.insert(QStringLiteral("editcnt") + suffix, 0);
    }
    request.insert(QStringLiteral("delcnt0"), 2);
    request.insert(QStringLiteral("deldata0"), QJsonArray{QStringLiteral("saledetailid=1")});
    request.insert(QStringLiteral("delcnt1"), 1);
    request.insert(QStringLiteral("deldata2"), QJsonArray{QStringLiteral("saledetailid=3")});

    const SaveReply reply = SaveBillData(request);
    EXPECT_EQ(reply.value(QStringLiteral("msg")).toString(), QString());
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(saledetailid) from ss_saledetail")).toString(), QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("select opcontent from xt_log order by logid desc limit 1")).toString(),
              QStringLiteral("【删除】明细"));
}

// One amount that cannot be stored, placed either in a new line or in the header. The other amount
// is an ordinary 1, so each case has one source for the refusal.
struct NotFiniteCase {
    const char *name;
    double qty;          // of a new line
    const char *header;  // the header's totalamt as the writer wrote it
    const char *field;   // named in the log
};

// SaveEngineTest already derives from the test base class, so the parameter is added through
// WithParamInterface. TestWithParam would bring in that base a second time.
class NotFiniteAmounts : public SaveEngineTest, public ::testing::WithParamInterface<NotFiniteCase> {};

// A nan or infinite amount is never stored: not as NULL, not as an infinity.
TEST_P(NotFiniteAmounts, AreRefusedAndTheFieldLogged)
{
    const NotFiniteCase c = GetParam();
    db::MemTable lines = lineTable();
    // The price is 1, so amt is as little finite as qty. The line cases look for qty in the log,
    // the field that comes first in the table.
    appendLine(lines, {QStringLiteral("A1"), QStringLiteral("a"), {}, c.qty, 1, {}});
    // The header amount goes in without quotes, as a bare word or number in the value list, the
    // way a formatted double would appear there.
    SaveRequest request = slipRequest(QStringLiteral("1"), 0, QStringLiteral("kh_name,totalamt"),
                                      QStringLiteral("'x',%1").arg(QString::fromUtf8(c.header)));
    BuildDetailChangeSet(lines, request, 0, QStringLiteral("ss_saledetail"), QStringLiteral("saledetailid"));
    const QString before = dumpDatabase();
    const SaveReply reply = SaveBillData(request);
    EXPECT_EQ(reply.value(QStringLiteral("msg")).toString(), QStringLiteral("保存失败！"));
    EXPECT_EQ(reply.value(QStringLiteral("m_pkid")).toInt(), 0);
    EXPECT_EQ(dumpDatabase(), before);
    const QString log = ErrorLogText();
    EXPECT_TRUE(log.contains(QStringLiteral("[B_10000]")));
    EXPECT_TRUE(log.contains(QString::fromUtf8(c.field))) << log.toStdString();
}

// The text 1e999 is beyond the largest double, about 1.8e308, so it reads as infinity although it
// looks like an ordinary number. The last argument names each test after its case; such names have
// to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Amounts, NotFiniteAmounts,
    ::testing::Values(NotFiniteCase{"LineNan", std::nan(""), "1", "ss_saledetail.qty"},
                      NotFiniteCase{"LineInfinity", std::numeric_limits<double>::infinity(), "1", "ss_saledetail.qty"},
                      NotFiniteCase{"LineMinusInfinity", -std::numeric_limits<double>::infinity(), "1",
                                    "ss_saledetail.qty"},
                      NotFiniteCase{"HeaderNan", 1, "nan", "ss_sale.totalamt"},
                      NotFiniteCase{"HeaderBeyondADouble", 1, "1e999", "ss_sale.totalamt"}),
    [](const ::testing::TestParamInfo<NotFiniteCase> &info) { return std::string(info.param.name); });

// Covers the edit path, while the cases above go through inserts. Only amt is made infinite and
// qty stays 1, so the log has to name amt.
TEST_F(SaveEngineTest, NotFiniteAmountOfAChangedLineIsRefused)
{
    saveNewSlip(QStringLiteral("甲公司"), {{QStringLiteral("A1"), QStringLiteral("a"), {}, 1, 1, {}}});
    db::MemTable lines = savedLines(1);
    lines.setValue(0, QStringLiteral("amt"), std::numeric_limits<double>::infinity());
    SaveRequest request = slipRequest(QStringLiteral("0"), 1, QString(), QString());
    BuildDetailChangeSet(lines, request, 0, QStringLiteral("ss_saledetail"), QStringLiteral("saledetailid"));
    const QString before = dumpDatabase();
    EXPECT_EQ(SaveBillData(request).value(QStringLiteral("msg")).toString(), QStringLiteral("保存失败！"));
    EXPECT_EQ(dumpDatabase(), before);
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("ss_saledetail.amt")));
}

// A request without one of its keys used to throw out of the engine to its caller.
TEST_F(SaveEngineTest, MissingRequestKeyIsAReportedFailure)
{
    SaveRequest request = slipRequest(QStringLiteral("1"), 0, QStringLiteral("kh_name"), QStringLiteral("'x'"));
    request.remove(QStringLiteral("m_checkfld"));
    const QString before = dumpDatabase();
    SaveReply reply;
    // The assignment sits inside the macro so that the reply is still available to the checks that
    // follow. A failure has to arrive as a reply with a message and key 0.
    EXPECT_NO_THROW(reply = SaveBillData(request));
    EXPECT_EQ(reply.value(QStringLiteral("msg")).toString(), QStringLiteral("保存失败！"));
    EXPECT_EQ(reply.value(QStringLiteral("m_pkid")).toInt(), 0);
    EXPECT_EQ(dumpDatabase(), before);
    // The log has to name the absent key, which tells this failure from others that give the user
    // the same general message.
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("m_checkfld")));
}

// A counted detail row that is missing from the request used to be skipped silently.
TEST_F(SaveEngineTest, MissingDetailRowFailsTheSave)
{
    db::MemTable lines = lineTable();
    appendLine(lines, {QStringLiteral("A1"), QStringLiteral("a"), {}, 1, 1, {}});
    appendLine(lines, {QStringLiteral("A2"), QStringLiteral("b"), {}, 1, 1, {}});
    SaveRequest request = slipRequest(QStringLiteral("1"), 0, QStringLiteral("kh_name"), QStringLiteral("'x'"));
    BuildDetailChangeSet(lines, request, 0, QStringLiteral("ss_saledetail"), QStringLiteral("saledetailid"));
    // The request still counts two inserts while one of them is gone. Unlike a delete entry, which
    // is skipped, a lost insert would leave the slip short of a line, so the whole save has to
    // fail.
    request.remove(QStringLiteral("insertdata1"));
    const QString before = dumpDatabase();
    EXPECT_EQ(SaveBillData(request).value(QStringLiteral("msg")).toString(), QStringLiteral("保存失败！"));
    EXPECT_EQ(dumpDatabase(), before);
}

// A failure in the middle of a save leaves the data file exactly as it was: header, first lines,
// new payee and items, key counters and log row all vanish together.
TEST_F(SaveEngineTest, FailureInTheMiddleLeavesTheDatabaseAsItWas)
{
    // The trigger fires for the line named BOOM alone, so the header and the first line are
    // written before the failure. In SQLite raise(abort) takes back just the statement that
    // failed; undoing the earlier ones is left to the engine's own rollback.
    exec(QStringLiteral("create trigger injected_failure before insert on ss_saledetail when new.name='BOOM' "
                        "begin select raise(abort,'injected failure'); end"));
    // The dump includes the schema, so it has to be taken after the trigger is created. Taken
    // earlier, it would differ from the later dump by the trigger itself.
    const QString before = dumpDatabase();
    const SaveReply reply = saveNewSlip(QStringLiteral("新单位"), {{QString(), QStringLiteral("新项目"), QStringLiteral("箱"), 1, 1, {}},
                                                                 {QStringLiteral("N2"), QStringLiteral("BOOM"), {}, 1, 1, {}},
                                                                 {QStringLiteral("N3"), QStringLiteral("later"), {}, 1, 1, {}}});
    EXPECT_EQ(reply.value(QStringLiteral("msg")).toString(), QStringLiteral("保存失败！"));
    EXPECT_EQ(reply.value(QStringLiteral("m_pkid")).toInt(), 0);
    // The reply still carries the number the slip would have had, although nothing was stored
    // under it. A caller has to judge success by msg or m_pkid and not by the presence of a
    // number.
    EXPECT_EQ(reply.value(QStringLiteral("m_billcode")).toString(), QStringLiteral("FK-20230727-0001"));
    EXPECT_EQ(dumpDatabase(), before);
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("[B_10000] [0_-1_0]")));
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("injected failure")));
}

// A payee that cannot be added is logged and the slip still saved; what the payee step had written
// (its key counter) is undone with it instead of being left half done.
TEST_F(SaveEngineTest, FailedPayeeIsUndoneAndTheSlipSaved)
{
    // The trigger refuses each new payee, so the payee step fails after it has taken a key. The
    // checks below expect no counter row for aa_company, while the slip and its item are stored.
    exec(QStringLiteral("create trigger no_new_payee before insert on aa_company "
                        "begin select raise(abort,'payee refused'); end"));
    const SaveReply reply = saveNewSlip(QStringLiteral("乙公司"), {{QStringLiteral("A1"), QStringLiteral("a"), {}, 1, 1, {}}});
    EXPECT_EQ(reply.value(QStringLiteral("msg")).toString(), QString());
    EXPECT_EQ(count(QStringLiteral("ss_sale")), 1);
    EXPECT_EQ(count(QStringLiteral("aa_company")), 0);
    EXPECT_EQ(count(QStringLiteral("xt_tablekey"), QStringLiteral("tablename='aa_company'")), 0);
    EXPECT_EQ(count(QStringLiteral("aa_goods")), 1);
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("[B_10008]")));
}

// The payee code comes from numbering rule 2, which is deleted here, while the slip uses rule 4
// and can still be numbered. The payee is then left out and logged, and the slip is saved without
// it.
TEST_F(SaveEngineTest, PayeeWithoutANumberingRuleIsNotAddedWithAnEmptyCode)
{
    exec(QStringLiteral("delete from xt_billconfig where billconfigid=2"));
    const SaveReply reply = saveNewSlip(QStringLiteral("丙公司"), {{QStringLiteral("A1"), QStringLiteral("a"), {}, 1, 1, {}}});
    EXPECT_EQ(reply.value(QStringLiteral("msg")).toString(), QString());
    EXPECT_EQ(count(QStringLiteral("ss_sale")), 1);
    EXPECT_EQ(count(QStringLiteral("aa_company")), 0);
    EXPECT_EQ(count(QStringLiteral("aa_company"), QStringLiteral("ifnull(tablecode,'')=''")), 0);
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("[B_10008]")));
}

// Checks the SQL text of one edit, one delete and one insert built from a table with a field of
// each type, without running any of it.
TEST_F(SaveEngineTest, DeltaSqlEncodesEachFieldType)
{
    db::MemTable table;
    table.addField(QStringLiteral("saledetailid"), db::FieldType::Integer);
    table.addField(QStringLiteral("goodsid"), db::FieldType::Integer);
    table.addField(QStringLiteral("name"), db::FieldType::Text);
    table.addField(QStringLiteral("qty"), db::FieldType::Float);
    table.addField(QStringLiteral("billdate"), db::FieldType::Date);
    table.addField(QStringLiteral("stamp"), db::FieldType::DateTime);
    table.addField(QStringLiteral("flag"), db::FieldType::Boolean);
    table.addField(QStringLiteral("pic"), db::FieldType::Blob);
    table.addField(QStringLiteral("by_type"), db::FieldType::Text);
    table.addField(QStringLiteral("note"), db::FieldType::Text);
    // Row 7 becomes the edit and row 8 the delete. Loaded rows count as unchanged, so what is done
    // to them after this call decides which list they end up in.
    table.loadRows({{7, 3, QStringLiteral("a"), 1.5, QStringLiteral("2023-07-01"), QString(), 0, QByteArray("x"),
                     QStringLiteral("t"), QStringLiteral("n")},
                    {8, 4, QStringLiteral("b"), 2.0, QVariant(), QVariant(), 1, QVariant(), QVariant(), QVariant()}});
    table.setValue(0, QStringLiteral("note"), QVariant());
    table.setValue(0, QStringLiteral("billdate"), QVariant());
    table.deleteRow(1);
    table.append();
    table.setFieldValue(QStringLiteral("goodsid"), 0);
    table.setFieldValue(QStringLiteral("name"), QStringLiteral("O'Neil"));
    table.setFieldValue(QStringLiteral("qty"), 0.1);
    table.setFieldValue(QStringLiteral("billdate"), QDate(2023, 7, 27));
    table.setFieldValue(QStringLiteral("stamp"), QDateTime(QDate(2023, 7, 27), QTime(8, 5, 9)));
    table.setFieldValue(QStringLiteral("flag"), true);
    table.post();

    const DeltaSql delta = BuildDeltaSql(table, QStringLiteral("saledetailid"));
    ASSERT_EQ(delta.inserts.size(), 1);
    // The key column is left out of the insert, and so are pic, by_type and note, which were never
    // set. The goodsid of 0 turns into null, the quote is doubled, 0.1 is written without rounding
    // noise and true becomes 1.
    EXPECT_EQ(delta.inserts[0], (QStringList{QStringLiteral("goodsid,name,qty,billdate,stamp,flag"),
                                             QStringLiteral("null,'O''Neil',0.1,'2023-07-27','2023-07-27 08:05:09',1"),
                                             QStringLiteral("saledetailid=0"), QString(), QStringLiteral("saledetailid")}));
    ASSERT_EQ(delta.edits.size(), 1);
    // An edit lists unchanged fields too, such as goodsid=3. The date set to null gives
    // billdate=null, while the stamp loaded as an empty text gives ''. The blob, the by_ field and
    // the note set to null do not appear.
    EXPECT_EQ(delta.edits[0], (QStringList{QStringLiteral("goodsid=3,name='a',qty=1.5,billdate=null,stamp='',flag=0"),
                                           QStringLiteral("saledetailid=7"), QStringLiteral("saledetailid=0"),
                                           QStringLiteral("saledetailid=7")}));
    EXPECT_EQ(delta.deletes, (QList<QStringList>{{QStringLiteral("saledetailid=8")}}));
}

// The change sets belong to their request: two requests built side by side number their rows each
// from 0, and a second table of one request numbers on.
TEST_F(SaveEngineTest, ChangeSetsBelongToTheirRequest)
{
    db::MemTable first = lineTable();
    appendLine(first, {QStringLiteral("A1"), QStringLiteral("a"), {}, 1, 1, {}});
    db::MemTable second = lineTable();
    appendLine(second, {QStringLiteral("B1"), QStringLiteral("b"), {}, 1, 1, {}});
    appendLine(second, {QStringLiteral("B2"), QStringLiteral("c"), {}, 1, 1, {}});

    SaveRequest one;
    SaveRequest two;
    BuildDetailChangeSet(first, one, 0, QStringLiteral("ss_saledetail"), QStringLiteral("saledetailid"));
    BuildDetailChangeSet(second, two, 0, QStringLiteral("ss_saledetail"), QStringLiteral("saledetailid"));
    EXPECT_EQ(one.value(QStringLiteral("insertcnt0")).toInt(), 1);
    EXPECT_TRUE(one.contains(QStringLiteral("insertdata0")));
    EXPECT_FALSE(one.contains(QStringLiteral("insertdata1")));
    EXPECT_TRUE(two.contains(QStringLiteral("insertdata0")));
    EXPECT_TRUE(two.contains(QStringLiteral("insertdata1")));

    // The first table used insertdata0 of this request, so the two rows of the second table become
    // insertdata1 and insertdata2. The row with 'c' is therefore found in insertdata2, where
    // element 1 is the value list.
    BuildDetailChangeSet(second, one, 1, QStringLiteral("ss_saledetail"), QStringLiteral("saledetailid"));
    EXPECT_EQ(one.value(QStringLiteral("insertcnt1")).toInt(), 2);
    EXPECT_TRUE(one.value(QStringLiteral("insertdata2")).toArray().at(1).toString().contains(QStringLiteral("'c'")));
    EXPECT_EQ(one.value(QStringLiteral("detailtbname1")).toString(), QStringLiteral("ss_saledetail"));
    // Building a change set leaves the table's pending changes in place. That is also what lets
    // the table second serve both requests in this test.
    EXPECT_EQ(first.changeCount(), 1);
}

// Each entry of values becomes one row of a table with the single column tablecode. An empty
// expected text means that no row is reported.
struct EmptyRowCase {
    QVariantList values;
    const char *column;
    const char *expected;
};

class CheckEmptyDetailRowsTest : public ::testing::TestWithParam<EmptyRowCase> {};

// Rows are counted from 1 in the message, and the first empty one ends the search: for A, an empty
// text and a null the answer names row 2 and says nothing of row 3.
TEST_P(CheckEmptyDetailRowsTest, NamesTheFirstEmptyRow)
{
    db::MemTable table;
    table.addField(QStringLiteral("tablecode"));
    QList<QVariantList> rows;
    for (const QVariant &value : GetParam().values)
        rows << QVariantList{value};
    table.loadRows(rows);
    EXPECT_EQ(CheckEmptyDetailRows(QStringLiteral("付款明细"), table, QString::fromUtf8(GetParam().column)),
              QString::fromUtf8(GetParam().expected));
}

// An empty text and a null both count as empty. A column the table does not have gives no message
// even though the row is empty, and neither does a table without rows.
INSTANTIATE_TEST_SUITE_P(
    Rows, CheckEmptyDetailRowsTest,
    ::testing::Values(EmptyRowCase{{QStringLiteral("A"), QStringLiteral("B")}, "tablecode", ""},
                      EmptyRowCase{{QStringLiteral("A"), QString(), QVariant()}, "tablecode", "付款明细：第(2)行为空，请删除！"},
                      EmptyRowCase{{QVariant()}, "tablecode", "付款明细：第(1)行为空，请删除！"},
                      EmptyRowCase{{QVariant()}, "name", ""}, EmptyRowCase{{}, "tablecode", ""}));

// The calls are nested, so the outer one works on what the inner one returned. Comparing addresses
// proves that both keys went into the caller's object and not into a copy.
TEST(AddJsonPair, AddsAStringAndReturnsTheSameObject)
{
    QJsonObject object;
    QJsonObject &same = AddJsonPair(AddJsonPair(object, QStringLiteral("a"), QStringLiteral("1")), QStringLiteral("b"),
                                    QStringLiteral("中文"));
    EXPECT_EQ(&same, &object);
    EXPECT_TRUE(object.value(QStringLiteral("a")).isString());
    EXPECT_EQ(object.value(QStringLiteral("b")).toString(), QStringLiteral("中文"));
}

} // namespace

namespace {

// Slips numbered by hand or by a window's proposal, against slips stored meanwhile.
class SlipNumberTest : public SaveEngineTest
{
protected:
    // Writes a slip straight into the table, past the engine, so no log row appears and xt_log
    // shows the engine's own saves alone. In an empty table the first slip gets key 1001, then
    // 1002 and so on, and the edit test relies on these keys.
    void storeSlip(const QString &code, int billType = 0)
    {
        // Keys the engine's counter has not reached: slips written by another program's copy.
        exec(QStringLiteral("insert into ss_sale(saleid,billcode,billtype,kh_name)values("
                            "(select ifnull(max(saleid),1000)+1 from ss_sale),?1,?2,'先存的')"),
             {code, billType});
    }

    // A new slip without lines. The change set is still built from an empty table, because the
    // header announces one detail table. The code goes in as SQL text exactly as given, so a
    // caller has to double its quotes.
    static SaveRequest numberedSlip(const QString &code, bool proposed)
    {
        SaveRequest request = slipRequest(QStringLiteral("1"), 0, QStringLiteral("billdate,billtype,kh_name"),
                                          QStringLiteral("'2023-07-27',0,'新单'"));
        AddJsonPair(request, QStringLiteral("m_billcodde"), code);
        // Decides what happens when the number is taken: a proposed number gives way to the next
        // free one, while a typed number is refused with a message.
        AddJsonPair(request, QStringLiteral("m_billcodeproposed"), proposed ? QStringLiteral("1") : QStringLiteral("0"));
        BuildDetailChangeSet(lineTable(), request, 0, QStringLiteral("ss_saledetail"), QStringLiteral("saledetailid"));
        return request;
    }
};

// One save against slips that are already stored. The expected result is either a number in
// storedAs with an empty message, or a message with an empty storedAs.
struct NumberCase {
    const char *name;
    const char *code;  // sent with the slip; empty lets the engine number it
    bool proposed;
    QList<QPair<QString, int>> stored;  // code and kind of the slips saved meanwhile
    const char *message;
    const char *storedAs;  // the number the new slip holds; empty when it was refused
};

class SlipNumbers : public SlipNumberTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(SlipNumbers, NeverShareANumber)
{
    const NumberCase c = GetParam();
    for (const auto &[code, kind] : c.stored)
        storeSlip(code, kind);
    const SaveReply reply = SaveBillData(numberedSlip(QString::fromUtf8(c.code), c.proposed));
    EXPECT_EQ(reply.value(QStringLiteral("msg")).toString(), QString::fromUtf8(c.message)) << ErrorLogText().toStdString();
    const QString storedAs = QString::fromUtf8(c.storedAs);
    // Looks for the new slip by its payee, so the slips stored beforehand do not interfere. The
    // query gives an empty text when there is no such slip, which matches the storedAs of a
    // refused case.
    EXPECT_EQ(scalar(QStringLiteral("select ifnull(group_concat(billcode),'') from ss_sale where kh_name='新单'")).toString(),
              storedAs);
    if (storedAs.isEmpty()) {
        EXPECT_EQ(count(QStringLiteral("xt_log")), 0) << "a refused slip writes no log row";
    } else {
        EXPECT_EQ(reply.value(QStringLiteral("m_billcode")).toString(), storedAs);
        EXPECT_EQ(scalar(QStringLiteral("select billcode from xt_log")).toString(), storedAs);
    }
    // Counts the numbers and subtracts the distinct ones; anything above 0 means that two slips
    // share a number.
    EXPECT_EQ(scalar(QStringLiteral("select count(*)-count(distinct billcode) from ss_sale")).toInt(), 0);
}

// A number is taken whichever kind of slip holds it: with 0001 held by kind 0 and 0002 and 0003 by
// kind 1, a proposed 0001 ends as 0004. In the quote case the four quotes sent stand for two, so
// FK''01 is stored and does not clash with the existing FK'01.
INSTANTIATE_TEST_SUITE_P(
    Saves, SlipNumbers,
    ::testing::Values(
        NumberCase{"ProposedAndFree", "FK-20230727-0001", true, {}, "", "FK-20230727-0001"},
        NumberCase{"ProposedButTakenMeanwhile", "FK-20230727-0001", true, {{"FK-20230727-0001", 0}}, "",
                   "FK-20230727-0002"},
        NumberCase{"ProposedAndTheNextHeldByASlipOfTheOtherKind", "FK-20230727-0001", true,
                   {{"FK-20230727-0001", 0}, {"FK-20230727-0002", 1}, {"FK-20230727-0003", 1}}, "",
                   "FK-20230727-0004"},
        NumberCase{"TypedAndFree", "手工-7", false, {{"手工-6", 0}}, "", "手工-7"},
        NumberCase{"TypedButTaken", "FK-20230727-0001", false, {{"FK-20230727-0001", 0}}, "单据编号重复！", ""},
        NumberCase{"TypedButTakenInOtherCase", "fk-x", false, {{"FK-X", 1}}, "单据编号重复！", ""},
        NumberCase{"NoneSentTheRuleNumbersPastTakenOnes", "", false, {{"FK-20230727-0001", 0}, {"FK-20230727-0002", 1}}, "",
                   "FK-20230727-0003"},
        // Blanks around a number are no part of it; a number that differs from a stored one only by
        // them or by letter case is that number.
        NumberCase{"TypedWithBlanksIsStoredWithout", " 手工-8\t", false, {{"手工-7", 0}}, "", "手工-8"},
        NumberCase{"TypedLookAlikeIsTaken", "fk-20230727-0001　", false, {{"FK-20230727-0001", 0}}, "单据编号重复！", ""},
        // The code comes as SQL text, its quotes doubled.
        NumberCase{"QuotesSentDoubledAreStoredSingle", "FK''''01", false, {{"FK'01", 0}}, "", "FK''01"},
        NumberCase{"StoredLookAlikeHoldsTheProposedNumber", "FK-20230727-0001", true, {{" FK-20230727-0001", 0}}, "",
                   "FK-20230727-0002"},
        // A running part longer than the rule's width leaves the rule in its width.
        NumberCase{"LongTypedNumberLeavesTheRuleInItsWidth", "", false,
                   {{"FK-20230727-1000000000000000000", 0}, {"FK-20230727-999999999999999999", 0}}, "",
                   "FK-20230727-0001"}),
    [](const ::testing::TestParamInfo<NumberCase> &info) { return std::string(info.param.name); });

// The slips get the keys 1001 for A-1, 1002 for B-1, and 1003 and 1004 for the two D-1. An edit
// compares its number with the other slips but accepts the one the slip already holds.
TEST_F(SlipNumberTest, AnEditedSlipKeepsItsNumberButCannotTakeAnother)
{
    storeSlip(QStringLiteral("A-1"));
    storeSlip(QStringLiteral("B-1"));
    // An older file may hold one number twice; those slips stay editable under it.
    storeSlip(QStringLiteral("D-1"));
    storeSlip(QStringLiteral("D-1"));
    // The number travels twice: as an assignment in the content, which writes it, and in
    // m_billcodde. The codes used here contain no quotes, so the second can be sent as it is.
    const auto edit = [](qint64 id, const QString &code) {
        SaveRequest request = slipRequest(QStringLiteral("2"), id, QString(),
                                          QStringLiteral("billcode=%1,m_remark='改'").arg(SqlTextLiteral(code)));
        AddJsonPair(request, QStringLiteral("m_billcodde"), code);
        BuildDetailChangeSet(lineTable(), request, 0, QStringLiteral("ss_saledetail"), QStringLiteral("saledetailid"));
        return SaveBillData(request).value(QStringLiteral("msg")).toString();
    };
    EXPECT_EQ(edit(1002, QStringLiteral("a-1")), QStringLiteral("单据编号重复！"));
    // The remark was part of the refused edit. Finding B-1 with nothing behind it shows that the
    // whole edit was dropped and not just its number.
    EXPECT_EQ(scalar(QStringLiteral("select billcode||ifnull(m_remark,'') from ss_sale where saleid=1002")).toString(),
              QStringLiteral("B-1"));
    EXPECT_EQ(edit(1002, QStringLiteral("B-2")), QString());
    EXPECT_EQ(edit(1001, QStringLiteral("a-1")), QString()) << "a change of case only is the slip's own number";
    // Slip 1003 holds D-1 as well, yet 1004 may be saved under it because its own number has not
    // changed.
    EXPECT_EQ(edit(1004, QStringLiteral("D-1")), QString());
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(billcode||m_remark) from ss_sale where m_remark is not null")).toString(),
              QStringLiteral("a-1改,B-2改,D-1改"));
}

// A number typed by hand is saved and kept unique however long it is.
TEST_F(SlipNumberTest, ANumberOfAnyLengthIsSavedAndKeptUnique)
{
    // Three characters of prefix and 997 digits make a number of 1000 characters.
    const QString code = QStringLiteral("FK-") + QString(997, u'7');
    EXPECT_EQ(SaveBillData(numberedSlip(code, false)).value(QStringLiteral("msg")).toString(), QString())
        << ErrorLogText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select billcode from ss_sale where kh_name='新单'")).toString(), code);
    // The second save writes the prefix in full width and keeps the same digits. It has to count
    // as the same number, so the comparison covers the whole text after folding, at this length
    // too.
    EXPECT_EQ(SaveBillData(numberedSlip(QStringLiteral("ＦＫ－") + code.mid(3), false)).value(QStringLiteral("msg")).toString(),
              QStringLiteral("单据编号重复！"));
    EXPECT_EQ(count(QStringLiteral("ss_sale")), 1);
}

// The code is the inside of a quoted SQL literal. A text with a quote left single was written
// against another convention: the save fails and is logged, and no code nobody typed is stored.
TEST_F(SlipNumberTest, ACodeWithAQuoteNotDoubledFailsTheSave)
{
    // Each text leaves one quote without a partner. In FK''01' the first two form a pair and the
    // last stands alone, so a check that merely looks for a doubled quote would let it through.
    for (const QString &sent : {QStringLiteral("FK'01"), QStringLiteral("'"), QStringLiteral("FK''01'")}) {
        SCOPED_TRACE(sent.toStdString());
        const QString before = dumpDatabase();
        const SaveReply reply = SaveBillData(numberedSlip(sent, false));
        EXPECT_EQ(reply.value(QStringLiteral("msg")).toString(), QStringLiteral("保存失败！"));
        EXPECT_EQ(reply.value(QStringLiteral("m_pkid")).toInt(), 0);
        EXPECT_EQ(dumpDatabase(), before);
    }
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("[B_10000]")));
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("m_billcodde")));
}

// Four threads save with the same proposed number. Each save has to succeed, and the numbers have
// to run from 0001 to 0004 without a gap; which thread gets which number is left open.
TEST_F(SlipNumberTest, ConcurrentSavesOfOneProposedNumberTakeANumberEach)
{
    constexpr int Saves = 4;
    std::atomic<int> ready{0};
    std::vector<std::thread> savers;
    // Each thread writes to its own element, and the elements are read after the joins, so no lock
    // is needed. The messages are checked on the main thread.
    QStringList messages[Saves];
    for (int i = 0; i < Saves; ++i) {
        savers.emplace_back([&ready, &messages, i] {
            // The request is built before the thread reports ready, so the overlapping work is the
            // save itself. The loop then holds each thread until all four have arrived, which
            // makes the saves start close together.
            const SaveRequest request = numberedSlip(QStringLiteral("FK-20230727-0001"), true);
            ++ready;
            while (ready < Saves)
                std::this_thread::yield();
            // The message is appended to a list and not assigned to a string. A list with one
            // empty text means the save succeeded, while an empty list would mean the thread never
            // got this far.
            messages[i] << SaveBillData(request).value(QStringLiteral("msg")).toString();
        });
    }
    for (std::thread &saver : savers)
        saver.join();
    for (const QStringList &message : messages)
        EXPECT_EQ(message, QStringList{QString()});
    // The inner query sorts the numbers before they are joined, since the order in which the
    // threads stored their slips differs from run to run.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(billcode) from (select billcode from ss_sale order by billcode)")).toString(),
              QStringLiteral("FK-20230727-0001,FK-20230727-0002,FK-20230727-0003,FK-20230727-0004"));
}

} // namespace
