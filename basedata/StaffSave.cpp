/*
 * Saves and deletes staff members, the rows of aa_staff, together with their rights in
 * xt_authoritydetail, and limits what an operator may grant. BuildStaffSaveRequest turns the typed
 * boxes and the change log of the rights table into one request, which SaveStaff passes to
 * SaveBillData. CheckStaffGrant judges the wanted change before anything is written, while
 * CheckStaffAfterWrite judges the written state from within the save. Both work from a
 * StaffGrantor, the copy of the operator's identity and rights that CurrentGrantor takes. The
 * delete uses its own transaction and the same count of active administrators.
 */
#include "basedata/StaffSave.h"

#include "core/common/ErrorLog.h"
#include "core/common/TextHelpers.h"
#include "core/data/CodeText.h"
#include "core/data/DataHelpers.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"

#include <functional>
#include <string_view>

// The prefix a is the alias SaveStaff gives aa_staff when it reads the row back, so a query using
// this list has to use the same alias.
const QString StaffFields = QStringLiteral(
    "a.staffid,a.tablecode,a.name,a.namecode,a.phone,a.birthday,a.sex,a.place,a.education,a.professional,a.school,"
    "a.job,a.department_name,a.entrydate,a.leavedate,a.idcard,a.zip,a.adr,a.wxcode,a.e_mail,a.qq,a.remark,a.useflag,"
    "a.loginflag,a.zg_flag,a.kj_flag,a.sk_flag,a.ywy_flag,a.gly_flag,a.startdate,a.updatetime,a.updateop,a.idlemin,"
    "a.printpreview,a.defaultprint");

