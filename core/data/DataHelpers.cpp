#include "core/data/DataHelpers.h"

#include "core/data/BillCode.h"
#include "core/data/CodeText.h"
#include "core/common/ErrorLog.h"
#include "core/session/Globals.h"
#include "core/data/NameCode.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"

#include <QRegularExpression>
#include <QStringList>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <exception>

namespace {

constexpr int DefaultPageSize = 30;

QString WhereClause(const QString &condition)
{
    return condition.isEmpty() ? QStringLiteral("where 1=1") : QStringLiteral("where ") + condition;
}

QString OptionalWhere(const QString &condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
}

qint64 CountRows(db::Connection &connection, const QString &table, const QString &keyColumn,
                 const QString &condition)
{
    return connection
        .scalar(QStringLiteral("select count(%1) as iCnt from %2").arg(keyColumn, table) + OptionalWhere(condition))
        .toLongLong();
}

// "a desc, b" becomes "a asc, b desc".
QString ReversedOrder(const QString &order)
{
    QStringList terms;
    for (const QString &term : order.split(u',')) {
        const QString trimmed = term.trimmed();
        if (trimmed.endsWith(QStringLiteral(" desc"), Qt::CaseInsensitive))
            terms << trimmed.chopped(5).trimmed() + QStringLiteral(" asc");
        else if (trimmed.endsWith(QStringLiteral(" asc"), Qt::CaseInsensitive))
            terms << trimmed.chopped(4).trimmed() + QStringLiteral(" desc");
        else
            terms << trimmed + QStringLiteral(" desc");
    }
    return terms.join(QStringLiteral(","));
}

// Binds params to the "?" of a condition. Every placeholder must get its value: one left over
// would silently be NULL and the load would show other rows than asked for.
void BindCondition(db::Statement &statement, const QVariantList &params)
{
    const int placeholders = sqlite3_bind_parameter_count(statement.handle());
    if (params.size() < placeholders)
        throw db::Error(QStringLiteral("%1 values for %2 placeholders").arg(params.size()).arg(placeholders));
    statement.bindAll(params);
}

// The rows of a list's query, counted by countSql with the condition's placeholders bound as a
// load binds them.
int CountQueryRows(db::Connection &connection, const QString &countSql, const QVariantList &params)
{
    db::Statement count = connection.prepare(countSql);
    BindCondition(count, params);
    return count.next() ? count.value(0).toInt() : 0;
}

// A condition that keeps every row: none, or the lists' "1=1" alone.
bool KeepsEveryRow(const QString &condition)
{
    const QString bare = QString(condition).remove(u' ');
    return bare.isEmpty() || bare == QLatin1String("1=1");
}

// A from of one table ("ss_sale a", "aa_goods"): the table and the name the query calls it by.
struct SingleTable {
    QString table;
    QString name;
};

// The table of a from of one table; empty for a join or anything else.
SingleTable SingleTableOf(const QString &from)
{
    static const QRegularExpression single(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)(?:\\s+(?:as\\s+)?([A-Za-z_][A-Za-z0-9_]*))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = single.match(from);
    if (!match.hasMatch())
        return {};
    return {match.captured(1), match.captured(2).isEmpty() ? match.captured(1) : match.captured(2)};
}

QString SingleTableName(const QString &from)
{
    return SingleTableOf(from).name;
}

// True when every term of order is a bare column ("a.saleid desc, billcode"), so that a sub-select
// of the same table can sort by it.
bool OrdersByColumns(const QString &order)
{
    static const QRegularExpression term(QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_]*(?:\\.[A-Za-z_][A-Za-z0-9_]*)?"
                                                        "(?:\\s+(?:asc|desc))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QStringList terms = order.split(u',');
    return std::all_of(terms.begin(), terms.end(), [](const QString &t) { return term.match(t).hasMatch(); });
}

QString CountSql(const QString &from, const QString &condition)
{
    if (!SingleTableName(from).isEmpty()) {
        // Without a condition SQLite counts the entries of the table's smallest index instead of
        // stepping through its rows.
        return KeepsEveryRow(condition) ? QStringLiteral("select count(*) as iCnt from ") + from
                                        : QStringLiteral("select count(*) as iCnt from %1 %2").arg(from, WhereClause(condition));
    }
    // A join is counted through a sub-select: there SQLite leaves out a left join on a unique key
    // that nothing tests (a list's category), which in the count itself it would look up row by row.
    return QStringLiteral("select count(*) as iCnt from (select 1 from %1 %2 limit -1)").arg(from, WhereClause(condition));
}

// The statement of one page of "select fields from from where condition order by order". From one
// table, ordered by columns, the page's rows are picked by their row ids first, from the narrowest
// index that serves the condition and the order, and only those rows are read: a list filtered on
// an indexed column and ordered by another then sorts keys, not whole rows.
QString PageSql(const QString &from, const QString &fields, const QString &order, const QString &condition,
                qint64 limit, qint64 offset)
{
    const QString table = SingleTableName(from);
    const QString where = WhereClause(condition);
    if (table.isEmpty() || !OrdersByColumns(order)) {
        // One pass of arg(): a "%6" inside the condition is never taken for a place holder.
        return QStringLiteral("select %1 from %2 %3 order by %4 limit %5 offset %6")
            .arg(fields, from, where, order, QString::number(limit), QString::number(offset));
    }
    return QStringLiteral("select %1 from %2 where %3.rowid in (select %3.rowid from %2 %4 order by %5 limit %6 "
                          "offset %7) order by %5")
        .arg(fields, from, table, where, order, QString::number(limit), QString::number(offset));
}

// A page of a list ordered by nothing but its table's integer key, under a condition an index
// serves. Such a list (the slips of a month, newest first) would otherwise sort every key the
// condition keeps to hand over thirty. The keys kept are bounded first, counted in the same pass;
// where they lie close together the page is read by walking the key from the nearer end, which
// touches about as many rows as the page is deep. total is -1 and select empty where that does not
// apply; a bounded condition whose keys lie apart keeps its count and leaves the page to PageSql.
struct KeyWalk {
    int total = -1;
    QString select;
};

// Walking further than this many keys into a list costs more than sorting the keys it keeps.
constexpr qint64 MaxWalkDepth = 1000;

// True when column names the integer key of table: its row id or the column that stands for it.
bool IsRowKey(db::Connection &connection, const QString &table, const QString &column)
{
    if (column.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0)
        return true;
    // The table's name is a bare identifier (SingleTableOf matched it), safe inside the pragma.
    db::Statement columns = connection.prepare(QStringLiteral("pragma table_info(%1)").arg(table));
    int keyColumns = 0;
    bool alias = false;
    while (columns.next()) {
        if (columns.value(5).toInt() == 0)
            continue;
        ++keyColumns;
        alias = columns.value(1).toString().compare(column, Qt::CaseInsensitive) == 0
                && columns.value(2).toString().compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0;
    }
    return keyColumns == 1 && alias;
}

// True when SQLite would answer sql from an index range rather than by stepping through the table.
bool ServedByIndex(db::Connection &connection, const QString &sql, const QVariantList &params)
{
    db::Statement plan = connection.prepare(QStringLiteral("explain query plan ") + sql);
    BindCondition(plan, params);
    bool searched = false;
    while (plan.next()) {
        const QString detail = plan.value(3).toString();
        if (detail.startsWith(QLatin1String("SCAN")))
            return false;
        searched = searched || detail.startsWith(QLatin1String("SEARCH"));
    }
    return searched;
}

KeyWalk PlanKeyWalk(db::Connection &connection, const QString &from, const QString &fields, const QString &order,
                    const QString &condition, const QVariantList &params, qint64 limit, qint64 offset)
{
    static const QRegularExpression keyTerm(
        QStringLiteral("^\\s*(?:[A-Za-z_][A-Za-z0-9_]*\\.)?([A-Za-z_][A-Za-z0-9_]*)(?:\\s+(asc|desc))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const SingleTable single = SingleTableOf(from);
    const QRegularExpressionMatch term = keyTerm.match(order);
    if (single.table.isEmpty() || KeepsEveryRow(condition) || !term.hasMatch()
        || !IsRowKey(connection, single.table, term.captured(1)))
        return {};
    const QString key = single.name + QStringLiteral(".rowid");
    const QString bounds = QStringLiteral("select count(*),min(%1),max(%1) from %2 %3").arg(key, from, WhereClause(condition));
    if (!ServedByIndex(connection, bounds, params))
        return {};
    db::Statement range = connection.prepare(bounds);
    BindCondition(range, params);
    range.next();
    KeyWalk walk;
    walk.total = range.value(0).toInt();
    const qint64 low = range.value(1).toLongLong();
    const qint64 high = range.value(2).toLongLong();
    const qint64 fromFarEnd = qMax<qint64>(0, walk.total - offset - limit);
    const bool farther = fromFarEnd < offset;
    const qint64 depth = farther ? fromFarEnd : offset;
    if (walk.total == 0 || high - low + 1 > 2 * qint64(walk.total) || depth + limit > MaxWalkDepth)
        return walk;
    const bool descending = term.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
    const QString walkOrder = key + ((descending != farther) ? QStringLiteral(" desc") : QStringLiteral(" asc"));
    const qint64 take = farther ? qMax<qint64>(0, qMin<qint64>(limit, walk.total - offset)) : limit;
    // NOT INDEXED keeps SQLite on the key's own range, where the condition's index would make it sort.
    // Joined, not arg()-ed: a "%1" inside the condition's text stays what it is.
    walk.select = QStringLiteral("select ") + fields + QStringLiteral(" from ") + from + QStringLiteral(" where ") + key
                  + QStringLiteral(" in (select ") + key + QStringLiteral(" from ") + single.table + u' ' + single.name
                  + QStringLiteral(" not indexed where ") + key + QStringLiteral(" between ") + QString::number(low)
                  + QStringLiteral(" and ") + QString::number(high) + QStringLiteral(" and (") + condition
                  + QStringLiteral(") order by ") + walkOrder + QStringLiteral(" limit ") + QString::number(take)
                  + QStringLiteral(" offset ") + QString::number(depth) + QStringLiteral(") order by ") + order;
    return walk;
}

void LogLoadFailure(const std::exception &failure, const QString &sql)
{
    WriteErrorLog(0, -1, 0, QStringLiteral("A_10000"), QString::fromUtf8(failure.what()) + u'(' + sql + u')');
}

int EffectivePageSize()
{
    const int pageSize = CurrentSettings().PageSize;
    return pageSize < 1 ? DefaultPageSize : pageSize;
}

} // namespace

RollbackMarker::RollbackMarker()
    : std::runtime_error("自定义异常处理")
{
}

TableLoad LoadTableData(db::MemTable &target, int mode, const QString &from, const QString &fields,
                        const QString &order, int page, const QString &condition, const QVariantList &params)
{
    TableLoad result;
    target.clear();
    const QString where = WhereClause(condition);
    QString select = QStringLiteral("select %1 from %2 %3").arg(fields, from, where);
    if (mode != 2)
        select += QStringLiteral(" order by ") + order;
    try {
        db::Connection connection(DataConnDefName);
        if (mode == 1) {
            const int pageSize = EffectivePageSize();
            const qint64 offset = qint64(qMax(page, 1) - 1) * pageSize;
            const KeyWalk walk = PlanKeyWalk(connection, from, fields, order, condition, params, pageSize, offset);
            select = walk.select.isEmpty() ? PageSql(from, fields, order, condition, pageSize, offset) : walk.select;
            db::Statement query = connection.prepare(select);
            BindCondition(query, params);
            const int rows = db::LoadQuery(query, target);
            // A page that is not full ends the query, and so tells its count; only a full page
            // (or none past the first) needs the rows counted. A search that finds a few rows
            // then reads the table once, not twice.
            if (walk.total >= 0) {
                result.totalRecords = walk.total;
            } else if (rows < pageSize && (rows > 0 || offset == 0)) {
                result.totalRecords = int(offset + rows);
            } else {
                select = CountSql(from, condition);
                result.totalRecords = CountQueryRows(connection, select, params);
            }
            result.pageCount = (result.totalRecords + pageSize - 1) / pageSize;
        } else {
            db::Statement query = connection.prepare(select);
            BindCondition(query, params);
            const int rows = db::LoadQuery(query, target);
            if (mode != -1) {
                result.totalRecords = rows;
                result.pageCount = rows > 0 ? 1 : 0;
            }
        }
        result.ok = true;
    } catch (const std::exception &e) {
        target.clear();
        LogLoadFailure(e, select);
    }
    return result;
}

int CountTableRows(const QString &from, const QString &condition, const QVariantList &params)
{
    const QString count = CountSql(from, condition);
    try {
        db::Connection connection(DataConnDefName);
        return CountQueryRows(connection, count, params);
    } catch (const std::exception &e) {
        LogLoadFailure(e, count);
        return -1;
    }
}

TableLoad LoadTablePage(db::MemTable &target, const QString &from, const QString &fields, const QString &order,
                        int page, int totalRecords, const QString &condition, const QVariantList &params,
                        const QString &keyColumn)
{
    TableLoad result;
    target.clear();
    const int pageSize = EffectivePageSize();
    const qint64 offset = qint64(qMax(page, 1) - 1) * pageSize;
    QString select;
    try {
        db::Connection connection(DataConnDefName);
        if (!keyColumn.isEmpty())
            select = PlanKeyWalk(connection, from, fields, order, condition, params, pageSize, offset).select;
        if (keyColumn.isEmpty()) {
            select = PageSql(from, fields, order, condition, pageSize, offset);
        } else if (select.isEmpty()) {
            // Counting from the nearer end keeps the walk to the page short on either side.
            const bool fromFarEnd = offset > totalRecords / 2;
            const qint64 limit = fromFarEnd ? qMax<qint64>(0, qMin<qint64>(pageSize, totalRecords - offset)) : pageSize;
            const qint64 keyOffset = fromFarEnd ? qMax<qint64>(0, totalRecords - offset - limit) : offset;
            select = QStringLiteral("select %1 from %2 where %3 in (select %3 from %2 %4 order by %5 limit %6 offset %7) "
                                    "order by %8")
                         .arg(fields, from, keyColumn, WhereClause(condition), fromFarEnd ? ReversedOrder(order) : order,
                              QString::number(limit), QString::number(keyOffset), order);
        }
        db::Statement query = connection.prepare(select);
        BindCondition(query, params);
        db::LoadQuery(query, target);
        result.totalRecords = totalRecords;
        result.pageCount = (totalRecords + pageSize - 1) / pageSize;
        result.ok = true;
    } catch (const std::exception &e) {
        target.clear();
        LogLoadFailure(e, select);
    }
    return result;
}

QString InsertRecord(int reloadFlag, db::MemTable *reloadTable, const QString &table, const QString &fields,
                     const QString &values, const QString &duplicateCondition, const QString &label,
                     const QString &keyColumn, int codeFlag, int billRule, const QString &reloadFrom,
                     const QString &reloadFields, const std::function<void(db::Connection &)> &alsoInTransaction)
{
    qint64 key = 0;
    try {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        // Checked inside the write transaction, so no other writer can slip the same row in between.
        if (CountRows(connection, table, keyColumn, duplicateCondition) > 0)
            return label + QStringLiteral("重复！");
        if (alsoInTransaction)
            alsoInTransaction(connection);
        key = NextTableKey(connection, table);
        const QString code = codeFlag > 0 ? BuildBillCode(billRule, connection) : QString();
        if (codeFlag > 0) {
            if (code.isEmpty())
                throw std::runtime_error(QStringLiteral("编号规则%1无法生成编号").arg(billRule).toStdString());
            // A made code meets the same check as a typed one: an operator may have typed the
            // rule's next code by hand before.
            const QString codeColumn = fields.section(u',', -1).trimmed();
            if (CodeTaken(connection, table, codeColumn, code))
                return label + QStringLiteral("重复！");
        }
        const QString valueList = codeFlag > 0 ? values + QStringLiteral(",:code") : values;
        db::Statement insert = connection.prepare(
            QStringLiteral("insert into %1(%2,%3)values(%4,:key)").arg(table, fields, keyColumn, valueList));
        if (codeFlag > 0)
            insert.bind(QStringLiteral(":code"), code);
        insert.bind(QStringLiteral(":key"), key);
        insert.exec();
        transaction.commit();
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10001"), QString::fromUtf8(e.what()));
        return QStringLiteral("保存失败！");
    }
    if (reloadFlag > 0 && reloadTable)
        LoadTableData(*reloadTable, 0, reloadFrom, reloadFields, keyColumn + QStringLiteral(" asc"), 1,
                      keyColumn + QStringLiteral("=?"), {key});
    return QString();
}

QString UpdateRecord(int reloadFlag, db::MemTable *reloadTable, const QString &table, const QString &setList,
                     const QString &existenceCondition, const QString &duplicateCondition,
                     const QString &updateCondition, const QString &reloadFrom, const QString &keyColumn,
                     const QString &reloadFields, const std::function<void(db::Connection &)> &alsoInTransaction)
{
    const bool printStyle = table.compare(QLatin1String("pr_printcfg"), Qt::CaseInsensitive) == 0;
    try {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        if (CountRows(connection, table, keyColumn, existenceCondition) == 0)
            return printStyle ? QStringLiteral("保存失败！该样式不存在！") : QStringLiteral("保存失败！该资料不存在！");
        if (CountRows(connection, table, keyColumn, duplicateCondition) >= 1)
            return printStyle ? QStringLiteral("保存失败！样式名称重复！") : QStringLiteral("保存失败！该资料已存在！");
        if (alsoInTransaction)
            alsoInTransaction(connection);
        connection.exec(QStringLiteral("update %1 set %2").arg(table, setList) + OptionalWhere(updateCondition));
        transaction.commit();
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10002"), QString::fromUtf8(e.what()));
        return QStringLiteral("保存失败！");
    }
    if (reloadFlag > 0 && reloadTable)
        LoadTableData(*reloadTable, 0, reloadFrom, reloadFields, keyColumn + QStringLiteral(" asc"), 1,
                      updateCondition);
    return QString();
}

QString DeleteRecords(const QString &table, const QString &condition)
{
    try {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        connection.exec(QStringLiteral("delete from ") + table + OptionalWhere(condition));
        transaction.commit();
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10003"), QString::fromUtf8(e.what()));
        return QStringLiteral("删除失败！");
    }
    return QString();
}

bool RunInSavepoint(db::Connection &connection, const QString &siteCode, const std::function<void()> &work)
{
    connection.exec(QStringLiteral("savepoint nested_work"));
    try {
        work();
        connection.exec(QStringLiteral("release nested_work"));
        return true;
    } catch (const std::exception &e) {
        LogNestedFailure(connection, siteCode, e);
        connection.exec(QStringLiteral("rollback to nested_work"));
        connection.exec(QStringLiteral("release nested_work"));
        return false;
    }
}

void LogNestedFailure(db::Connection &connection, const QString &siteCode, const std::exception &failure)
{
    WriteErrorLog(0, -1, 0, siteCode, QString::fromUtf8(failure.what()));
    if (!connection.inTransaction())
        throw;
}

bool EnsureNamedRecord(db::Connection &connection, const QString &name, const QString &table,
                       const QString &keyColumn)
{
    const QString site = QStringLiteral("B_10009");
    QVariant existing;
    try {
        existing = connection.scalar(QStringLiteral("select %1 from %2 where name=?1").arg(keyColumn, table), {name});
    } catch (const std::exception &e) {
        LogNestedFailure(connection, site, e);
        return false;
    }
    if (!existing.isNull())
        return true;
    // Only the write needs a savepoint: a look-up that fails has nothing to undo.
    return RunInSavepoint(connection, site, [&] {
        const qint64 key = NextTableKey(connection, table);
        connection.exec(QStringLiteral("insert into %1(%2,name,namecode)values(?1,?2,?3)").arg(table, keyColumn),
                        {key, name, GetNameCode(name)});
    });
}
