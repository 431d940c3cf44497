/*
 * Checks a login against the staff table and keeps the remembered login. CheckLogin collects the
 * active staff who fit the request, tests each one's password or token, and goes on only if
 * exactly one matches; it then replaces a plain text password by a digest and reads the session.
 * LoadRememberedLogin and SaveRememberedLogin share one stored entry, whose token is tied to a
 * staff id and that person's stored password. Database exceptions are logged and turned into texts
 * or empty results, so callers test those instead of catching.
 */
#include "core/shell/Clt_LoginUserCheck.h"

#include "core/common/ErrorLog.h"
#include "core/shell/Clt_LoginUserPassword.h"
#include "platform/db/Connection.h"

#include <QStringList>

namespace {
const QString WrongLoginText = QStringLiteral("操作员或密码有误，请重新输入！");

// The password stays a QVariant so that null remains distinct from an empty text, and so that
// CheckLogin can bind the very value it read when it updates the row.
struct StaffRow {
    int staffId = 0;
    QVariant loginpwd;
};

// A known staff id must also fit the name. Without one the name alone decides and several rows can
// come back, which is why the result is a list.
QList<StaffRow> Candidates(db::Connection &connection, const LoginRequest &request)
{
    const QString active = QStringLiteral(" and loginflag=1 and useflag=0");
    db::Statement query = request.staffId > 0
        ? connection.prepare(QStringLiteral("select staffid,loginpwd from aa_staff where staffid=?1 and name=?2") + active)
        : connection.prepare(QStringLiteral("select staffid,loginpwd from aa_staff where name=?2") + active
                             + QStringLiteral(" order by staffid"));
    if (request.staffId > 0)
        query.bind(1, request.staffId);
    // The name is parameter 2 in both statements, so one bind serves either; the name-only
    // statement simply has no parameter 1.
    query.bind(2, request.name);
    QList<StaffRow> rows;
    while (query.next())
        rows.append({query.value(0).toInt(), query.value(1)});
    return rows;
}

// The token path answers only Accepted or Rejected. AcceptedPlainText, which makes CheckLogin
// rewrite the stored password, can therefore come only from a typed password.
PasswordCheck Matches(const StaffRow &row, const LoginRequest &request)
{
    if (!request.useRememberedToken)
        return CheckPassword(row.loginpwd, request.password);
    if (row.loginpwd.isNull())
        return PasswordCheck::Accepted;
    return CheckRememberedToken(request.rememberedToken, row.staffId, row.loginpwd) ? PasswordCheck::Accepted
                                                                                     : PasswordCheck::Rejected;
}

SessionInfo ReadSession(db::Connection &connection, int staffId)
{
    db::Statement staff = connection.prepare(QStringLiteral(
        "select name,gly_flag,staffid,department_name,idlemin,printpreview,defaultprint from aa_staff where staffid=?1"));
    staff.bind(1, staffId);
    // The row is read afresh after the password check and may be gone by now. The exception ends
    // in the second catch of CheckLogin, which discards the session.
    if (!staff.next())
        throw std::runtime_error("the staff row went away during the login");
    SessionInfo session;
    session.OperatorName = staff.value(0).toString();
    const bool administrator = staff.value(1).toInt() != 0;
    session.OperatorRole = administrator ? QStringLiteral("管理员权限") : QStringLiteral("其他权限");
    session.OperatorStaffId = staff.value(2).toInt();
    session.OperatorDepartment = staff.value(3).toString();
    session.IdleLockMinutes = staff.value(4).toInt();
    session.PrintPreviewFlag = staff.value(5).toInt() != 0;
    session.PrintAfterSaveFlag = staff.value(6).toInt() != 0;
    // Rights are listed only for staff who are not administrators; for an administrator
    // OperatorRights is left as it was constructed, and the role text tells the two apart. Codes
    // 1, 2 and 5 would be joined to "1-2-5".
    if (!administrator) {
        db::Statement rights = connection.prepare(
            QStringLiteral("select tablecode from xt_authoritydetail where staffid=?1 order by tablecode asc"));
        rights.bind(1, staffId);
        QStringList codes;
        while (rights.next())
            codes << rights.value(0).toString();
        session.OperatorRights = codes.join(QLatin1Char('-'));
    }
    return session;
}
} // namespace

