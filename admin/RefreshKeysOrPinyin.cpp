/*
 * Walks over the tables of the database and repairs derived data inside one transaction. Mode 0
 * raises the key counters and then rebuilds the slip sums; mode 1 recomputes the name codes of the
 * "aa_" tables. Any other mode changes nothing and still reports success. An exception leaves
 * before the commit, is logged and becomes "刷新失败！".
 */
#include "admin/RefreshKeysOrPinyin.h"

#include "core/common/ErrorLog.h"
#include "core/common/TextHelpers.h"
#include "core/data/NameCode.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"

#include <QSet>
#include <QStringList>

namespace {

QStringList TableNames(db::Connection &connection)
{
    QStringList names;
    // In LIKE an underscore matches any character, so it is escaped to leave out exactly the names
    // that begin with "sqlite_".
    db::Statement query = connection.prepare(
        QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite\\_%' escape '\\' "
                       "order by name"));
    while (query.next())
        names << query.value(0).toString().remove(QLatin1Char('`'));
    return names;
}

// The table name goes into the SQL as text, so the caller must have passed it through IsSqlName
// first. Names are lowered because the lookups in the set are case-sensitive.
QSet<QString> ColumnNames(db::Connection &connection, const QString &table)
{
    QSet<QString> columns;
    db::Statement query = connection.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (query.next())
        columns << query.value(1).toString().toLower();
    return columns;
}

bool IsSkipped(const QString &table)
{
    static const QStringList skipped = {QStringLiteral("xt_tablekey"), QStringLiteral("xt_gridcfg"),
                                        QStringLiteral("aa_stafflvcfg")};
    return skipped.contains(table, Qt::CaseInsensitive);
}

// Drops the three-character prefix and adds "id": "ss_sale" gives "saleid". The name needs at
// least four characters, or only "id" would remain.
QString KeyColumn(const QString &table)
{
    return table.mid(3) + QStringLiteral("id");
}

// Only ever raises a counter. With a largest key of 120, a stored 95 or null becomes 120, while a
// stored 150 stays. An empty table counts as 0.
void RefreshKeyCounter(db::Connection &connection, const QString &table)
{
    const QString key = KeyColumn(table);
    const qint64 largest = connection.scalar(QStringLiteral("select ifnull(max(%1),0) from %2").arg(key, table)).toLongLong();
    // Adds a row for a table that has no counter yet, since the update below cannot create one.
    connection.exec(QStringLiteral("insert or ignore into xt_tablekey(tablename,maxkey) values(?1,0)"), {table});
    connection.exec(QStringLiteral("update xt_tablekey set maxkey=?1 where tablename=?2 and ifnull(maxkey,0)<?1"),
                    {largest, table});
}

void RefreshNameCodes(db::Connection &connection, const QString &table)
{
    const QString key = KeyColumn(table);
    // All codes are collected first, and the block ends the select before the updates write to the
    // same table.
    QList<QPair<QVariant, QString>> codes;
    {
        db::Statement rows = connection.prepare(QStringLiteral("select %1,name from %2").arg(key, table));
        while (rows.next())
            codes.append({rows.value(0), GetNameCode(rows.value(1).toString())});
    }
    // Prepared once and reset after each row, so that it can be bound and run again.
    db::Statement update = connection.prepare(QStringLiteral("update %1 set namecode=?1 where %2=?2").arg(table, key));
    for (const auto &code : codes) {
        update.bind(1, code.second).bind(2, code.first);
        update.exec();
        update.reset();
    }
}

// The sums of each slip's lines and the sums per month and header columns are kept by triggers; a
// file changed by another program (or by hand) may have them out of step, so the refresh makes them
// afresh: the slips' sums from the lines, the monthly ones from the slips' sums.
void RebuildSlipSums(db::Connection &connection)
{
    // The slips' sums come first because the monthly sums are computed from them.
    connection.exec(QStringLiteral("delete from ss_salesum"));
    connection.exec(QStringLiteral("insert into ss_salesum(saleid,qty,amt) "
                                   "select saleid,sum(qty),sum(amt) from ss_saledetail group by saleid"));
    // Emptied only now, so that monthly rows the triggers may have written during the refill above
    // are not counted twice.
    connection.exec(QStringLiteral("delete from ss_salemonthsum"));
    // Both inserts below use this list. The second supplies its values as constants in the same
    // order, so a new column needs a constant there too.
    const QString columns = QStringLiteral(
        "groupkey,billday,regular,billstate,kh_name,zg_name,kj_name,skr_name,ywy_name,department_name,skfs_name");
    // Only groupkey is grouped; SQLite takes the other columns from some row of the group, so they
    // must be equal for all slips of one key. total() gives 0 where sum() would give null.
    connection.exec(QStringLiteral("insert into ss_salemonthsum(") + columns + QStringLiteral(",slips,qty,amt) select ")
                    + columns
                    + QStringLiteral(",count(*),total(s.qty),total(s.amt) from ss_salesum s "
                                     "join ss_salemonthkey k on k.saleid=s.saleid group by k.groupkey"));
    // Lines without a slip header: the row of the empty key.
    connection.exec(QStringLiteral("insert into ss_salemonthsum(") + columns
                    + QStringLiteral(",slips,qty,amt) select '',null,0,null,null,null,null,null,null,null,null,n,q,a "
                                     "from (select count(*) as n,total(s.qty) as q,total(s.amt) as a from ss_salesum s "
                                     "where not exists (select 1 from ss_sale b where b.saleid=s.saleid)) where n>0"));
}

} // namespace

QString RefreshKeysOrPinyin(int RefreshMode)
{
    static const QStringList keyPrefixes = {QStringLiteral("aa_"), QStringLiteral("pr_"), QStringLiteral("ss_"),
                                            QStringLiteral("xt_")};
    try {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        for (const QString &table : TableNames(connection)) {
            // Runs before the name is put into any SQL text; the length test guarantees that
            // something follows the prefix.
            if (IsSkipped(table) || !IsSqlName(table) || table.size() < 4)
                continue;
            const QString prefix = table.left(3).toLower();
            const QSet<QString> columns = ColumnNames(connection, table);
            // A table without the key column its name implies is left alone, as both refreshes
            // select by that column.
            if (!columns.contains(KeyColumn(table).toLower()))
                continue;
            if (RefreshMode == 0 && keyPrefixes.contains(prefix))
                RefreshKeyCounter(connection, table);
            else if (RefreshMode == 1 && prefix == QLatin1String("aa_") && columns.contains(QStringLiteral("name"))
                     && columns.contains(QStringLiteral("namecode")))
                RefreshNameCodes(connection, table);
        }
        // Once per run, after the loop, because it covers fixed tables and not the one at hand.
        if (RefreshMode == 0)
            RebuildSlipSums(connection);
        // Nothing is kept unless every table succeeded.
        transaction.commit();
        return QString();
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("M_10002"), QString::fromUtf8(e.what()));
        return QStringLiteral("刷新失败！");
    }
}
