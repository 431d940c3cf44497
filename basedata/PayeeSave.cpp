/*
 * Stores, changes and deletes payees, the rows of table aa_company. The insert and the update
 * first pass the typed boxes through Trimmed and then turn them into SQL text: lists of names and
 * values for InsertRecord, a list of assignments for UpdateRecord. Tables of member pointers drive
 * most of the columns, and the texts go in through SqlTextLiteral. The delete needs no lists and
 * runs its own transaction.
 */
#include "basedata/PayeeSave.h"

#include "core/common/DateHelpers.h"
#include "core/common/ErrorLog.h"
#include "core/common/TextHelpers.h"
#include "core/data/CodeText.h"
#include "core/data/DataHelpers.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"

#include <QStringList>

namespace {

// Ties a column of aa_company to the box that fills it, so one loop can serve many columns. The
// name goes into the statement unquoted, so it has to be a plain column name.
struct Column {
    const char *name;
    QString PayeeInput::*text;
};

// The text columns in the order the lists name them; the category follows linkman.
const Column LeadingColumns[] = {{"name", &PayeeInput::name},
                                 {"namecode", &PayeeInput::namecode},
                                 {"phone", &PayeeInput::phone},
                                 {"linkman", &PayeeInput::linkman}};
// Both the insert and the update walk this table, so a column added here reaches both.
// LeadingColumns serves the insert alone: UpdatePayee names those four by hand because tablecode
// goes between them, and a column added there needs its own line in UpdatePayee.
const Column TrailingColumns[] = {{"wxcode", &PayeeInput::wxcode},  {"zip", &PayeeInput::zip},
                                  {"adr", &PayeeInput::adr},        {"bank_name", &PayeeInput::bank_name},
                                  {"bank_no", &PayeeInput::bank_no}, {"tax_no", &PayeeInput::tax_no},
                                  {"url", &PayeeInput::url},        {"e_mail", &PayeeInput::e_mail},
                                  {"qq", &PayeeInput::qq},          {"remark", &PayeeInput::remark}};

// The name loses the blanks around it and the code is taken in plain form, unless loaded (the row as
// read) holds them so and the operator left them alone.
PayeeInput Trimmed(const PayeeInput &input, const db::MemTable *loaded = nullptr)
{
    // Without a loaded row, as in an insert, this gives an empty text, so there is no stored form
    // to keep.
    const auto stored = [loaded](const char *column) {
        return loaded && !loaded->isEmpty() ? loaded->value(0, QLatin1String(column)).toString() : QString();
    };
    PayeeInput trimmed = input;
    trimmed.name = TypedValue(input.name, stored("name"));
    trimmed.tablecode = TypedCode(input.tablecode, stored("tablecode"));
    return trimmed;
}

} // namespace

// Fills two parallel lists, so each step has to add to fields and values in the same order.
QString InsertPayee(const PayeeInput &typed, db::MemTable &row)
{
    const PayeeInput input = Trimmed(typed);
    QStringList fields;
    QStringList values;
    const auto addText = [&](const Column &column) {
        const QString &text = input.*column.text;
        // An empty box is left out of both lists, which leaves its column to the table's default.
        if (!text.isEmpty()) {
            fields << QLatin1String(column.name);
            values << SqlTextLiteral(text);
        }
    };
    for (const Column &column : LeadingColumns)
        addText(column);
    fields << QStringLiteral("companytypeid");
    values << QString::number(input.companytypeid);
    for (const Column &column : TrailingColumns)
        addText(column);
    fields << QStringLiteral("useflag") << QStringLiteral("startdate") << QStringLiteral("updatetime")
           << QStringLiteral("updateop");
    values << QString::number(input.stopped ? 1 : 0) << SqlTextLiteral(TodayText()) << SqlTextLiteral(NowText())
           << SqlTextLiteral(CurrentSession().OperatorName);
    // tablecode has to stay the last name. When the code is to be made it is named without a
    // value, so the made code fits only after the last value. With just a name typed there are
    // seven names (name, companytypeid, useflag, startdate, updatetime, updateop, tablecode) but
    // six values.
    fields << QStringLiteral("tablecode");
    const bool makeCode = input.tablecode.isEmpty();
    if (!makeCode)
        values << SqlTextLiteral(input.tablecode);
    return InsertRecord(1, &row, QStringLiteral("aa_company"), fields.join(u','), values.join(u','),
                        NewCodeCondition(QStringLiteral("companyid"), input.tablecode),
                        QStringLiteral("单位编号"), QStringLiteral("companyid"), makeCode ? 1 : 0, 2, PayeeListFrom,
                        PayeeListFields);
}

