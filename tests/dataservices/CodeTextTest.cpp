#include "DataTestSupport.h"

#include "core/data/BillCode.h"
#include "core/data/CodeText.h"
#include "platform/db/SqliteSupport.h"
#include "platform/sys/Clock.h"

namespace {

class CodeTextTest : public DataFileTest
{
protected:
    bool taken(const QString &code, const QString &except = QString())
    {
        db::Connection connection(DataConnDefName);
        return CodeTaken(connection, QStringLiteral("ss_sale"), QStringLiteral("billcode"), code, except);
    }

    void store(const QString &code)
    {
        const qint64 id = scalar(QStringLiteral("select ifnull(max(saleid),0)+1 from ss_sale")).toLongLong();
        exec(QStringLiteral("insert into ss_sale(saleid,billcode)values(?1,?2)"), {id, code});
    }
};

} // namespace

// The blanks are those QString::trimmed removes, ASCII white space and the full-width space among
// them, and the database trims the same ones.
TEST_F(CodeTextTest, BlanksAreTrimmedAlikeInTheProgramAndInTheDatabase)
{
    const QString blanks = QStringLiteral(" \t\n\r\v\f\u3000\u00a0\u2003");
    EXPECT_EQ(TrimBlanks(blanks + QStringLiteral("FK 01") + blanks), QStringLiteral("FK 01"));
    for (const QChar blank : blanks) {
        store(blank + QStringLiteral("A-") + QString::number(blank.unicode()) + blank);
        EXPECT_TRUE(taken(QStringLiteral("a-") + QString::number(blank.unicode())))
            << "U+" << QString::number(blank.unicode(), 16).toStdString();
    }
    EXPECT_EQ(TypedValue(QStringLiteral(" X1 "), QStringLiteral(" X1 ")), QStringLiteral(" X1 "));
    EXPECT_EQ(TypedValue(QStringLiteral(" X2 "), QStringLiteral(" X1 ")), QStringLiteral("X2"));
    EXPECT_EQ(TypedValue(QStringLiteral("\tX3　")), QStringLiteral("X3"));
}