namespace {

// Pairs a column with the StaffInput member that fills it. The column is also the name under which
// the loaded row is read, so it has to match the field name there.
struct TextColumn {
    const char *column;
    QString StaffInput::*box;
};

// The same pairing for the yes/no columns, which are written as the numbers 0 and 1 and without
// quotes.
struct FlagColumn {
    const char *column;
    bool StaffInput::*box;
};

// The columns in the order the statements name them; the dates stand between the texts.
const TextColumn HeadTexts[] = {{"name", &StaffInput::name}, {"namecode", &StaffInput::namecode},
                                {"tablecode", &StaffInput::tablecode}, {"phone", &StaffInput::phone}};
// The texts are split into three tables only because ForEachColumn puts birthday before this one
// and entrydate and leavedate after it.
const TextColumn MiddleTexts[] = {{"sex", &StaffInput::sex},         {"place", &StaffInput::place},
                                  {"education", &StaffInput::education}, {"professional", &StaffInput::professional},
                                  {"school", &StaffInput::school},   {"job", &StaffInput::job},
                                  {"department_name", &StaffInput::department_name}};
const TextColumn TailTexts[] = {{"idcard", &StaffInput::idcard}, {"zip", &StaffInput::zip},
                                {"adr", &StaffInput::adr},       {"wxcode", &StaffInput::wxcode},
                                {"e_mail", &StaffInput::e_mail}, {"qq", &StaffInput::qq},
                                {"remark", &StaffInput::remark}};
// Both the insert and the update walk this table, so a flag added here is saved by both.
const FlagColumn Flags[] = {{"useflag", &StaffInput::useflag},   {"loginflag", &StaffInput::loginflag},
                            {"zg_flag", &StaffInput::zg_flag},   {"kj_flag", &StaffInput::kj_flag},
                            {"sk_flag", &StaffInput::sk_flag},   {"ywy_flag", &StaffInput::ywy_flag},
                            {"gly_flag", &StaffInput::gly_flag}};

// Takes raw text and does the escaping itself; a text escaped beforehand would be escaped twice.
QString Quoted(const QString &text)
{
    return u'\'' + EscapeSqlText(text) + u'\'';
}

// The stored date as the box would show it: its first ten characters, "0000-00-00" for none.
QString StoredDate(const db::MemTable &loaded, const char *column)
{
    // A stored "2001-02-03 00:00:00" becomes "2001-02-03", so a time part does not make an
    // untouched date look edited.
    const QString text = loaded.isEmpty() ? QString() : loaded.value(0, QLatin1String(column)).toString();
    return text.isEmpty() ? QStringLiteral("0000-00-00") : text.left(10);
}

// An empty table reads as empty texts, so UpdateList then writes each filled box.
QString StoredText(const db::MemTable &loaded, const char *column)
{
    return loaded.isEmpty() ? QString() : loaded.value(0, QLatin1String(column)).toString();
}

// Adds a name and its value in one call, which keeps the two lists the same length and in the same
// order.
class ListBuilder
{
public:
    void add(const char *column, const QString &value)
    {
        columns << QLatin1String(column);
        values << value;
    }
    QStringList columns;
    QStringList values;
};

// Walks the text and date columns in the order the statements name them.
void ForEachColumn(const StaffInput &input, const std::function<void(const char *, const QString &)> &text,
                   const std::function<void(const char *, const QString &)> &date)
{
    // The tables differ in length and so in type, which is why this lambda is generic.
    const auto texts = [&](const auto &columns) {
        for (const TextColumn &column : columns)
            text(column.column, input.*column.box);
    };
    // Text and date columns go to separate callbacks because an update compares them and clears
    // them differently; an insert uses almost the same callback for both.
    texts(HeadTexts);
    date("birthday", input.birthday);
    texts(MiddleTexts);
    date("entrydate", input.entrydate);
    date("leavedate", input.leavedate);
    texts(TailTexts);
}

// An insert names the filled boxes and every flag; the engine adds the code and the key.
void InsertLists(const StaffInput &input, const QString &operatorName, const QString &now, QString &fields,
                 QString &content)
{
    ListBuilder list;
    const auto filled = [&](const char *column, const QString &value) {
        // An empty box, text or date, is not named at all, so an insert sends no empty date.
        if (!value.isEmpty())
            list.add(column, Quoted(value));
    };
    ForEachColumn(
        input,
        [&](const char *column, const QString &value) {
            // The code is left out because it travels in the request's m_billcodde instead. The
            // string_view makes this a comparison of characters; two bare char pointers would be
            // compared as addresses.
            if (std::string_view(column) != "tablecode")
                filled(column, value);
        },
        filled);
    for (const FlagColumn &flag : Flags)
        list.add(flag.column, QString::number(int(input.*flag.box)));
    // Takes the date from the first ten characters of now, so now has to begin with a date such as
    // "2001-02-03".
    list.add("startdate", Quoted(now.left(10)));
    list.add("updatetime", Quoted(now));
    list.add("updateop", Quoted(operatorName));
    fields = list.columns.join(u',');
    content = list.values.join(u',');
}

// An update sets what differs from the row as read, and always the change stamp.
QString UpdateList(const StaffInput &input, const db::MemTable &loaded, const QString &operatorName, const QString &now)
{
    QStringList set;
    ForEachColumn(
        input,
        [&](const char *column, const QString &value) {
            // A null and an empty QString compare as equal, so an empty box over a column that
            // reads as empty is not written.
            if (value != StoredText(loaded, column))
                set << QLatin1String(column) + u'=' + Quoted(value);
        },
        [&](const char *column, const QString &value) {
            // An empty box and a missing date are brought to the same "0000-00-00" before
            // comparing, so a date that was never set is not written.
            const QString shown = value.isEmpty() ? QStringLiteral("0000-00-00") : value;
            // A cleared date becomes, for example, birthday=null, because a quoted empty text is
            // no date.
            if (shown != StoredDate(loaded, column))
                set << QLatin1String(column) + (value.isEmpty() ? QStringLiteral("=null") : u'=' + Quoted(value));
        });
    for (const FlagColumn &flag : Flags) {
        // Any value other than 0 counts as set, so a stored 2 with its box ticked is left alone.
        const bool stored = !loaded.isEmpty() && loaded.value(0, QLatin1String(flag.column)).toInt() != 0;
        if (input.*flag.box != stored)
            set << QLatin1String(flag.column) + u'=' + QString::number(int(input.*flag.box));
    }
    // Set every time, so the list is never empty, even when only the rights were changed.
    set << QStringLiteral("updatetime=") + Quoted(now) << QStringLiteral("updateop=") + Quoted(operatorName);
    return set.join(u',');
}

// The active administrators: flagged, in service and allowed to log in.
qint64 ActiveAdministrators(db::Connection &connection)
{
    // In service means useflag=0 here, the reverse of the other two flags. The count runs on the
    // caller's connection, so inside a transaction it includes that transaction's own changes.
    return connection
        .scalar(QStringLiteral("select count(*) from aa_staff where gly_flag<>0 and useflag=0 and loginflag<>0"))
        .toLongLong();
}

} // namespace

