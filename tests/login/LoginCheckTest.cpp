/*
 * Checks which passwords and remembered tokens open a login and what each attempt leaves in the
 * database. The tests write staff rows through the fixture, call the login functions, and read the
 * rows back, because a refusal must leave the stored password as it was while an accepted
 * plain-text password is replaced by a digest. A remembered token is tied to the staff id and to
 * the stored digest, so changing the password also ends the remembered login. Login refusals share
 * one message, so the cases are set up in such a way that a single cause is left to explain each
 * of them.
 */
#include "LoginFixture.h"

#include "core/shell/Clt_LoginUserCheck.h"
#include "core/shell/Clt_LoginUserPassword.h"
#include "core/shell/Clt_UserChangePWD.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>

namespace {

// The same text is expected for a wrong password, a staff member who may not log in and a stopped
// one, so the message does not tell these cases apart.
const QString WrongLogin = QStringLiteral("操作员或密码有误，请重新输入！");

// Builds the request of a typed login and leaves the token fields at their defaults. A staffId of
// 0 stands for no chosen row, in which case the name alone has to find the staff member.
LoginResult Login(const QString &name, int staffId, const QString &password)
{
    LoginRequest request;
    request.name = name;
    request.staffId = staffId;
    request.password = password;
    return CheckLogin(request);
}

class LoginCheckTest : public LoginFixture
{
};

// Puts one staff row in place for each kind of stored password and account state, then runs a
// table of attempts against them. Quotes in names and passwords must be treated as plain text in
// both directions.
TEST_F(LoginCheckTest, PasswordsAcceptWhatTheyShould)
{
    // A null password is not the same as the digest of an empty one in the next row: staff 2 gets
    // in with any text, staff 3 with nothing but an empty password.
    addStaff(2, QStringLiteral("无密码"), QVariant());
    addStaff(3, QStringLiteral("空密码"), MakePasswordDigest(QString()));
    addStaff(4, QStringLiteral("O'Hara"), MakePasswordDigest(QStringLiteral("it's")));
    // This row and the next hold a proper digest of the password that is tried later, so their
    // refusal can come only from the last two arguments.
    addStaff(5, QStringLiteral("不可登陆"), MakePasswordDigest(QStringLiteral("pw")), false, 0, 0);
    addStaff(6, QStringLiteral("已停用"), MakePasswordDigest(QStringLiteral("pw")), false, 1, 1);
    const struct {
        int staffId;
        QString name;
        QString password;
        bool accepted;
    } cases[] = {
        {2, QStringLiteral("无密码"), QString(), true},
        {2, QStringLiteral("无密码"), QStringLiteral("anything"), true},
        {3, QStringLiteral("空密码"), QString(), true},
        {3, QStringLiteral("空密码"), QStringLiteral("x"), false},
        {4, QStringLiteral("O'Hara"), QStringLiteral("it's"), true},
        {4, QStringLiteral("O'Hara"), QStringLiteral("its"), false},
        {4, QStringLiteral("O'Hara"), QStringLiteral("' or '1'='1"), false},
        {5, QStringLiteral("不可登陆"), QStringLiteral("pw"), false},
        {6, QStringLiteral("已停用"), QStringLiteral("pw"), false},
        {0, QStringLiteral("O'Hara"), QStringLiteral("it's"), true},  // a remembered name without a chosen row
    };
    for (const auto &c : cases) {
        const LoginResult result = Login(c.name, c.staffId, c.password);
        EXPECT_EQ(result.error.isEmpty(), c.accepted) << c.name.toStdString() << " / " << c.password.toStdString();
        EXPECT_EQ(result.error, c.accepted ? QString() : WrongLogin) << c.name.toStdString();
        if (c.accepted) {
            // The one case with staffId 0 uses the name O'Hara, which belongs to staff 4, so 4 is
            // the id the session must carry.
            EXPECT_EQ(result.session.OperatorStaffId, c.staffId ? c.staffId : 4);
        }
    }
}

// Two staff members share a name but not a password or a role. The id of the chosen row has to
// pick the row for both, or one of them could log in with the other's password or rights.
TEST_F(LoginCheckTest, ChosenRowDecidesBetweenTwoStaffOfOneName)
{
    // The last argument makes this row the administrator; the second 王芳 is added without it, which
    // the role check at the end relies on.
    addStaff(2, QStringLiteral("王芳"), MakePasswordDigest(QStringLiteral("first")), true);
    addStaff(3, QStringLiteral("王芳"), MakePasswordDigest(QStringLiteral("second")));
    EXPECT_EQ(Login(QStringLiteral("王芳"), 2, QStringLiteral("second")).error, WrongLogin)
        << "the other 王芳's password does not open this row";
    const LoginResult second = Login(QStringLiteral("王芳"), 3, QStringLiteral("second"));
    ASSERT_TRUE(second.error.isEmpty());
    EXPECT_EQ(second.session.OperatorStaffId, 3);
    EXPECT_EQ(second.session.OperatorRole, QStringLiteral("其他权限")) << "never the namesake's administrator role";
}

// Logs in as an ordinary clerk and as the administrator and compares the session values of each
// with the rows behind them.
TEST_F(LoginCheckTest, SessionHoldsTheRowAndTheRightsInOrder)
{
    addStaff(2, QStringLiteral("出纳"), QVariant());
    // The clerk's rights are inserted in descending order to show that the session sorts them:
    // 0101207 and 0101202 become "0101202-0101207". The third row belongs to staff 1 and must not
    // appear in the clerk's list.
    exec(QStringLiteral("insert into xt_authoritydetail(authoritydetailid,staffid,tablecode) values"
                        "(1,2,'0101207'),(2,2,'0101202'),(3,1,'0100103')"));
    const LoginResult clerk = Login(QStringLiteral("出纳"), 2, QString());
    ASSERT_TRUE(clerk.error.isEmpty());
    EXPECT_EQ(clerk.session.OperatorName, QStringLiteral("出纳"));
    EXPECT_EQ(clerk.session.OperatorRole, QStringLiteral("其他权限"));
    EXPECT_EQ(clerk.session.OperatorRights, QStringLiteral("0101202-0101207"));
    EXPECT_EQ(clerk.session.OperatorDepartment, QStringLiteral("财务部"));
    // The idle time and the print flags are not written in this test, so these values depend on
    // what the fixture has set up.
    EXPECT_EQ(clerk.session.IdleLockMinutes, 5);
    EXPECT_TRUE(clerk.session.PrintPreviewFlag);
    EXPECT_FALSE(clerk.session.PrintAfterSaveFlag);

    const LoginResult admin = Login(QStringLiteral("管理员"), 1, QStringLiteral("whatever"));
    ASSERT_TRUE(admin.error.isEmpty());
    EXPECT_EQ(admin.session.OperatorRole, QStringLiteral("管理员权限"));
    // Staff 1 has a right in the detail table, inserted above, yet the administrator's list stays
    // empty: the role stands in place of single rights.
    EXPECT_TRUE(admin.session.OperatorRights.isEmpty());
}

// A password stored as plain text is accepted once as it stands, and that login replaces it by a
// digest. From then on the same password is checked against the digest.
TEST_F(LoginCheckTest, OldPlainTextPasswordLogsInOnceAndBecomesADigest)
{
    addStaff(2, QStringLiteral("老用户"), QStringLiteral("old'pw"));
    // The refused attempt comes first, while the row is still plain text, so the next check can
    // show that a failure does not start the conversion.
    EXPECT_EQ(Login(QStringLiteral("老用户"), 2, QStringLiteral("wrong")).error, WrongLogin);
    EXPECT_EQ(storedPassword(2).toString(), QStringLiteral("old'pw")) << "a refused login changes nothing";

    const LoginResult result = Login(QStringLiteral("老用户"), 2, QStringLiteral("old'pw"));
    ASSERT_TRUE(result.error.isEmpty());
    const QString stored = storedPassword(2).toString();
    EXPECT_TRUE(IsPasswordDigest(stored)) << stored.toStdString();
    // The result has to carry the new digest and not the text read at the start, since remembered
    // tokens are made from the stored value and must match the row.
    EXPECT_EQ(result.storedPassword.toString(), stored);
    EXPECT_TRUE(Login(QStringLiteral("老用户"), 2, QStringLiteral("old'pw")).error.isEmpty());
    EXPECT_EQ(Login(QStringLiteral("老用户"), 2, stored).error, WrongLogin) << "the digest itself is no password";
}

// Digests the same password twice and expects different texts, because each digest has its own
// salt. Two staff members with equal passwords therefore cannot be recognised by their rows.
TEST_F(LoginCheckTest, DigestsAreSaltedAndNeverThePassword)
{
    const QString first = MakePasswordDigest(QStringLiteral("secret"));
    const QString second = MakePasswordDigest(QStringLiteral("secret"));
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains(QStringLiteral("secret")));
    // The text has four fields parted by "$": scheme, iteration count, salt and derived key. The
    // tests below take digests apart and damage them on the strength of this layout.
    EXPECT_TRUE(first.startsWith(QStringLiteral("pbkdf2-sha256$100000$")));
    EXPECT_EQ(CheckPassword(first, QStringLiteral("secret")), PasswordCheck::Accepted);
    // Differs from the right password in the case of one letter, so the comparison must not fold
    // case.
    EXPECT_EQ(CheckPassword(first, QStringLiteral("Secret")), PasswordCheck::Rejected);
    // A digest text damaged in the file is no password anyone can type, and no hang.
    for (const QString &damaged : {QStringLiteral("pbkdf2-sha256$999999999$c2FsdA==$AAAA"),
                                   QStringLiteral("pbkdf2-sha256$x$y$z")})
        EXPECT_FALSE(IsPasswordDigest(damaged)) << damaged.toStdString();
}

