/*
 * Turns the changes of in-memory tables into a save request and writes such a request to the
 * database in one transaction. BuildDeltaSql renders changed rows as SQL text lists,
 * BuildDetailChangeSet files them in the JSON request under numbered keys, and SaveBillData reads
 * them back through RequestReader. The master row is written first because its key goes into each
 * inserted detail line; the detail tables, the log entry and the caller's check follow, and the
 * commit comes last. Entry numbers run on across the detail tables, so the writing and the reading
 * side must go through the tables in the same order. A refusal sets a message and throws
 * RollbackMarker, while other exceptions are logged; both leave the transaction uncommitted and
 * answer with key 0.
 */
#include "core/data/SaveEngine.h"

#include "core/common/ErrorLog.h"
#include "core/common/TextHelpers.h"
#include "core/data/BillCode.h"
#include "core/data/BillState.h"
#include "core/data/CatalogFromBill.h"
#include "core/data/CodeText.h"
#include "core/data/DataHelpers.h"
#include "core/data/HeldStatements.h"
#include "core/data/RowWriter.h"
#include "core/data/SqlLiterals.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/sys/DateTexts.h"

#include <QJsonArray>

#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>

namespace {

// The SQL literal of one field value, or nothing when the field is not written.
std::optional<QString> FieldLiteral(const db::Field &field, const QVariant &value, bool nullForZeroId)
{
    // Dates are handled before the general null test because an empty date is written as null,
    // while a null of another type leaves its column out of the row. Blobs are not written through
    // these text lists at all.
    switch (field.type) {
    case db::FieldType::Blob:
        return std::nullopt;
    case db::FieldType::Date: {
        if (value.isNull() || value.toString().isEmpty())
            return QStringLiteral("null");
        const QDate date = value.toDate();
        // A value that does not convert to a date is written as its own text, so the input is kept
        // instead of being turned into null. Date-times, integers and other numbers below fall
        // back the same way.
        return date.isValid() ? SqlTextLiteral(date.toString(DateFormat)) : SqlTextLiteral(value.toString());
    }
    default:
        break;
    }
    if (value.isNull())
        return std::nullopt;
    switch (field.type) {
    case db::FieldType::Text:
        return SqlTextLiteral(value.toString());
    case db::FieldType::DateTime: {
        const QDateTime moment = value.toDateTime();
        return moment.isValid() ? SqlTextLiteral(moment.toString(DateTimeFormat))
                                : SqlTextLiteral(value.toString());
    }
    case db::FieldType::Boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case db::FieldType::Integer: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        if (!ok)
            return SqlTextLiteral(value.toString());
        // Only a caller that asks for it gets null for 0; in other integer columns 0 is an
        // ordinary value.
        if (number == 0 && nullForZeroId)
            return QStringLiteral("null");
        return QString::number(number);
    }
    default: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // Uses the shortest digits that read back as the same double, so 0.1 is written "0.1"
        // without a tail of rounding digits. A value that is not finite becomes "nan" or "inf",
        // which RowWriter refuses at the save.
        return ok ? QString::number(number, 'g', QLocale::FloatingPointShortest) : SqlTextLiteral(value.toString());
    }
    }
}

// Two lists in step: columns[i] takes literals[i]. A field that is not written is absent from
// both.
struct RowSql {
    QStringList columns;
    QStringList literals;
};

RowSql RowLiterals(const db::MemTable &table, const QVariantList &values, const QString &keyColumn)
{
    // Slip lines refer to items and units by key; 0 means none and is stored as NULL.
    const bool slipLines = keyColumn.compare(QLatin1String("saledetailid"), Qt::CaseInsensitive) == 0;
    RowSql row;
    // Starts at 1 because the first field counts as the row's key, as in RowKey. A new line gets
    // its key from SaveDetailTable and an edited one is found by it, so neither list carries it.
    for (int i = 1; i < table.fieldCount(); ++i) {
        const db::Field &field = table.fields().at(i);
        // Such fields are never stored. The test looks for the mark anywhere in the name, not only
        // at its start.
        if (field.name.contains(QLatin1String("by_"), Qt::CaseInsensitive))
            continue;
        const bool idColumn = field.name.compare(QLatin1String("goodsid"), Qt::CaseInsensitive) == 0
                              || field.name.compare(QLatin1String("unitid"), Qt::CaseInsensitive) == 0;
        const std::optional<QString> literal = FieldLiteral(field, values.value(i), slipLines && idColumn);
        if (!literal)
            continue;
        row.columns << field.name;
        row.literals << *literal;
    }
    return row;
}

