#include "core/data/BillCode.h"

#include "core/start/Globals.h"
#include "core/common/TextHelpers.h"
#include "platform/db/Connection.h"
#include "platform/sys/Clock.h"

#include <exception>

namespace {

// A running number longer than this cannot be read as a 64-bit integer.
constexpr int MaxNumberDigits = 18;

// Above every character a code can hold, so [prefix, prefix + this) is every code starting with
// prefix, a range the index on the code column answers.
const QString AfterEveryCharacter = QString::fromUcs4(U"\U0010FFFF");

struct BillRule {
    QString mark;
    QString pattern;
    QString separator;
    QString table;
    int width = 0;
    bool dateSeparator = false;
    bool todayOnly = false;
    bool departmentLimit = false;
};

BillRule ReadRule(db::Connection &connection, int rule)
{
    db::Statement query = connection.prepare(QStringLiteral(
        "select billmark,codetype,separator,tablename,startno,dateseparator,notype,departmentlimit "
        "from xt_billconfig where billconfigid=?1"));
    query.bind(1, rule);
    if (!query.next())
        throw db::Error(QStringLiteral("No numbering rule %1").arg(rule));
    BillRule result;
    result.mark = query.value(0).toString();
    result.pattern = query.value(1).toString();
    result.separator = query.value(2).toString();
    result.table = query.value(3).toString();
    result.width = int(query.value(4).toString().size());
    result.dateSeparator = query.value(5).toInt() != 0;
    result.todayOnly = query.value(6).toInt() != 0;
    result.departmentLimit = query.value(7).toInt() != 0;
    return result;
}

QString KindFilter(int rule)
{
    if (rule == 4)
        return QStringLiteral("billtype=0");
    if (rule == 5)
        return QStringLiteral("billtype=1");
    return QStringLiteral("1=1");
}

QString DatePrefix(const BillRule &rule)
{
    const QDate today = Today();
    const QString year = today.toString(QStringLiteral("yyyy"));
    const QString month = today.toString(QStringLiteral("MM"));
    const QString day = today.toString(QStringLiteral("dd"));
    const QString &s = rule.separator;
    const QString ds = rule.dateSeparator ? rule.separator : QString();
    if (rule.pattern == QStringLiteral("年"))
        return rule.mark + s + year + s;
    if (rule.pattern == QStringLiteral("年月"))
        return rule.mark + s + year + ds + month + s;
    if (rule.pattern == QStringLiteral("月年"))
        return rule.mark + s + month + ds + year + s;
    if (rule.pattern == QStringLiteral("年月日"))
        return rule.mark + s + year + ds + month + ds + day + s;
    if (rule.pattern == QStringLiteral("月日年"))
        return rule.mark + s + month + ds + day + ds + year + s;
    return rule.mark + s;
}

// The largest running number of the codes that follow a prefix of prefixLength characters: only
// codes starting with prefix when todayOnly, every code of the kind otherwise. The number is read
// as an integer from all the digits after the prefix, so a number that grew past its width (100
// after 99) still counts as larger; codes with anything but digits there are not numbered by this
// rule and are passed over.
qint64 LargestNumber(db::Connection &connection, const BillRule &rule, const QString &codeColumn,
                     const QString &kindFilter, const QString &prefix)
{
    const QString tail = QStringLiteral("substr(%1,?1)").arg(codeColumn);
    QString sql = QStringLiteral("select max(cast(%1 as integer)) from %2 where %3 and length(%4) between ?2 and ?3"
                                 " and %1 not glob '*[^0-9]*'")
                      .arg(tail, rule.table, kindFilter, codeColumn);
    QVariantList params = {prefix.size() + 1, prefix.size() + 1, prefix.size() + MaxNumberDigits};
    if (rule.todayOnly && !prefix.isEmpty()) {
        sql += QStringLiteral(" and %1>=?4 and %1<?5").arg(codeColumn);
        params << prefix << prefix + AfterEveryCharacter;
    }
    return connection.scalar(sql, params).toLongLong();
}

} // namespace

qint64 NextTableKey(db::Connection &connection, const QString &table, int count)
{
    if (count < 1)
        throw db::Error(QStringLiteral("No keys asked of %1").arg(table));
    connection.exec(QStringLiteral("update xt_tablekey set maxkey=ifnull(maxkey,0)+?1 where tablename=?2"),
                    {count, table});
    if (connection.changes() == 0) {
        connection.exec(QStringLiteral("insert into xt_tablekey(tablename,maxkey)values(?1,?2)"), {table, count});
        return 1;
    }
    const QVariant last = connection.scalar(QStringLiteral("select maxkey from xt_tablekey where tablename=?1"), {table});
    if (last.isNull())
        throw db::Error(QStringLiteral("The key counter of %1 vanished").arg(table));
    return last.toLongLong() - count + 1;
}

QString BuildBillCode(int rule, db::Connection &connection)
{
    try {
        const BillRule billRule = ReadRule(connection, rule);
        if (billRule.width == 0 || !IsSqlName(billRule.table))
            return QString();
        const QString codeColumn = billRule.table.startsWith(QLatin1String("aa_"), Qt::CaseInsensitive)
                                       ? QStringLiteral("tablecode")
                                       : QStringLiteral("billcode");
        QString prefix = DatePrefix(billRule);
        const QString department = CurrentSession().OperatorDepartment;
        if (billRule.departmentLimit && !department.isEmpty()) {
            const QString departmentMark =
                connection
                    .scalar(QStringLiteral("select billmark from aa_department where useflag=0 and name=?1"),
                            {department})
                    .toString();
            prefix = departmentMark + (billRule.dateSeparator ? billRule.separator : QString()) + prefix;
        }
        const qint64 largest = LargestNumber(connection, billRule, codeColumn, KindFilter(rule), prefix);
        const qint64 next = largest > 0 ? largest + 1 : 1;
        return prefix + QStringLiteral("%1").arg(next, billRule.width, 10, QLatin1Char('0'));
    } catch (const std::exception &) {
        return QString();
    }
}

QString BuildBillCodeOnNewConnection(int rule)
{
    try {
        db::Connection connection(DataConnDefName);
        return BuildBillCode(rule, connection);
    } catch (const std::exception &) {
        return QString();
    }
}
