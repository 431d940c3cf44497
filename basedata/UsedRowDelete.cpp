/*
 * Deletes a base-data row only when no other table still carries its name as text. The places to
 * look are chosen by table name and bound, together with the table and its key column, into a
 * function that takes just the row id. When that function runs, it reads the row's name, counts
 * the rows using it and deletes the row, all on one connection and in one transaction. An empty
 * text means the row went; any other text is a message to show.
 */
#include "basedata/UsedRowDelete.h"

#include "core/session/Globals.h"
#include "core/common/ErrorLog.h"
#include "platform/db/Connection.h"

QList<NameUse> NameUsesOf(const QString &table)
{
    if (table == QLatin1String("aa_unit"))
        return {{QStringLiteral("aa_goods"), QStringLiteral("unit_name")},
                {QStringLiteral("aa_chargemodaldetail"), QStringLiteral("unit_name")},
                {QStringLiteral("ss_saledetail"), QStringLiteral("unit_name")}};
    if (table == QLatin1String("aa_chargetype"))
        return {{QStringLiteral("ss_sale"), QStringLiteral("skfs_name")},
                {QStringLiteral("ss_saledetail"), QStringLiteral("d_skfs_name")},
                {QStringLiteral("aa_chargemodaldetail"), QStringLiteral("d_skfs_name")}};
    if (table == QLatin1String("aa_department"))
        return {{QStringLiteral("aa_staff"), QStringLiteral("department_name")},
                {QStringLiteral("ss_sale"), QStringLiteral("department_name")}};
    return {};
}

QString DeleteUnlessUsed(const QString &table, const QString &keyField, qint64 id, const QList<NameUse> &uses)
{
    try {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        // Table and column names cannot be bound as SQL parameters, so they are joined into the
        // statement and must come from code; the id and the name are bound.
        const QString where = QStringLiteral(" where ") + keyField + QStringLiteral("=?1");
        const QVariant name = connection.scalar(QStringLiteral("select name from ") + table + where, {id});
        for (const NameUse &use : uses) {
            // A comparison with a null name matches no row in SQL, so the counts are skipped and
            // the delete goes ahead.
            if (name.isNull())
                break;
            const QString used = QStringLiteral("select count(*) from ") + use.table + QStringLiteral(" where ")
                                 + use.column + QStringLiteral("=?1");
            // One use is enough to refuse. The return comes before both the delete and the commit.
            if (connection.scalar(used, {name}).toInt() > 0)
                return QStringLiteral("删除失败！该资料已被使用！");
        }
        connection.exec(QStringLiteral("delete from ") + table + where, {id});
        transaction.commit();
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("B_11001"), QString::fromUtf8(e.what()));
        return QStringLiteral("删除失败！");
    }
    return QString();
}

std::function<QString(qint64 id)> DeleteRowUnlessUsed(const QString &table, const QString &keyField)
{
    // The uses are looked up once, here, and captured by value like the other arguments, so the
    // returned function may outlive this call.
    return [table, keyField, uses = NameUsesOf(table)](qint64 id) { return DeleteUnlessUsed(table, keyField, id, uses); };
}