// Falls back to the first field when the table has no column of that name. A value that is absent
// or no number gives 0.
qint64 RowKey(const db::MemTable &table, const QVariantList &values, const QString &keyColumn)
{
    const int index = table.fieldIndex(keyColumn);
    return values.value(index >= 0 ? index : 0).toLongLong();
}

// Finds the first gap: with insertdata0 and insertdata1 in the request, "insertdata" gives 2. This
// lets a further detail table add its entries behind those of the one before.
int FirstFreeNumber(const QJsonObject &request, const QString &prefix)
{
    int number = 0;
    while (request.contains(prefix + QString::number(number)))
        ++number;
    return number;
}

// ---- reading the request

class RequestReader
{
public:
    // Keeps a reference, so the request has to outlive the reader.
    explicit RequestReader(const QJsonObject &request) : m_request(request) {}

    // Accepts a JSON string or number and throws for a key that is absent or of another type.
    // Seventeen significant digits are enough to identify any double.
    QString text(const QString &key) const
    {
        const auto found = m_request.constFind(key);
        if (found == m_request.constEnd())
            throw db::Error(QStringLiteral("The save request has no %1").arg(key));
        if (found->isString())
            return found->toString();
        if (found->isDouble())
            return QString::number(found->toDouble(), 'g', 17);
        throw db::Error(QStringLiteral("The save request's %1 is no text").arg(key));
    }

    qint64 integer(const QString &key) const
    {
        // A whole JSON number needs no round trip through its text: below 10^17 its text would be
        // its plain digits.
        const auto found = m_request.constFind(key);
        if (found != m_request.constEnd() && found->isDouble()) {
            const double number = found->toDouble();
            // The bound also keeps the cast within the range of qint64. Other numbers go through
            // the text below, where one like 2.5 fails to parse and is refused.
            if (std::trunc(number) == number && std::abs(number) < 1e17)
                return qint64(number);
        }
        bool ok = false;
        const qint64 value = text(key).trimmed().toLongLong(&ok);
        if (!ok)
            throw db::Error(QStringLiteral("The save request's %1 is no integer").arg(key));
        return value;
    }

    // The text under key, or the empty text when the request leaves the key out.
    QString optionalText(const QString &key) const
    {
        // Only an absent key gives empty text; a key that is present with a wrong type still
        // throws.
        return m_request.contains(key) ? text(key) : QString();
    }

    QString identifier(const QString &key) const
    {
        const QString name = text(key);
        CheckIdentifier(name, key);
        return name;
    }

    // The array under key, or nothing when the key is missing or holds no array of that size. Its
    // items are read as texts where they are used: a line's insert needs three of its five.
    std::optional<QJsonArray> optionalArray(const QString &key, int size) const
    {
        // size is a least length: a longer array is returned whole, a shorter one counts as
        // absent.
        const auto found = m_request.constFind(key);
        if (found == m_request.constEnd() || !found->isArray())
            return std::nullopt;
        QJsonArray items = found->toArray();
        if (items.size() < size)
            return std::nullopt;
        return items;
    }

    // The strict form of optionalArray, for entries that a save may not pass over.
    QJsonArray array(const QString &key, int size) const
    {
        std::optional<QJsonArray> items = optionalArray(key, size);
        if (!items)
            throw db::Error(QStringLiteral("The save request's %1 is missing or too short").arg(key));
        return *std::move(items);
    }

    // Table and column names are put into the SQL text because a parameter cannot stand for them,
    // so they have to be plain names before they are used. Static, so that names from other places
    // than a request key can be checked too.
    static void CheckIdentifier(const QString &name, const QString &what)
    {
        if (!IsSqlName(name))
            throw db::Error(QStringLiteral("The save request's %1 \"%2\" is no table or column name").arg(what, name));
    }

private:
    const QJsonObject &m_request;
};