// The plain form: full-width letters, digits and signs as their ASCII forms, the ideographic space
// as a blank, the zero-width characters left out wherever they stand, the blanks around it trimmed;
// letter case and every other character stay. A stored code left in its box keeps its form.
TEST_F(CodeTextTest, ThePlainFormOfACode)
{
    const struct {
        QString typed;
        QString plain;
    } cases[] = {
        {QStringLiteral("ＦＫ－０００１"), QStringLiteral("FK-0001")},
        {QStringLiteral("ｆＫ-00０1"), QStringLiteral("fK-0001")},
        {QStringLiteral("！＂＃＄％＆＇（）＊＋，－．／：；＜＝＞？＠［＼］＾＿｀｛｜｝～"),
         QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")},
        {QStringLiteral("\u200bFK\u200c-\u200d00\u206001\ufeff"), QStringLiteral("FK-0001")},
        {QStringLiteral("\ufeff　FK　01\u200b\t"), QStringLiteral("FK 01")},
        {QStringLiteral("\u200b　\u2060"), QString()},
        // Neighbours of the full-width forms and other wide signs are no look-alikes.
        {QStringLiteral("\uff00\uff5f￥￠（甲）"), QStringLiteral("\uff00\uff5f￥￠(甲)")},
        {QStringLiteral("FK\u00a0\u200a01"), QStringLiteral("FK\u00a0\u200a01")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlainCode(c.typed), c.plain) << c.typed.toStdString();
    for (char16_t wide = 0xFF01; wide <= 0xFF5E; ++wide)
        EXPECT_EQ(PlainCode(QChar(wide)), QChar(char16_t(wide - 0xFEE0))) << int(wide);
    EXPECT_EQ(PlainCodeStart(QStringLiteral("\u200b　ＦＫ　")), QStringLiteral("FK "));
    EXPECT_EQ(TypedCode(QStringLiteral("ＦＫ1 "), QStringLiteral("ＦＫ1 ")), QStringLiteral("ＦＫ1 "));
    EXPECT_EQ(TypedCode(QStringLiteral("ＦＫ2 "), QStringLiteral("ＦＫ1 ")), QStringLiteral("FK2"));
}

// The database reads every look-alike character as the program does: a stored code holding one at
// its start, inside it and at its end is taken by its plain form, and by nothing else.
TEST_F(CodeTextTest, LookAlikesArePlainAlikeInTheProgramAndInTheDatabase)
{
    QString lookAlikes = QStringLiteral("\u3000\u200b\u200c\u200d\u2060\ufeff");
    for (char16_t wide = 0xFF01; wide <= 0xFF5E; ++wide)
        lookAlikes += QChar(wide);
    for (const QChar c : lookAlikes) {
        const QString stored = c + QStringLiteral("K") + c + QStringLiteral("-%1").arg(c.unicode()) + c;
        store(stored);
        const QString plain = PlainCode(stored);
        EXPECT_TRUE(taken(plain)) << "U+" << QString::number(c.unicode(), 16).toStdString();
        EXPECT_EQ(count(QStringLiteral("ss_sale"), SameCodeCondition(QStringLiteral("billcode"), plain)), 1)
            << "U+" << QString::number(c.unicode(), 16).toStdString();
    }
}

// The running number a rule reads at the right end of a code is the same number in the program and
// in the database, whatever the code holds and whatever the width.
TEST_F(CodeTextTest, RightDigitsAreAlikeInTheProgramAndInTheDatabase)
{
    const QStringList codes = {QStringLiteral("FK-20230726-0041"), QStringLiteral("ＦＫ－２０２３０７２６－００４１"),
                               QStringLiteral("FK0041　"), QStringLiteral("\u200b0041\u200b"), QString(),
                               QStringLiteral("12"), QStringLiteral("ABC"), QStringLiteral("XM00A1"),
                               QStringLiteral("𠀀9999"), QStringLiteral("𠀀𠀀1"), QStringLiteral("FK202307260041"),
                               QStringLiteral("X-123456789012345678901234")};
    db::Connection connection(DataConnDefName);
    for (const int width : {1, 2, 4, 6, 18, 30}) {
        db::Statement query = connection.prepare(QStringLiteral("select ") + RightDigitsSql(QStringLiteral("?1"), width));
        for (const QString &code : codes) {
            query.reset();
            query.bind(1, code);
            ASSERT_TRUE(query.next());
            EXPECT_EQ(RightDigits(code, width), query.value(0).toLongLong()) << code.toStdString() << " " << width;
        }
    }
    EXPECT_EQ(RightDigits(QStringLiteral("ＦＫ－２０２３０７２６－００４１"), 4), 41);
    EXPECT_EQ(RightDigits(QStringLiteral("X-123456789012345678901234"), 30), 789012345678901234);
}

// A code differing from a stored one only by blanks around it, by full-width or zero-width
// characters or by letter case is taken, both ways round; a code that merely starts like a stored
// one is not.
TEST_F(CodeTextTest, ALookAlikeOfAStoredCodeIsTaken)
{
    const struct {
        QString stored;
        QString typed;
        bool taken;
    } cases[] = {
        {QStringLiteral("FK-0001"), QStringLiteral("FK-0001"), true},
        {QStringLiteral("FK-0001"), QStringLiteral("FK-0001 "), true},
        {QStringLiteral("FK-0001"), QStringLiteral(" FK-0001"), true},
        {QStringLiteral("FK-0001"), QStringLiteral("FK-0001\t"), true},
        {QStringLiteral("FK-0001"), QStringLiteral("FK-0001　"), true},
        {QStringLiteral("FK-0001"), QStringLiteral("fk-0001"), true},
        {QStringLiteral("FK-0001 "), QStringLiteral("FK-0001"), true},
        {QStringLiteral("\tFK-0001"), QStringLiteral("fK-0001"), true},
        {QStringLiteral("　FK-0001　"), QStringLiteral("FK-0001"), true},
        {QStringLiteral("FK-0001"), QStringLiteral("FK-00011"), false},
        {QStringLiteral("FK-0001 2"), QStringLiteral("FK-0001"), false},
        {QStringLiteral("FK-0001"), QStringLiteral("FK-000"), false},
        {QStringLiteral(" "), QString(), true},
        {QStringLiteral("FK-0001"), QString(), false},
        {QStringLiteral("FK-0001"), QStringLiteral("ＦＫ-0001"), true},
        {QStringLiteral("FK-0001"), QStringLiteral("ｆｋ－０００１"), true},
        {QStringLiteral("FK-0001"), QStringLiteral("FK-0001\u200b"), true},
        {QStringLiteral("FK-0001"), QStringLiteral("\ufeffFK-00\u200d01"), true},
        {QStringLiteral("FK 0001"), QStringLiteral("FK　0001"), true},
        {QStringLiteral("ＦＫ－０００１"), QStringLiteral("fk-0001"), true},
        {QStringLiteral("FK－0001"), QStringLiteral("FK-0001"), true},
        {QStringLiteral("FK-00\u200b01"), QStringLiteral("FK-0001"), true},
        {QStringLiteral("FK-0001\u2060"), QStringLiteral("FK-0001"), true},
        {QStringLiteral("\u200c　ｆK-0001　"), QStringLiteral("FK-0001"), true},
        {QStringLiteral("FK　0001"), QStringLiteral("FK 0001"), true},
        {QStringLiteral("\u200b"), QString(), true},
        {QStringLiteral("FK－0002"), QStringLiteral("FK-0001"), false},
        {QStringLiteral("FK-0001\u200b2"), QStringLiteral("FK-0001"), false},
        {QStringLiteral("ＦＫ-0001"), QStringLiteral("ＦＫ-00011"), false},
        {QStringLiteral("FK\u00a00001"), QStringLiteral("FK 0001"), false},
    };
    for (const auto &c : cases) {
        exec(QStringLiteral("delete from ss_sale"));
        store(c.stored);
        EXPECT_EQ(taken(c.typed), c.taken) << "stored [" << c.stored.toStdString() << "] typed [" << c.typed.toStdString() << "]";
        EXPECT_FALSE(taken(c.typed, QStringLiteral("saleid<>1"))) << "the row left out does not count";
        EXPECT_EQ(count(QStringLiteral("ss_sale"), SameCodeCondition(QStringLiteral("billcode"), c.typed)), c.taken ? 1 : 0);
    }
}

namespace {

// The code in full width: each ASCII letter, digit and sign as its full-width form.
QString FullWidth(const QString &code)
{
    QString wide;
    for (const QChar c : code)
        wide += c.unicode() > 0x20 && c.unicode() < 0x7F ? QChar(char16_t(c.unicode() + 0xFEE0)) : c;
    return wide;
}

} // namespace

// Every table whose codes are checked answers the check with the index on its codes' plain form,
// built on the very expression the check names, for a short code and a long one.
TEST_F(CodeTextTest, EveryCodeTableAnswersTheCheckWithItsPlainCodeIndex)
{
    db::Connection connection(DataConnDefName);
    const QString longCode = QStringLiteral("FK-") + QString(997, u'9');
    for (const auto &[table, column] : {std::pair{"ss_sale", "billcode"}, std::pair{"aa_goods", "tablecode"},
                                        std::pair{"aa_company", "tablecode"}, std::pair{"aa_staff", "tablecode"}}) {
        for (const QString &code : {QStringLiteral("FK-0001"), longCode}) {
            db::Statement plan = connection.prepare(
                QStringLiteral("explain query plan select 1 from %1 where %2")
                    .arg(QLatin1String(table), SameCodeCondition(QLatin1String(column), code)));
            QStringList steps;
            while (plan.next())
                steps << plan.value(3).toString();
            EXPECT_EQ(steps.join(u'|'), QStringLiteral("SEARCH TABLE %1 USING INDEX %1_%2_plain (<expr>=? AND <expr>=?)")
                                            .arg(QLatin1String(table), QLatin1String(column)));
        }
    }
}

// Among thousands of codes in full width, with dashes or with invisible characters, a check reads
// the rows holding the code and nothing else, whether it is taken or free, and the numbering rule
// finds the largest number of the day among such codes as directly as among plain ones.
TEST_F(CodeTextTest, ACheckReadsOnlyTheRowsHoldingTheCode)
{
    constexpr int PerShape = 2000;
    const QStringList shapes = {QStringLiteral("ＦＫ-20230727-%1"), QStringLiteral("FK——20230726——%1"),
                                QStringLiteral("\u200bＦＫ——20230725——%1　")};
    {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        db::Statement insert =
            connection.prepare(QStringLiteral("insert into ss_sale(saleid,billcode,billtype)values(?1,?2,0)"));
        for (int i = 0; i < PerShape * shapes.size(); ++i) {
            insert.reset();
            insert.bindAll({i + 1, shapes[i / PerShape].arg(i % PerShape + 1, 4, 10, QLatin1Char('0'))});
            insert.exec();
        }
        transaction.commit();
    }
    const struct {
        const char *code;
        bool taken;
    } cases[] = {
        {"FK-20230727-0500", true},    {"fk-20230727-2001", false},   {"FK-20230726-0007", false},
        {"FK——20230726——0007", true}, {"FK——20230725——0010", true}, {"FK——20230725——9999", false},
    };
    db::Connection connection(DataConnDefName);
    StepsSinceLastCall(connection);
    for (const auto &c : cases) {
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(CodeTaken(connection, QStringLiteral("ss_sale"), QStringLiteral("billcode"), code), c.taken) << c.code;
        EXPECT_LT(StepsSinceLastCall(connection), 100) << c.code;
    }

    exec(QStringLiteral("update xt_billconfig set billmark='FK',codetype='年月日',separator='-',startno='0001',"
                        "dateseparator=0,notype=1,departmentlimit=0 where billconfigid=4"));
    FixedClock clock(QDateTime(QDate(2023, 7, 27), QTime(9, 0)));
    StepsSinceLastCall(connection);
    EXPECT_EQ(BuildBillCode(4, connection), QStringLiteral("FK-20230727-2001"));
    // A plain form read back from a row takes a few hundred steps of its expression; reading every
    // row would take more than a million.
    EXPECT_LT(StepsSinceLastCall(connection), 2000);
}

// A code of any length is checked, in full width and with invisible characters around it as well.
TEST_F(CodeTextTest, ACodeOfAnyLengthIsChecked)
{
    for (const int length : {1, 330, 340, 1000, 5000}) {
        const QString code = QStringLiteral("K9-").left(length) + QString(qMax(0, length - 3), u'7');
        exec(QStringLiteral("delete from ss_sale"));
        store(QStringLiteral("\u200b") + FullWidth(code) + QStringLiteral("　"));
        EXPECT_TRUE(taken(code)) << length;
        EXPECT_TRUE(taken(code.toLower())) << length;
        EXPECT_FALSE(taken(code + u'7')) << length;
        EXPECT_FALSE(taken(code.chopped(1))) << length;
        EXPECT_EQ(count(QStringLiteral("ss_sale"), SameCodeCondition(QStringLiteral("billcode"), code)), 1) << length;
    }
}