// Covers digests that still begin like one but cannot be used. They must reject the right
// password, and they must not fall back to being compared as plain text either.
TEST_F(LoginCheckTest, DamagedDigestsAcceptNoPassword)
{
    const QString real = MakePasswordDigest(QStringLiteral("secret"));
    // Index 0 is the scheme, 1 the count, 2 the salt and 3 the key, the last two in Base64.
    const QStringList parts = real.split(QLatin1Char('$'));
    // Made as a writer with a far higher count would make it: right for the password, yet over the cap.
    const int tooMany = 5 * PasswordDigestIterations;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    // Scheme, salt and password are those of the real digest and the key is derived with the
    // raised count, so the key does match. A rejection can come only from the limit on the count.
    const QString costly = QStringList{parts.at(0), QString::number(tooMany), parts.at(2),
                                       QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(
                                                               QCryptographicHash::Sha256, "secret", salt, tooMany, 32)
                                                               .toBase64())}
                               .join(QLatin1Char('$'));
    // In order: the key cut short by eight characters, a count of zero, a scheme with nothing
    // after it, and the matching key with too high a count.
    const QString damaged[] = {
        real.left(real.size() - 8),
        QString(real).replace(QStringLiteral("$100000$"), QStringLiteral("$0$")),
        parts.at(0) + QLatin1Char('$'),
        costly,
    };
    for (const QString &stored : damaged) {
        EXPECT_EQ(CheckPassword(stored, QStringLiteral("secret")), PasswordCheck::Rejected) << stored.toStdString();
        // Offers the stored text as the password. If a damaged digest were taken for an old
        // plain-text password, this would be accepted.
        EXPECT_EQ(CheckPassword(stored, stored), PasswordCheck::Rejected) << stored.toStdString();
    }
    // Repeats the cut digest through the whole login, where a mistaken plain-text match would also
    // overwrite the row with a new digest.
    addStaff(2, QStringLiteral("出纳"), damaged[0]);
    EXPECT_EQ(Login(QStringLiteral("出纳"), 2, damaged[0]).error, WrongLogin);
    EXPECT_EQ(storedPassword(2).toString(), damaged[0]) << "a refused login changes nothing";
}