// The master part of a request as ReadMaster leaves it. The texts in fields, content and
// checkCondition are SQL; code is the plain value with its quotes undone.
struct MasterPart {
    int modalFlag = 0;
    int billFlag = 0;
    // 1 inserts the master row, 2 updates it; with another value only the detail tables are
    // written.
    int updateFlag = 0;
    QString table;
    QString fields;
    QString content;
    QString keyColumn;
    qint64 key = 0;
    QString code;
    // Lets NewSlipCode replace a code that is already taken instead of refusing the save.
    bool codeProposed = false;
    // The numbering rule for BuildBillCode; 0 or less means that no rule makes a code.
    int codeRule = 0;
    // The number of detail tables, whose request keys end in 0 up to this number less one.
    int detailTables = 0;
    QString checkCondition;
};

// The code of the request, read back as SQL reads the quoted literal it is the inside of. A text
// that is no such inside (a quote not doubled) was written against another convention: storing it
// would store a code nobody typed.
QString RequestCode(const RequestReader &reader)
{
    // A request text a''b becomes 'a''b' and is read as a'b. The text a'b becomes 'a'b', which is
    // no single text literal, and the save is refused.
    const QString quoted = u'\'' + reader.text(QStringLiteral("m_billcodde")) + u'\'';
    const SqlLiteral literal = ReadSqlLiteral(quoted);
    if (literal.kind != SqlLiteral::Text)
        throw db::Error(QStringLiteral("The save request's m_billcodde %1 has a single quote").arg(quoted));
    return literal.unquoted();
}

// Throws when a key is absent, except for m_billcodeproposed. SaveBillData calls it before it
// opens the connection, so a malformed request does not reach the database.
MasterPart ReadMaster(const RequestReader &reader)
{
    MasterPart master;
    master.modalFlag = int(reader.integer(QStringLiteral("modalflag")));
    master.billFlag = int(reader.integer(QStringLiteral("billflag")));
    master.updateFlag = int(reader.integer(QStringLiteral("updateflag")));
    master.table = reader.text(QStringLiteral("m_tbname"));
    master.fields = reader.text(QStringLiteral("m_fldname"));
    master.content = reader.text(QStringLiteral("m_content"));
    master.keyColumn = reader.text(QStringLiteral("m_pkname"));
    master.key = reader.integer(QStringLiteral("m_pkid"));
    master.code = RequestCode(reader);
    // A new row's code is stored in plain form, whoever wrote the request; an edited row's code is
    // compared with the stored one as the writer sends it.
    if (master.updateFlag == 1)
        master.code = PlainCode(master.code);
    master.codeProposed = reader.optionalText(QStringLiteral("m_billcodeproposed")).trimmed() == u"1";
    master.codeRule = int(reader.integer(QStringLiteral("m_billid")));
    master.detailTables = int(reader.integer(QStringLiteral("d_tbcnt")));
    master.checkCondition = reader.text(QStringLiteral("m_checkfld"));
    // A request without a master row (the system settings) names no master table or key; only a
    // detail insert needs the key column, and checks it itself.
    if (master.updateFlag == 1 || master.updateFlag == 2) {
        RequestReader::CheckIdentifier(master.table, QStringLiteral("m_tbname"));
        RequestReader::CheckIdentifier(master.keyColumn, QStringLiteral("m_pkname"));
    }
    return master;
}

// The steps for slips alone hang on this test: checking the number against other slips and passing
// payee and items to the catalog.
bool IsSlip(const MasterPart &master)
{
    return master.modalFlag == 1 && master.billFlag == 0
           && master.table.compare(QLatin1String("ss_sale"), Qt::CaseInsensitive) == 0;
}

// The condition is SQL text from the request and has to be a complete where expression. Other
// kinds of record than the two named here leave the message empty, and SaveBillData then answers
// with its general one.
void CheckDuplicate(db::Connection &connection, const MasterPart &master, QString &message)
{
    const qint64 count = connection
                             .scalar(QStringLiteral("select count(%1) as iCnt from %2 where %3")
                                         .arg(master.keyColumn, master.table, master.checkCondition))
                             .toLongLong();
    if (count > 0) {
        if (master.billFlag == 201)
            message = QStringLiteral("员工编号重复！");
        else if (IsSlip(master))
            message = QStringLiteral("单据编号重复！");
        throw RollbackMarker();
    }
}

