#include "DataTestSupport.h"

#include "core/data/CodeText.h"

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

// The check seeks the code's index, for a short code and a long one; it never reads every row.
TEST_F(CodeTextTest, TheCheckSeeksTheIndex)
{
    db::Connection connection(DataConnDefName);
    for (const QString &code : {QStringLiteral("FK-0001"), QStringLiteral("FK-20240506-1000000000000000000")}) {
        db::Statement plan = connection.prepare(QStringLiteral("explain query plan select 1 from ss_sale where ")
                                                + SameCodeCondition(QStringLiteral("billcode"), code));
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        EXPECT_FALSE(steps.join(u'|').contains(QStringLiteral("SCAN TABLE"))) << steps.join(u'|').toStdString();
        EXPECT_TRUE(steps.join(u'|').contains(QStringLiteral("INDEX"))) << steps.join(u'|').toStdString();
    }
}