// Reads the session once, so the four values describe the same operator. Their order has to match
// the members of StaffGrantor, which are filled by position.
StaffGrantor CurrentGrantor()
{
    const SessionInfo session = CurrentSession();
    return {session.OperatorStaffId, session.OperatorName, session.isAdministrator(), session.OperatorRights};
}

// Save mode 2 is an update and any other value an insert. rights must already hold the edits,
// because only its change log goes into the request; marks still waiting in the grid are not seen.
SaveRequest BuildStaffSaveRequest(int saveMode, int staffId, const StaffInput &typed, const db::MemTable &loaded,
                                  const db::MemTable &rights, const QString &operatorName, const QString &now)
{
    const bool update = saveMode == 2;
    StaffInput input = typed;
    // An update passes the stored code along, as there is a stored form to compare with; a new
    // staff member has none.
    input.tablecode = TypedCode(typed.tablecode, update ? StoredText(loaded, "tablecode") : QString());
    QString fields;
    QString content;
    QString duplicate;
    if (update) {
        // An update leaves fields empty, since its content is a list of assignments such as
        // name='x',updatetime='...' that carries the column names itself.
        content = UpdateList(input, loaded, operatorName, now);
        // The staff member himself does not count: a code changed only in case is still his own.
        duplicate = input.tablecode != StoredText(loaded, "tablecode")
                        ? SameCodeCondition(QStringLiteral("tablecode"), input.tablecode)
                              + QStringLiteral(" and staffid<>") + QString::number(staffId)
                        : QStringLiteral("staffid<0");
    } else {
        InsertLists(input, operatorName, now, fields, content);
        // Given the typed code even when it is empty, and without a staffid to leave out, since
        // the new row has no key yet.
        duplicate = NewCodeCondition(QStringLiteral("staffid"), input.tablecode);
    }
    SaveRequest request;
    AddJsonPair(request, QStringLiteral("modalflag"), QStringLiteral("0"));
    AddJsonPair(request, QStringLiteral("billflag"), QStringLiteral("201"));
    AddJsonPair(request, QStringLiteral("updateflag"), update ? QStringLiteral("2") : QStringLiteral("1"));
    AddJsonPair(request, QStringLiteral("m_tbname"), QStringLiteral("aa_staff"));
    AddJsonPair(request, QStringLiteral("m_fldname"), fields);
    AddJsonPair(request, QStringLiteral("m_content"), content);
    AddJsonPair(request, QStringLiteral("m_pkname"), QStringLiteral("staffid"));
    // The key goes in as a number, while the other values in this block are added as texts; an
    // insert sends 0.
    request.insert(QStringLiteral("m_pkid"), update ? staffId : 0);
    AddJsonPair(request, QStringLiteral("m_billcodde"), EscapeSqlText(input.tablecode));
    AddJsonPair(request, QStringLiteral("m_billid"), QStringLiteral("3"));
    AddJsonPair(request, QStringLiteral("d_tbcnt"), QStringLiteral("1"));
    AddJsonPair(request, QStringLiteral("m_checkfld"), duplicate);
    BuildDetailChangeSet(rights, request, 0, QStringLiteral("xt_authoritydetail"), QStringLiteral("authoritydetailid"));
    return request;
}