TEST_F(LoginCheckTest, ADigestCutAtAnyLengthAcceptsNothing)
{
    // Cut anywhere, before its first "$" too ("pbkdf2-sha2", "pbkdf2-sha256"), a digest is never
    // taken for a plain-text password, neither its own text nor the password it was made from.
    const QString real = MakePasswordDigest(QStringLiteral("secret"));
    // Starts at 1 because an empty text counts as an empty password, and stops one short of the
    // full size because the whole digest is valid.
    for (qsizetype length = 1; length < real.size(); ++length) {
        const QString cut = real.left(length);
        // Holds for a single leading letter as well, so a stored text that is merely the beginning
        // of the scheme name is already treated as a digest.
        EXPECT_TRUE(LooksLikePasswordDigest(cut)) << cut.toStdString();
        EXPECT_EQ(CheckPassword(cut, cut), PasswordCheck::Rejected) << cut.toStdString();
        EXPECT_EQ(CheckPassword(cut, QStringLiteral("secret")), PasswordCheck::Rejected) << cut.toStdString();
        EXPECT_EQ(CheckPassword(cut, QString()), PasswordCheck::Rejected) << cut.toStdString();
    }
    // The scheme name followed by something other than "$" is refused too. Of the plain texts
    // below, "pbkdf3" leaves the scheme name at its sixth character and "P" differs in case, so
    // both still count as plain text.
    EXPECT_EQ(CheckPassword(QStringLiteral("pbkdf2-sha256x"), QStringLiteral("pbkdf2-sha256x")), PasswordCheck::Rejected);
    // Older plain texts that do not begin like a digest still log in once.
    for (const QString &plain : {QStringLiteral("sha256"), QStringLiteral("pbkdf3"), QStringLiteral("P")})
        EXPECT_EQ(CheckPassword(plain, plain), PasswordCheck::AcceptedPlainText) << plain.toStdString();
    EXPECT_EQ(CheckPassword(QString(), QString()), PasswordCheck::AcceptedPlainText) << "an empty text is an empty password";

    addStaff(2, QStringLiteral("出纳"), QStringLiteral("pbkdf2-sha2"));
    EXPECT_EQ(Login(QStringLiteral("出纳"), 2, QStringLiteral("pbkdf2-sha2")).error, WrongLogin);
    EXPECT_EQ(storedPassword(2).toString(), QStringLiteral("pbkdf2-sha2")) << "nothing replaced it by a digest";
}