[[noreturn]] void RefuseTakenSlipCode(QString &message)
{
    // The message has to be set before the throw, since the handler takes nothing from the marker
    // itself.
    message = QStringLiteral("单据编号重复！");
    throw RollbackMarker();
}

// True when a slip other than slip key holds code, or a number that differs from it only by blanks
// around it or by letter case.
bool SlipCodeTaken(db::Connection &connection, const QString &code, qint64 key)
{
    // A new slip has no key yet, so NewSlipCode passes 0. An edited slip passes its own key and is
    // not found as its own duplicate.
    return CodeTaken(connection, QStringLiteral("ss_sale"), QStringLiteral("billcode"), code,
                     QStringLiteral("saleid<>%1").arg(key));
}

// The number a new slip is stored under. The check and the store run in one write transaction, so
// no other save can take the number in between.
QString NewSlipCode(db::Connection &connection, const MasterPart &master, QString &message)
{
    // A free code is kept as given. A taken one is refused if the user typed it, but replaced by
    // the rule's next code if it was only proposed: when two writers were both offered the same
    // number, the second save goes through under a new one.
    if (!master.code.isEmpty()) {
        if (!SlipCodeTaken(connection, master.code, 0))
            return master.code;
        if (!master.codeProposed)
            RefuseTakenSlipCode(message);
    } else if (master.codeRule <= 0) {
        // Without a code and without a rule the slip is stored with an empty code.
        return QString();
    }
    const QString code = BuildBillCode(master.codeRule, connection);
    // An empty result counts as a failure, so a slip that was to be numbered is not stored without
    // a number.
    if (code.isEmpty())
        throw db::Error(QStringLiteral("No code could be made by numbering rule %1").arg(master.codeRule));
    return code;
}

// An edited slip may keep a number it shares with another slip in an older file, but may not take
// one that another slip holds.
void CheckEditedSlipCode(db::Connection &connection, const MasterPart &master, QString &message)
{
    // An edit that sends no code is not checked.
    if (master.code.isEmpty())
        return;
    const QString stored =
        connection.scalar(QStringLiteral("select billcode from ss_sale where saleid=?1"), {master.key}).toString();
    // An unchanged number is let through before any search, even if another slip holds it too. A
    // change in letter case alone does lead to the search, which leaves out this slip.
    if (master.code != stored && SlipCodeTaken(connection, master.code, master.key))
        RefuseTakenSlipCode(message);
}

// One object serves all detail tables of a save. If table 0 takes insertdata0 and insertdata1,
// table 1 starts at insertdata2. LogContent later reads the same counts to see what kinds of
// change took place.
struct DetailCounters {
    int inserts = 0;
    int edits = 0;
    int deletes = 0;       // delete entries run
    int deleteNumber = 0;  // delete entries counted, run or skipped
};

// What one save writes with: its connection, the statements it runs for every line, its row
// writer and the catalog names it has already checked.
struct SaveContext {
    // Members are initialised in the order of their declaration, and rows and catalog are built on
    // statements, which is built on connection. Moving a declaration could hand one of them an
    // object not yet constructed.
    explicit SaveContext(db::Connection &connection)
        : connection(connection)
        , statements(connection)
        , rows(statements)
        , catalog(statements)
    {
    }
    db::Connection &connection;
    HeldStatements statements;
    RowWriter rows;
    CatalogFromBill catalog;
};