LoginResult CheckLogin(const LoginRequest &request)
{
    LoginResult result;
    QList<StaffRow> matched;
    // Holds the outcome of the last row that matched. It is used only after the test for exactly
    // one match, so it then belongs to that row.
    PasswordCheck check = PasswordCheck::Rejected;
    try {
        db::Connection connection(DataConnDefName);
        for (const StaffRow &row : Candidates(connection, request)) {
            const PasswordCheck rowCheck = Matches(row, request);
            if (rowCheck != PasswordCheck::Rejected) {
                matched.append(row);
                check = rowCheck;
            }
        }
    } catch (const std::exception &e) {
        // The user sees the same text as for a wrong password; the actual cause goes to the log
        // only.
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10000"), QString::fromUtf8(e.what()));
        result.error = WrongLoginText;
        return result;
    }
    // Two staff of one name that the same password opens: only the list can tell them apart.
    if (matched.size() != 1) {
        result.error = WrongLoginText;
        return result;
    }
    const StaffRow row = matched.first();
    try {
        db::Connection connection(DataConnDefName);
        result.storedPassword = row.loginpwd;
        // The old value in the where clause makes the update apply only if the password is still
        // the one that was checked. The digest also replaces storedPassword, because the
        // remembered token is built from it and must fit the new content of the row.
        if (check == PasswordCheck::AcceptedPlainText) {
            const QString digest = MakePasswordDigest(request.password);
            connection.exec(QStringLiteral("update aa_staff set loginpwd=?1 where staffid=?2 and loginpwd=?3"),
                            {digest, row.staffId, row.loginpwd});
            result.storedPassword = digest;
        }
        result.session = ReadSession(connection, row.staffId);
    } catch (const std::exception &e) {
        WriteErrorLog(0, row.staffId, 0, QStringLiteral("A_10005"), QString::fromUtf8(e.what()));
        result.error = QStringLiteral("登陆失败！详细信息：") + QString::fromUtf8(e.what());
        // Drops a session that may be half filled, so a result with an error never carries one.
        result.session = SessionInfo();
    }
    return result;
}

RememberedLogin LoadRememberedLogin()
{
    RememberedLogin remembered;
    try {
        db::Connection connection(DataConnDefName);
        db::Statement row = connection.prepare(QStringLiteral("select name,pwd from xt_userloginpwd order by name asc limit 1"));
        if (!row.next())
            return remembered;
        remembered.name = row.value(0).toString();
        remembered.pwd = row.value(1).toString();
        if (remembered.name.isEmpty())
            return remembered;
        db::Statement staff = connection.prepare(QStringLiteral(
            "select staffid,loginpwd from aa_staff where name=?1 and loginflag=1 and useflag=0 order by staffid"));
        staff.bind(1, remembered.name);
        QList<int> ids;
        const bool token = IsRememberedToken(remembered.pwd);
        while (staff.next()) {
            ids << staff.value(0).toInt();
            // A fitting token settles which person is meant, even when several active staff share
            // the name.
            if (token && CheckRememberedToken(remembered.pwd, ids.last(), staff.value(1))) {
                remembered.staffId = ids.last();
                return remembered;
            }
        }
        // With no token match the id is filled in only if the name is unique. Otherwise it stays
        // unset and the operator has to be told apart at the login.
        if (ids.size() == 1)
            remembered.staffId = ids.first();
        // A password changed or reset since then, or a digest an older file remembered: the name
        // stays remembered, the password is typed.
        if (token || LooksLikePasswordDigest(remembered.pwd))
            remembered.pwd.clear();
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10000"), QString::fromUtf8(e.what()));
        return RememberedLogin();
    }
    return remembered;
}

// Returns an empty text on success. Not remembering is stored as an empty name and password
// instead of a deleted row, and LoadRememberedLogin reads an empty name as nothing remembered.
QString SaveRememberedLogin(bool remember, const QString &name, int staffId, const QVariant &storedPassword)
{
    const QString rememberedName = remember ? name : QString();
    const QString rememberedPwd = remember ? MakeRememberedToken(staffId, storedPassword) : QString();
    try {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        // The update has no where clause, so it reaches whatever entry exists; a count of 0 means
        // the table is empty and one must be inserted. Its id is then 0 + 1 = 1, as ifnull turns
        // the missing maximum into 0. The transaction keeps both steps together.
        if (connection.exec(QStringLiteral("update xt_userloginpwd set name=?1,pwd=?2"), {rememberedName, rememberedPwd}) == 0)
            connection.exec(QStringLiteral("insert into xt_userloginpwd(userloginpwdid,name,pwd) "
                                           "values((select ifnull(max(userloginpwdid),0)+1 from xt_userloginpwd),?1,?2)"),
                            {rememberedName, rememberedPwd});
        transaction.commit();
        return QString();
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10002"), QString::fromUtf8(e.what()));
        return QStringLiteral("保存失败！");
    }
}