// A QString can hold half of a surrogate pair, which UTF-8 cannot express and an ordinary
// conversion replaces by a substitute character. Such a password must not share its digest with
// the text that holds the substitute.
TEST_F(LoginCheckTest, PasswordsThatAreNotValidUnicodeKeepTheirOwnDigest)
{
    // The first half of a pair with no second half after it; loneLow below is the opposite case, a
    // second half with nothing before it.
    const QString lone = QStringLiteral("a") + QChar(char16_t(0xD800));
    const QString loneLow = QChar(char16_t(0xDC01)) + QStringLiteral("b");
    const QString digest = MakePasswordDigest(lone);
    EXPECT_EQ(CheckPassword(digest, lone), PasswordCheck::Accepted);
    // "a?" and "a" with U+FFFD are what a lossy conversion could turn the password into, and "a"
    // is what is left if the lone unit is dropped. All of them have to be refused.
    for (const QString &other : {QStringLiteral("a?"), QStringLiteral("a\uFFFD"), QStringLiteral("a"), loneLow})
        EXPECT_EQ(CheckPassword(digest, other), PasswordCheck::Rejected) << other.toStdString();
    // The same pair the other way round: the ordinary text is stored and the one with the lone
    // unit is typed.
    EXPECT_EQ(CheckPassword(MakePasswordDigest(QStringLiteral("a?")), lone), PasswordCheck::Rejected);
    EXPECT_EQ(CheckPassword(MakePasswordDigest(loneLow), loneLow), PasswordCheck::Accepted);
    // A valid pair around the lone unit still hashes as its UTF-8 bytes.
    const QString mixed = QStringLiteral("\U0001F600") + QChar(char16_t(0xDBFF));
    EXPECT_EQ(CheckPassword(MakePasswordDigest(mixed), mixed), PasswordCheck::Accepted);
    EXPECT_EQ(CheckPassword(MakePasswordDigest(mixed), QStringLiteral("\U0001F600?")), PasswordCheck::Rejected);
}