// Works through one table's deletes, then its inserts, then its edits, and moves the shared
// counters on for the next table. An insert or edit entry that is absent or too short throws and
// so ends the whole save.
void SaveDetailTable(SaveContext &save, const RequestReader &reader, const MasterPart &master, qint64 key, int index,
                     DetailCounters &taken)
{
    db::Connection &connection = save.connection;
    const QString table = reader.identifier(QStringLiteral("detailtbname%1").arg(index));
    const bool slipLines = IsSlip(master) && table.compare(QLatin1String("ss_saledetail"), Qt::CaseInsensitive) == 0;
    const qint64 deleteCount = reader.integer(QStringLiteral("delcnt%1").arg(index));
    const qint64 insertCount = reader.integer(QStringLiteral("insertcnt%1").arg(index));
    const qint64 editCount = reader.integer(QStringLiteral("editcnt%1").arg(index));

    // A delete entry that is missing or no array is skipped but keeps its number.
    for (qint64 i = 0; i < deleteCount; ++i) {
        // The number is taken before the entry is looked at, so one that is passed over does not
        // shift those behind it.
        const std::optional<QJsonArray> entry =
            reader.optionalArray(QStringLiteral("deldata") + QString::number(taken.deleteNumber++), 1);
        if (!entry)
            continue;
        connection.exec(QStringLiteral("delete from %1 where %2").arg(table, entry->at(0).toString()));
        ++taken.deletes;
    }
    // The master's key column goes into each inserted line. Requests without a master row may
    // leave it empty as long as they insert nothing.
    if (insertCount > 0)
        RequestReader::CheckIdentifier(master.keyColumn, QStringLiteral("m_pkname"));
    // Asks once for all keys of the table's new lines and counts on from the first: with 41 and
    // three lines they are 41, 42 and 43.
    const qint64 firstKey = insertCount > 0 ? NextTableKey(connection, table, int(insertCount)) : 0;
    // The engine's own columns and values of a line: the master key and the line's key column, the
    // same for every line of the table (checked when it changes).
    QStringList extraColumns{master.keyColumn, QString()};
    QVariantList extraValues{key, 0};
    for (qint64 i = 0; i < insertCount; ++i) {
        const QJsonArray entry = reader.array(QStringLiteral("insertdata") + QString::number(taken.inserts++), 5);
        const QString keyColumn = entry.at(4).toString();
        // The test for the first line matters: the list starts with an empty name, so an empty key
        // column would otherwise seem unchanged and go unchecked.
        if (i == 0 || keyColumn != extraColumns.at(1)) {
            RequestReader::CheckIdentifier(keyColumn, QStringLiteral("insertdata key column"));
            extraColumns[1] = keyColumn;
        }
        const qint64 lineKey = firstKey + i;
        extraValues[1] = lineKey;
        // Items 0 and 1 are the column and value lists, item 4 the key column, in the layout of
        // BuildDeltaSql. The catalog is called after the insert because it is given only the
        // line's key.
        save.rows.insert(table, entry.at(0).toString(), entry.at(1).toString(), extraColumns, extraValues);
        if (slipLines)
            save.catalog.addItem(lineKey);
    }
    for (qint64 i = 0; i < editCount; ++i) {
        const QJsonArray entry = reader.array(QStringLiteral("editdata") + QString::number(taken.edits++), 4);
        // Item 0 is the set list and item 3 the condition, "column=number" as BuildDeltaSql writes
        // it, which RowWriter can turn into a bound key.
        save.rows.update(table, entry.at(0).toString(), entry.at(3).toString());
        if (slipLines) {
            QString lineKeyText = entry.at(3).toString();
            bool ok = false;
            // "saledetailid=57" leaves 57. A condition in another form does not parse as a number,
            // and the catalog is given 0.
            const qint64 lineKey = lineKeyText.remove(QStringLiteral("saledetailid=")).trimmed().toLongLong(&ok);
            save.catalog.addItem(ok ? lineKey : 0);
        }
    }
}

// A new master row gives one fixed text, whatever its details did. For an edit each part ends in a
// separator, so a save that deleted and edited lines lists both and the last separator is dropped
// at the end.
QString LogContent(const MasterPart &master, const QString &afterMaster, const DetailCounters &taken)
{
    if (master.updateFlag == 1)
        return QStringLiteral("【新增】单据");
    QString content = afterMaster;
    if (taken.deletes > 0)
        content += QStringLiteral("【删除】明细、");
    if (taken.inserts > 0)
        content += QStringLiteral("【新增】明细、");
    if (taken.edits > 0)
        content += master.billFlag == 100 ? QStringLiteral("【修改】系统设置、编号设置、") : QStringLiteral("【修改】明细、");
    return DropLastChar(content);
}