// Gives an empty text when the change is allowed. An administrator passes at once. Anyone else may
// save a staff member who already is an administrator but may not make a new one.
QString CheckStaffGrant(const StaffGrantor &grantor, bool administratorBefore, bool administratorAfter,
                        const db::MemTable &rights)
{
    if (grantor.administrator)
        return QString();
    if (administratorAfter && !administratorBefore)
        return GrantAdministratorText;
    const int code = rights.fieldIndex(QStringLiteral("tablecode"));
    // Only inserted rows are looked at, so taking a right away needs no permission. If an operator
    // holding just "0100304" adds "0100304" and "0100305", the second one stops the save.
    for (const db::Change &change : rights.changes())
        if (change.kind == db::Change::Inserted && code >= 0
            && !grantor.rights.contains(change.values.value(code).toString()))
            return GrantRightText;
    return QString();
}

// Reads through the connection the save hands over, so it sees the staff row as just written. Its
// answer is empty or the reason for refusing.
QString CheckStaffAfterWrite(db::Connection &connection, const StaffGrantor &grantor, qint64 key)
{
    // Operators changing their own row get two further checks. Key 0 is excluded so that an
    // operator without a staff key is not taken for the one being saved.
    if (key != 0 && key == grantor.staffId) {
        db::Statement own = connection.prepare(
            QStringLiteral("select gly_flag,useflag,loginflag from aa_staff where staffid=?1"));
        own.bind(1, key);
        if (own.next()) {
            // Administrators may not drop their own flag, even if others remain.
            if (grantor.administrator && own.value(0).toInt() == 0)
                return OwnAdministratorText;
            // Being out of service or not allowed to log in would each shut operators out of their
            // own account.
            if (own.value(1).toInt() != 0 || own.value(2).toInt() == 0)
                return OwnLoginText;
        }
    }
    // Applies to every save, whoever was changed: at least one administrator has to remain who is
    // in service and can log in.
    return ActiveAdministrators(connection) > 0 ? QString() : LastAdministratorText;
}

QString SaveStaff(const SaveRequest &request, const StaffGrantor &grantor, db::MemTable &row, qint64 &staffId)
{
    // The lambda holds its own copy of grantor, so it does not depend on the caller's object.
    const SaveReply reply = SaveBillData(request, [grantor](db::Connection &connection, qint64 key) {
        return CheckStaffAfterWrite(connection, grantor, key);
    });
    const QString message = reply.value(QStringLiteral("msg")).toString();
    // On a refusal row and staffId keep the values the caller gave them.
    if (!message.isEmpty())
        return message;
    // The key comes from the reply because an insert learns it only there. A JSON number is read
    // as a double, which is exact for whole numbers up to 2 to the power of 53.
    staffId = qint64(reply.value(QStringLiteral("m_pkid")).toDouble());
    LoadTableData(row, 0, QStringLiteral("aa_staff a"), StaffFields, QStringLiteral("staffid asc"), 1,
                  QStringLiteral("a.staffid=?1"), {staffId});
    return QString();
}

// Refuses the operator's own row before a connection is opened. Otherwise both deletes run first
// and the result is judged afterwards, inside the same transaction.
QString DeleteStaff(qint64 key, const StaffGrantor &grantor)
{
    if (key == grantor.staffId)
        return DeleteSelfText;
    try {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        // The rights go with the staff member; left behind, they would carry a staffid that no row
        // of aa_staff has.
        connection.exec(QStringLiteral("delete from xt_authoritydetail where staffid=?1"), {key});
        connection.exec(QStringLiteral("delete from aa_staff where staffid=?1"), {key});
        // Counted after the deletes, so 0 means the row just removed was the last active
        // administrator or there was none before. Returning here skips commit(), without which the
        // deletes are not made permanent.
        if (ActiveAdministrators(connection) == 0)
            return DeleteLastAdministratorText;
        transaction.commit();
        return QString();
    } catch (const std::exception &e) {
        // Catches failures of the connection, the statements and the commit alike; the detail goes
        // only to the error log.
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10003"), QString::fromUtf8(e.what()));
        return QStringLiteral("删除失败！");
    }
}
