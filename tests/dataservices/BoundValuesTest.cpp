/*
 * Checks that values saved through SaveBillData end up in SQLite exactly as if their literals had
 * stood in the SQL text. The engine writes one table from a request, plain SQL writes a twin table
 * with the same literals, and the rows of both are compared by type and bits, so SQLite itself
 * supplies the expected result. The remaining tests cover the two steps below this:
 * ReadSqlLiteral, which sorts one item into a kind, and SplitSqlList, which cuts a list into
 * items.
 */
#include "DataTestSupport.h"

#include "core/data/SaveEngine.h"
#include "core/data/SqlLiterals.h"

#include <QJsonArray>

#include <bit>
#include <limits>

namespace {

// Literals whose storage is easy to get wrong: quotes, placeholders and commas inside texts, the
// double that is not 0.3, the smallest subnormal, integers beyond a double's precision and beyond
// 64 bits, a negative zero, numbers that underflow, texts that look like numbers.
const QStringList AwkwardLiterals = {
    QStringLiteral("'O''Neil'"),
    QStringLiteral("'?'"),
    QStringLiteral("'a,b?(c)''d'"),
    QStringLiteral("''"),
    QStringLiteral("'中文𠀀'"),
    QStringLiteral("'12'"),
    QStringLiteral("' 1.50 '"),
    QStringLiteral("0.30000000000000004"),
    QStringLiteral("5e-324"),
    QStringLiteral("9007199254740993"),
    QStringLiteral("-9223372036854775808"),
    QStringLiteral("9223372036854775807"),
    QStringLiteral("9223372036854775808"),
    QStringLiteral("123456789012345678901234567890"),
    QStringLiteral("-0.0"),
    QStringLiteral("0.0"),
    QStringLiteral("-0"),
    QStringLiteral("1.0"),
    QStringLiteral("-1.5e3"),
    QStringLiteral(".5"),
    QStringLiteral("1."),
    QStringLiteral("007"),
    QStringLiteral("1e-400"),
    QStringLiteral("-1e-400"),
    QStringLiteral("1.7976931348623157e308"),
    QStringLiteral("null"),
    QStringLiteral("NULL"),
    QStringLiteral("date('2023-07-27')"),
};

// The order matters: storedRows selects these names and both tests pair them with literals, one
// column for each affinity declared in the fixture's tables.
const QString Columns = QStringLiteral("t,r,i,n,x");

class BoundValuesTest : public DataFileTest
{
protected:
    BoundValuesTest()
    {
        // One column of each affinity, written by the engine and, as plain SQL text, by hand.
        for (const QString &table : {QStringLiteral("awkward"), QStringLiteral("awkward_text")})
            exec(QStringLiteral("create table %1(id integer primary key, pid integer, t text, r real, i integer, "
                                "n numeric, x)").arg(table));
    }

    // The count of 5 has to match the number of names in Columns. For .5 the result is
    // .5,.5,.5,.5,.5, so one row shows what each affinity makes of the literal.
    static QString sameValueFor(const QString &literal)
    {
        return QStringList(5, literal).join(QLatin1Char(','));
    }

    // A request with an empty main table name and a single detail table, awkward, whose rows
    // belong to pid 7. The three row counts start at 0, and a test raises the one it needs, so the
    // other kinds of change stay out of the save.
    SaveRequest detailRequest() const
    {
        SaveRequest request;
        for (const auto &[key, value] :
             {std::pair{"modalflag", "0"}, {"billflag", "0"}, {"updateflag", "0"}, {"m_tbname", ""},
              {"m_fldname", ""}, {"m_content", ""}, {"m_pkname", "pid"}, {"m_pkid", "7"}, {"m_billcodde", ""},
              {"m_billid", "0"}, {"d_tbcnt", "1"}, {"m_checkfld", ""}, {"detailtbname0", "awkward"}})
            AddJsonPair(request, QString::fromUtf8(key), QString::fromUtf8(value));
        request.insert(QStringLiteral("insertcnt0"), 0);
        request.insert(QStringLiteral("editcnt0"), 0);
        request.insert(QStringLiteral("delcnt0"), 0);
        return request;
    }

