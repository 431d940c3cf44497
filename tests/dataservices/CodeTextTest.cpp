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

// A code differing from a stored one only by blanks around it or by letter case is taken, both
// ways round; a code that merely starts like a stored one is not.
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
    };
    for (const auto &c : cases) {
        exec(QStringLiteral("delete from ss_sale"));
        store(c.stored);
        EXPECT_EQ(taken(c.typed), c.taken) << "stored [" << c.stored.toStdString() << "] typed [" << c.typed.toStdString() << "]";
        EXPECT_FALSE(taken(c.typed, QStringLiteral("saleid<>1"))) << "the row left out does not count";
        EXPECT_EQ(count(QStringLiteral("ss_sale"), SameCodeCondition(QStringLiteral("billcode"), c.typed)), c.taken ? 1 : 0);
    }
}

// The check seeks the code's index; it never reads every row.
TEST_F(CodeTextTest, TheCheckSeeksTheIndex)
{
    db::Connection connection(DataConnDefName);
    db::Statement plan = connection.prepare(QStringLiteral("explain query plan select 1 from ss_sale where ")
                                            + SameCodeCondition(QStringLiteral("billcode"), QStringLiteral("FK-0001")));
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    EXPECT_FALSE(steps.join(u'|').contains(QStringLiteral("SCAN TABLE"))) << steps.join(u'|').toStdString();
    EXPECT_TRUE(steps.join(u'|').contains(QStringLiteral("INDEX"))) << steps.join(u'|').toStdString();
}
