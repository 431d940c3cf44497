#pragma once

#include <QString>
#include <QVariantList>
#include <functional>
#include <stdexcept>

namespace db {
class Connection;
class MemTable;
}

// Generic reads and writes of the main data file. Every call borrows its own connection of
// DataConnDefName and runs its writes in one transaction, so calls from different threads never
// share database objects. Conditions, lists and table expressions are SQL text: every user value in
// them must be escaped with EscapeSqlText or, where a call takes parameters, bound.
// A table these calls fill (a load's target, a reload table) is changed on the calling thread: on a
// worker it must be the worker's own table, handed to a view in a UI step, never one a view shows.

// Raised by a check that fails inside a write transaction; its text is the marker
// "自定义异常处理". Its handler rolls back, logs nothing and answers the message prepared before.
class RollbackMarker : public std::runtime_error
{
public:
    RollbackMarker();
};

// What one load found: whether it succeeded, the rows of the query and the pages they make.
struct TableLoad {
    bool ok = false;
    int totalRecords = 0;
    int pageCount = 0;
};

// Fills target with "select fields from from where condition order by order" (an empty condition
// selects every row). Modes: 0 every row (page count 1 when there are rows), 1 page page of the
// setting PageSize rows (a page size below 1 counts as 30) after a count of all rows, -1 every row
// without counting, 2 every row without the order. params are bound to the "?" of the condition.
// The target gets the query's fields and rows; after a failure it is empty and the failure is in the
// error log (site A_10000) and in the result.
TableLoad LoadTableData(db::MemTable &target, int mode, const QString &from, const QString &fields,
                        const QString &order, int page, const QString &condition, const QVariantList &params = {});

// Paged lists on large data. LoadTableData in page mode counts the rows for every page it loads; a
// list counts once when its query changes (a new filter, a new tree node, a refresh) and then loads
// the pages of that count:
//
//     const int total = CountTableRows(from, condition);           // new query
//     TableLoad page = LoadTablePage(table, from, fields, order,   // any page of it
//                                    pageNo, total, condition, {}, QStringLiteral("a.saleid"));
//
// The page load answers with the same totalRecords and pageCount as LoadTableData's page mode.

// The rows of "select ... from from where condition"; -1 after a failure (logged under A_10000).
int CountTableRows(const QString &from, const QString &condition, const QVariantList &params = {});

// Page page (from 1) of PageSize rows of "select fields from from where condition order by order",
// the query having totalRecords rows. With keyColumn, the integer key of from's main table (such as
// "a.saleid"), the page's keys are picked first from the narrowest index that serves the condition
// and the order, and only the rows of that page are read; a page past the middle is picked from the
// far end of the order. order must then be a total order (end it with the key) and its terms plain
// "expression [asc|desc]". The rows come in the order asked for either way.
TableLoad LoadTablePage(db::MemTable &target, const QString &from, const QString &fields, const QString &order,
                        int page, int totalRecords, const QString &condition, const QVariantList &params = {},
                        const QString &keyColumn = QString());

// Inserts one row: refuses with label + "重复！" when duplicateCondition matches a row (an empty
// condition counts the whole table); otherwise takes the table's next key (and, when codeFlag > 0,
// the next code of billRule, appended to values: fields must end with the code column; a made code
// that a row holds already is refused the same way, one the rule cannot make fails) and inserts
// "fields,keyColumn" with "values,key". With reloadFlag > 0 reloadTable is loaded with the new row
// from reloadFrom/reloadFields. Empty text on success, else the message to show.
// alsoInTransaction, when given, runs after the checks and before the write, inside the same
// transaction (the rows that must change with this one: another default mark cleared, ...).
[[nodiscard]] QString InsertRecord(int reloadFlag, db::MemTable *reloadTable, const QString &table, const QString &fields,
                     const QString &values, const QString &duplicateCondition, const QString &label,
                     const QString &keyColumn, int codeFlag, int billRule, const QString &reloadFrom,
                     const QString &reloadFields,
                     const std::function<void(db::Connection &)> &alsoInTransaction = {});

// Updates rows: refuses when existenceCondition matches no row or duplicateCondition matches one;
// otherwise "update table set setList where updateCondition". With reloadFlag > 0 reloadTable is
// loaded from reloadFrom/reloadFields with updateCondition. Empty text on success, else the message.
// alsoInTransaction as for InsertRecord.
[[nodiscard]] QString UpdateRecord(int reloadFlag, db::MemTable *reloadTable, const QString &table, const QString &setList,
                     const QString &existenceCondition, const QString &duplicateCondition,
                     const QString &updateCondition, const QString &reloadFrom, const QString &keyColumn,
                     const QString &reloadFields,
                     const std::function<void(db::Connection &)> &alsoInTransaction = {});

// Deletes the rows of table that meet condition (every row for an empty condition). Empty text or
// "删除失败！".
[[nodiscard]] QString DeleteRecords(const QString &table, const QString &condition);

// Adds name (with its pinyin initials) to the dictionary table when no row has it, on the caller's
// connection inside its transaction. A failure is logged (B_10009) and undone on its own; the
// caller's transaction goes on without the name. True when the table holds the name afterwards.
bool EnsureNamedRecord(db::Connection &connection, const QString &name, const QString &table,
                       const QString &keyColumn);

// Runs work inside a savepoint of the caller's transaction: on an exception the work is undone, the
// failure logged under siteCode, and false returned. When the failure took the whole transaction
// down, nothing remains to continue and the failure is thrown on.
bool RunInSavepoint(db::Connection &connection, const QString &siteCode, const std::function<void()> &work);

// For a catch block of work done inside the caller's transaction: logs the failure under siteCode
// and returns, so the caller goes on without that work, while the transaction is still open; when
// the failure took the transaction down, nothing remains to continue and the failure is thrown on.
void LogNestedFailure(db::Connection &connection, const QString &siteCode, const std::exception &failure);