// The first argument selects the mode. Mode 2 compares the old password before it stores the new
// one, while modes 0 and 1 set the password without asking. An empty return value means success.
TEST_F(LoginCheckTest, ChangeLoginPasswordStoresDigestsAndChecksTheOldOne)
{
    addStaff(2, QStringLiteral("会计"), QVariant());
    EXPECT_EQ(ChangeLoginPassword(2, QStringLiteral("any"), QStringLiteral("new'1"), 2), QString())
        << "no password set: any old password is accepted";
    const QVariant stored = storedPassword(2);
    EXPECT_NE(stored.toString(), QStringLiteral("new'1"));
    EXPECT_TRUE(Login(QStringLiteral("会计"), 2, QStringLiteral("new'1")).error.isEmpty());

    EXPECT_EQ(ChangeLoginPassword(2, QStringLiteral("wrong"), QStringLiteral("x"), 2), QStringLiteral("旧密码错误！"));
    EXPECT_EQ(storedPassword(2), stored);
    // In mode 2 an unknown staff id gives the same message as a wrong old password; the reset
    // modes below name the missing operator instead.
    EXPECT_EQ(ChangeLoginPassword(2, QStringLiteral("new'1"), QStringLiteral("x"), 99), QStringLiteral("旧密码错误！"));

    for (const int resetMode : {0, 1}) {
        // In the first pass the stored password is still new'1, so success with an empty old
        // password shows that it is not compared.
        EXPECT_EQ(ChangeLoginPassword(resetMode, QString(), QString(), 2), QString());
        EXPECT_TRUE(Login(QStringLiteral("会计"), 2, QString()).error.isEmpty());
        // A null password would accept any text, so this refusal shows that the reset stores an
        // empty password and does not clear the field.
        EXPECT_EQ(Login(QStringLiteral("会计"), 2, QStringLiteral("new'1")).error, WrongLogin);
        EXPECT_EQ(ChangeLoginPassword(resetMode, QString(), QString(), 99), QStringLiteral("操作员不存在！"));
    }
}