// Lists only the columns that differ from loaded, so a column left alone here keeps what another
// operator may have stored in it meanwhile.
QString UpdatePayee(int payeeId, const PayeeInput &typed, const db::MemTable &loaded, db::MemTable &row)
{
    const PayeeInput input = Trimmed(typed, &loaded);
    const auto stored = [&](const char *column) {
        return loaded.isEmpty() ? QString() : loaded.value(0, QLatin1String(column)).toString();
    };
    QStringList set;
    const auto addText = [&](const char *column, const QString &text) {
        // Qt compares a null and an empty QString as equal, so an empty box over a column that
        // reads as empty writes nothing.
        if (text != stored(column))
            set << QLatin1String(column) + QStringLiteral("=") + SqlTextLiteral(text);
    };
    addText("name", input.name);
    addText("namecode", input.namecode);
    // Decides whether codeclash is reset and whether the new code is checked against the other
    // payees.
    const bool codeChanged = input.tablecode != stored("tablecode");
    addText("tablecode", input.tablecode);
    // A payee recoded has a code of its own again.
    if (codeChanged)
        set << QStringLiteral("codeclash=0");
    addText("phone", input.phone);
    addText("linkman", input.linkman);
    // No category is 0; an older row may hold NULL for it.
    const int storedType = loaded.isEmpty() ? 0 : loaded.value(0, QStringLiteral("companytypeid")).toInt();
    if (storedType != input.companytypeid)
        set << QStringLiteral("companytypeid=") + QString::number(input.companytypeid);
    for (const Column &column : TrailingColumns)
        addText(column.name, input.*column.text);
    // Any useflag other than 0 reads as stopped, so a stored 2 with the box ticked counts as
    // unchanged.
    const bool storedStop = !loaded.isEmpty() && loaded.value(0, QStringLiteral("useflag")).toInt() != 0;
    if (storedStop != input.stopped)
        set << QStringLiteral("useflag=") + QString::number(input.stopped ? 1 : 0);
    // These two are set every time, so the list is never empty and a save without edits still
    // stamps the row.
    set << QStringLiteral("updatetime=") + SqlTextLiteral(NowText())
        << QStringLiteral("updateop=") + SqlTextLiteral(CurrentSession().OperatorName);
    // The update and the reload share this condition. With the code unchanged, the duplicate
    // condition companyid<0 is meant to match no row, so a payee is not held up by a code it did
    // not touch.
    const QString key = QStringLiteral("companyid=") + QString::number(payeeId);
    // The payee itself does not count: a code changed only in case is still its own.
    const QString duplicate = codeChanged ? QStringLiteral("%1 and companyid<>%2")
                                                .arg(SameCodeCondition(QStringLiteral("tablecode"), input.tablecode),
                                                     QString::number(payeeId))
                                          : QStringLiteral("companyid<0");
    return UpdateRecord(1, &row, QStringLiteral("aa_company"), set.join(u','), key, duplicate, key, PayeeListFrom,
                        QStringLiteral("companyid"), PayeeListFields);
}

// Slips are matched through kh_name, not by key. An id without a row makes the subselect NULL,
// which equals nothing, so the count is 0 and the delete removes nothing.
QString DeletePayee(qint64 id)
{
    try {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        if (connection
                .scalar(QStringLiteral("select count(*) from ss_sale where kh_name=(select name from aa_company "
                                       "where companyid=?1)"),
                        {id})
                .toLongLong()
            > 0)
            return QStringLiteral("该收款单位已被单据使用，不能删除！");
        connection.exec(QStringLiteral("delete from aa_company where companyid=?1"), {id});
        transaction.commit();
        return QString();
    } catch (const std::exception &e) {
        // A failed connection, statement or commit ends here: the detail goes to the error log,
        // the operator gets the short message.
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10003"), QString::fromUtf8(e.what()));
        return QStringLiteral("删除失败！");
    }
}