    // Type and exact bits of every stored value.
    QStringList storedRows(const QString &table)
    {
        db::Connection connection(DataConnDefName);
        db::Statement rows = connection.prepare(
            QStringLiteral("select id,pid,%1 from %2 order by id").arg(Columns, table));
        QStringList lines;
        while (rows.next()) {
            QStringList cells;
            for (int c = 0; c < rows.columnCount(); ++c) {
                const QVariant v = rows.value(c);
                // Doubles are written as their 64 bits in hex, because printed decimals could hide
                // a difference: 0.0 gives 0000000000000000 and -0.0 gives 8000000000000000. Other
                // values carry their type name, which keeps the text 12 apart from the integer 12.
                if (v.isNull())
                    cells << QStringLiteral("NULL");
                else if (v.typeId() == QMetaType::Double)
                    cells << QStringLiteral("real:%1").arg(std::bit_cast<quint64>(v.toDouble()), 16, 16, QLatin1Char('0'));
                else
                    cells << QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
            }
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }
};

// The literal 'a,b?(c)''d' repeated five times holds commas, a question mark and brackets inside
// quotes, so the engine must split the value list by SQL's quoting rules to get five values.
TEST_F(BoundValuesTest, InsertsStoreWhatTheLiteralsStore)
{
    SaveRequest request = detailRequest();
    request[QStringLiteral("insertcnt0")] = int(AwkwardLiterals.size());
    for (qsizetype n = 0; n < AwkwardLiterals.size(); ++n) {
        // The condition id=0 matches no row, since ids start at 1. The request names neither pid
        // nor a value for id; the rows equal the twin's only if the engine stores pid 7 and
        // numbers the ids 1, 2, 3 in request order.
        request.insert(QStringLiteral("insertdata%1").arg(n),
                       QJsonArray{Columns, sameValueFor(AwkwardLiterals[n]), QStringLiteral("id=0"), QString(),
                                  QStringLiteral("id")});
        exec(QStringLiteral("insert into awkward_text(%1,pid,id)values(%2,7,%3)")
                 .arg(Columns, sameValueFor(AwkwardLiterals[n]))
                 .arg(n + 1));
    }
    // An empty message means the save went through; stopping here keeps a refused save from
    // showing up as a confusing difference between the tables.
    ASSERT_EQ(SaveBillData(request).value(QStringLiteral("msg")).toString(), QString());
    EXPECT_EQ(storedRows(QStringLiteral("awkward")), storedRows(QStringLiteral("awkward_text")));
}

TEST_F(BoundValuesTest, UpdatesStoreWhatTheLiteralsStore)
{
    SaveRequest request = detailRequest();
    request[QStringLiteral("editcnt0")] = int(AwkwardLiterals.size());
    for (qsizetype n = 0; n < AwkwardLiterals.size(); ++n) {
        // Both tables start with the same non-null values, so an assignment that was skipped stays
        // visible as old or 1, even where the literal is null.
        for (const QString &table : {QStringLiteral("awkward"), QStringLiteral("awkward_text")})
            exec(QStringLiteral("insert into %1(id,pid,t,r,i,n,x)values(?1,7,'old',1,1,1,1)").arg(table), {n + 1});
        QStringList pairs;
        // Builds the assignment list, for the literal .5 the text t=.5,r=.5,i=.5,n=.5,x=.5, and
        // uses it unchanged both in the request and in the hand-written update.
        for (const QStringView column : QStringView(Columns).split(u','))
            pairs << column.toString() + QLatin1Char('=') + AwkwardLiterals[n];
        const QString key = QStringLiteral("id=%1").arg(n + 1);
        request.insert(QStringLiteral("editdata%1").arg(n),
                       QJsonArray{pairs.join(QLatin1Char(',')), key, QStringLiteral("id=0"), key});
        exec(QStringLiteral("update awkward_text set %1 where %2").arg(pairs.join(QLatin1Char(',')), key));
    }
    ASSERT_EQ(SaveBillData(request).value(QStringLiteral("msg")).toString(), QString());
    EXPECT_EQ(storedRows(QStringLiteral("awkward")), storedRows(QStringLiteral("awkward_text")));
}

// For the kinds Real, NegativeReal, NotFinite and Expression the expected value is text, not a
// number. NegativeReal leaves the sign to the kind: -2.5e-3 is expected as 2.5e-3.
struct LiteralCase {
    const char *item;
    SqlLiteral::Kind kind;
    QVariant value;
};

class ReadSqlLiteralTest : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(ReadSqlLiteralTest, ReadsTheLiteralAsSqliteDoes)
{
    // A literal points into the text it was read from.
    const QString item = QString::fromUtf8(GetParam().item);
    const SqlLiteral literal = ReadSqlLiteral(item);
    EXPECT_EQ(literal.kind, GetParam().kind);
    EXPECT_EQ(literal.value(), GetParam().value);
}

// The limits are those of a 64-bit integer and a double. -9223372036854775808 is still an integer,
// the same digits without the sign are one too large and become Real, and 1e309 exceeds the
// largest double, about 1.8e308. Whatever is no complete single literal, such as an unclosed
// quote, 1e or a blank after the sign, stays an Expression with its text unchanged.
INSTANTIATE_TEST_SUITE_P(
    Items, ReadSqlLiteralTest,
    ::testing::Values(LiteralCase{"'O''Neil'", SqlLiteral::Text, QStringLiteral("O'Neil")},
                      LiteralCase{"'a''", SqlLiteral::Expression, QStringLiteral("'a''")},
                      LiteralCase{"'a'||'b'", SqlLiteral::Expression, QStringLiteral("'a'||'b'")},
                      LiteralCase{"Null", SqlLiteral::Null, QVariant()},
                      LiteralCase{"-42", SqlLiteral::Integer, qint64(-42)},
                      LiteralCase{"-9223372036854775808", SqlLiteral::Integer, std::numeric_limits<qint64>::min()},
                      LiteralCase{"9223372036854775808", SqlLiteral::Real, QStringLiteral("9223372036854775808")},
                      LiteralCase{"-2.5e-3", SqlLiteral::NegativeReal, QStringLiteral("2.5e-3")},
                      LiteralCase{"nan", SqlLiteral::NotFinite, QStringLiteral("nan")},
                      LiteralCase{"-inf", SqlLiteral::NotFinite, QStringLiteral("-inf")},
                      LiteralCase{"1e309", SqlLiteral::NotFinite, QStringLiteral("1e309")},
                      LiteralCase{"1e", SqlLiteral::Expression, QStringLiteral("1e")},
                      LiteralCase{"- 1", SqlLiteral::Expression, QStringLiteral("- 1")},
                      LiteralCase{"0x10", SqlLiteral::Expression, QStringLiteral("0x10")}));

TEST(SplitSqlList, SplitsOnlyAtCommasOutsideQuotesAndBrackets)
{
    // Of the six commas only three separate items: those inside the single quotes, the brackets
    // and the double quotes belong to their item. Blanks around an item are dropped, the quotes
    // are kept.
    const QList<QStringView> items = SplitSqlList(u" 'a,b' , f(1,2),\"c,d\" ,3 ");
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], u"'a,b'");
    EXPECT_EQ(items[1], u"f(1,2)");
    EXPECT_EQ(items[2], u"\"c,d\"");
    EXPECT_EQ(items[3], u"3");
    // A blank list has no items at all, rather than one empty item.
    EXPECT_TRUE(SplitSqlList(u"  ").isEmpty());
}

} // namespace