QJsonObject Reply(const QString &message, qint64 key, const QString &code)
{
    QJsonObject reply;
    reply.insert(QStringLiteral("msg"), message);
    // The key travels as a JSON number; a double holds whole numbers exactly up to 2^53.
    reply.insert(QStringLiteral("m_pkid"), double(key));
    reply.insert(QStringLiteral("m_billcode"), code);
    return reply;
}

} // namespace

// Replaces the value if the key is already there, and returns the same object so that calls can be
// chained.
QJsonObject &AddJsonPair(QJsonObject &object, const QString &key, const QString &value)
{
    object.insert(key, value);
    return object;
}

// Each change becomes a list of texts whose positions SaveDetailTable relies on: five for an
// insert, four for an edit, one for a delete. A change in their order has to be made on both
// sides.
DeltaSql BuildDeltaSql(const db::MemTable &table, const QString &keyColumn)
{
    DeltaSql delta;
    for (const db::Change &change : table.changes()) {
        const QString keyText = keyColumn + QLatin1Char('=');
        switch (change.kind) {
        case db::Change::Inserted: {
            const RowSql row = RowLiterals(table, change.values, keyColumn);
            delta.inserts << QStringList{row.columns.join(QLatin1Char(',')), row.literals.join(QLatin1Char(',')),
                                         keyColumn + QStringLiteral("=0"), QString(), keyColumn};
            break;
        }
        case db::Change::Modified: {
            const RowSql row = RowLiterals(table, change.values, keyColumn);
            QStringList pairs;
            // Joins the two lists into a set list such as "qty=5,memo='a'".
            for (int i = 0; i < row.columns.size(); ++i)
                pairs << row.columns[i] + QLatin1Char('=') + row.literals[i];
            const QString key = keyText + QString::number(RowKey(table, change.values, keyColumn));
            delta.edits << QStringList{pairs.join(QLatin1Char(',')), key, keyColumn + QStringLiteral("=0"), key};
            break;
        }
        case db::Change::Deleted:
            delta.deletes << QStringList{keyText + QString::number(RowKey(table, change.values, keyColumn))};
            break;
        }
    }
    return delta;
}

// Call it once per detail table, with index counting up from 0. SaveDetailTable takes the numbered
// entries in the order of the indexes, so tables added in another order would receive each other's
// lines.
void BuildDetailChangeSet(const db::MemTable &table, SaveRequest &request, int index, const QString &tableName,
                          const QString &keyColumn)
{
    const DeltaSql delta = BuildDeltaSql(table, keyColumn);
    const QString suffix = QString::number(index);
    request.insert(QStringLiteral("detailtbname") + suffix, tableName);
    request.insert(QStringLiteral("insertcnt") + suffix, delta.inserts.size());
    // Inserts, edits and deletes are each numbered on their own, and each continues behind what
    // earlier tables put into the request.
    int number = FirstFreeNumber(request, QStringLiteral("insertdata"));
    for (const QStringList &entry : delta.inserts)
        request.insert(QStringLiteral("insertdata%1").arg(number++), QJsonArray::fromStringList(entry));
    request.insert(QStringLiteral("editcnt") + suffix, delta.edits.size());
    number = FirstFreeNumber(request, QStringLiteral("editdata"));
    for (const QStringList &entry : delta.edits)
        request.insert(QStringLiteral("editdata%1").arg(number++), QJsonArray::fromStringList(entry));
    request.insert(QStringLiteral("delcnt") + suffix, delta.deletes.size());
    number = FirstFreeNumber(request, QStringLiteral("deldata"));
    for (const QStringList &entry : delta.deletes)
        request.insert(QStringLiteral("deldata%1").arg(number++), QJsonArray::fromStringList(entry));
}