// Saves a login, loads it again and uses its token, then tries tokens that differ in one respect
// each, and finally changes the password to see the token lose its effect.
TEST_F(LoginCheckTest, RememberedLoginKeepsATokenThatDiesWithThePassword)
{
    addStaff(2, QStringLiteral("出纳"), MakePasswordDigest(QStringLiteral("pw")));
    // Removes the remembered row, so the save that follows has to work on an empty table and not
    // just update a row.
    exec(QStringLiteral("delete from xt_userloginpwd"));
    EXPECT_EQ(SaveRememberedLogin(true, QStringLiteral("出纳"), 2, storedPassword(2)), QString());
    const QString token = scalar(QStringLiteral("select pwd from xt_userloginpwd")).toString();
    EXPECT_TRUE(IsRememberedToken(token)) << token.toStdString();
    // Field 3 of the digest is the derived key; the token may depend on it but must not contain
    // it.
    EXPECT_FALSE(token.contains(storedPassword(2).toString().section(QLatin1Char('$'), 3)))
        << "the row keeps no copy of the digest";
    const RememberedLogin remembered = LoadRememberedLogin();
    EXPECT_EQ(remembered.name, QStringLiteral("出纳"));
    EXPECT_EQ(remembered.pwd, token);
    EXPECT_EQ(remembered.staffId, 2);

    LoginRequest request;
    request.name = remembered.name;
    request.staffId = remembered.staffId;
    // Selects the check of the token in place of a typed password; the password field of this
    // request stays unset throughout.
    request.useRememberedToken = true;
    request.rememberedToken = remembered.pwd;
    EXPECT_TRUE(CheckLogin(request).error.isEmpty());
    EXPECT_EQ(Login(QStringLiteral("出纳"), 2, token).error, WrongLogin) << "typed, the token is no password";

    // Neither the digest itself nor a token of another operator or another digest opens the login.
    addStaff(3, QStringLiteral("会计"), MakePasswordDigest(QStringLiteral("pw")));
    // In order: the digest itself, a token of staff 3, a token of staff 2 made from another digest
    // of the same password, the right token with its id changed from 2 to 3, and no token. The
    // third shows that the salt counts, not just the password.
    const QString refused[] = {
        storedPassword(2).toString(),
        MakeRememberedToken(3, storedPassword(3)),
        MakeRememberedToken(2, MakePasswordDigest(QStringLiteral("pw"))),
        QString(token).replace(QStringLiteral("token$2$"), QStringLiteral("token$3$")),
        QString(),
    };
    for (const QString &other : refused) {
        request.rememberedToken = other;
        EXPECT_EQ(CheckLogin(request).error, WrongLogin) << other.toStdString();
    }

    // A new password drops it: the name stays, the password is typed again.
    ASSERT_EQ(ChangeLoginPassword(2, QStringLiteral("pw"), QStringLiteral("neu"), 2), QString());
    // The loop above has overwritten the field, so the token that was accepted earlier is set
    // again before it is tried against the new password.
    request.rememberedToken = token;
    EXPECT_EQ(CheckLogin(request).error, WrongLogin);
    const RememberedLogin afterChange = LoadRememberedLogin();
    EXPECT_EQ(afterChange.name, QStringLiteral("出纳"));
    // Loading compares the token with the current digest and leaves it out when they no longer
    // match, while name and staff id are still returned.
    EXPECT_TRUE(afterChange.pwd.isEmpty());
    EXPECT_EQ(afterChange.staffId, 2);

    EXPECT_EQ(SaveRememberedLogin(false, QStringLiteral("出纳"), 2, storedPassword(2)), QString());
    // Switching the remembered login off keeps the row and blanks its two fields, so the table
    // still holds one row afterwards.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from xt_userloginpwd where name='' and pwd=''")).toInt(), 1);
}

// Writes remembered rows in two earlier forms straight into the table, a digest and a plain text,
// and checks what loading makes of each.
TEST_F(LoginCheckTest, AnOlderRememberedDigestNoLongerLogsInByItself)
{
    // Rows written before tokens remembered the digest: the name is still offered, the password not.
    addStaff(2, QStringLiteral("出纳"), MakePasswordDigest(QStringLiteral("pw")));
    // An update and not an insert, so it needs the remembered row to exist already when the test
    // begins.
    exec(QStringLiteral("update xt_userloginpwd set name=?1,pwd=?2"), {QStringLiteral("出纳"), storedPassword(2)});
    const RememberedLogin remembered = LoadRememberedLogin();
    EXPECT_EQ(remembered.name, QStringLiteral("出纳"));
    EXPECT_TRUE(remembered.pwd.isEmpty());
    EXPECT_EQ(remembered.staffId, 2);
    LoginRequest request;
    request.name = remembered.name;
    request.staffId = 2;
    request.useRememberedToken = true;
    // Loading has left the password empty, so the digest is put into the request by hand to show
    // that the login refuses it as a token too.
    request.rememberedToken = storedPassword(2).toString();
    EXPECT_EQ(CheckLogin(request).error, WrongLogin);
    EXPECT_TRUE(Login(QStringLiteral("出纳"), 2, QStringLiteral("pw")).error.isEmpty());

    // An older remembered plain-text password is still offered as typed.
    exec(QStringLiteral("update xt_userloginpwd set name=?1,pwd=?2"), {QStringLiteral("出纳"), QStringLiteral("pw")});
    // A plain text is returned unchanged, unlike the digest above, so the login form can offer it
    // like a typed password.
    EXPECT_EQ(LoadRememberedLogin().pwd, QStringLiteral("pw"));
}

} // namespace