// Reports only the first empty row, counted from 1 for the user: row 2 of the table is named as 3.
// An empty result means that nothing was found, or that the table has no such column.
QString CheckEmptyDetailRows(const QString &label, const db::MemTable &table, const QString &column)
{
    const int field = table.fieldIndex(column);
    if (field < 0)
        return QString();
    for (int row = 0; row < table.rowCount(); ++row) {
        const QVariant value = table.value(row, field);
        if (value.isNull() || value.toString().isEmpty())
            return label + QStringLiteral("：第(%1)行为空，请删除！").arg(row + 1);
    }
    return QString();
}

SaveReply SaveBillData(const SaveRequest &request, const SaveCheck &check)
{
    const RequestReader reader(request);
    // These three stand outside the try block, so the answer to a failed save can still carry the
    // message and the code.
    QString message;
    qint64 key = 0;
    QString code;
    try {
        const MasterPart master = ReadMaster(reader);
        key = master.key;
        code = master.code;
        QString afterMaster;
        DetailCounters taken;

        db::Connection connection(DataConnDefName);
        // Begins before the first check, so that what the checks read still holds when the rows
        // are written.
        db::Transaction transaction(connection);
        SaveContext save(connection);
        const QString codeColumn = master.modalFlag != 0 ? QStringLiteral("billcode") : QStringLiteral("tablecode");
        if (master.updateFlag == 1) {
            // A slip's number is checked when the writer asks for it (the import of numbered slips).
            if (master.modalFlag == 0 || (IsSlip(master) && !master.checkCondition.isEmpty()))
                CheckDuplicate(connection, master, message);
            if (IsSlip(master)) {
                code = NewSlipCode(connection, master, message);
            } else if (code.isEmpty() && master.codeRule > 0) {
                // Records other than slips get a code from the rule only when the request brings
                // none; a given code is stored as it is.
                code = BuildBillCode(master.codeRule, connection);
                if (code.isEmpty())
                    throw db::Error(QStringLiteral("No code could be made by numbering rule %1").arg(master.codeRule));
            }
            // The new key takes the place of the request's m_pkid; the detail lines, the log entry
            // and the reply below all use it.
            key = NextTableKey(connection, master.table);
            // Code and key are passed as values to be bound, so a quote inside the code needs no
            // doubling here.
            save.rows.insert(master.table, master.fields, master.content, {codeColumn, master.keyColumn}, {code, key});
            if (IsSlip(master))
                save.catalog.addPayee(key);
        } else if (master.updateFlag == 2) {
            if (master.modalFlag == 0)
                CheckDuplicate(connection, master, message);
            // Has to run before the update, because it compares the new code with the one still
            // stored.
            if (IsSlip(master))
                CheckEditedSlipCode(connection, master, message);
            save.rows.update(master.table, master.content, master.keyColumn, key);
            if (master.modalFlag == 1)
                afterMaster = master.billFlag == 100 ? QStringLiteral("【修改】系统设置、") : QStringLiteral("【修改】主单据、");
            if (IsSlip(master))
                save.catalog.addPayee(key);
        }
        for (int index = 0; index < master.detailTables; ++index)
            SaveDetailTable(save, reader, master, key, index, taken);
        // The log entry is written on the same connection before the commit, so it is kept or
        // dropped together with the save. An empty content, from an edit that changed nothing
        // worth naming, writes none.
        if (master.modalFlag == 1) {
            const QString content = LogContent(master, afterMaster, taken);
            if (!content.isEmpty())
                WriteBillLog(connection, content, code, key, master.billFlag);
        }
        if (check) {
            // The caller's check runs on the connection that wrote the rows, so it sees them
            // before they are committed. Any text it returns stops the save and becomes the
            // message of the reply.
            message = check(connection, key);
            if (!message.isEmpty())
                throw RollbackMarker();
        }
        transaction.commit();
        return Reply(QString(), key, code);
    } catch (const RollbackMarker &) {
    } catch (const std::exception &e) {
        // Only unexpected errors are written to the log; a refusal through RollbackMarker is
        // caught above and goes to the user alone.
        WriteErrorLog(0, -1, 0, QStringLiteral("B_10000"), QString::fromUtf8(e.what()));
    }
    // Reached only after a failure. The key 0 and a message that is never empty set this reply
    // apart from a successful one, whose message is empty.
    return Reply(message.isEmpty() ? QStringLiteral("保存失败！") : message, 0, code);
}
