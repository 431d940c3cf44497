#include "core/data/BillCode.h"

#include "core/session/Globals.h"
#include "core/common/TextHelpers.h"
#include "platform/db/Connection.h"
#include "platform/sys/Clock.h"

#include <exception>

namespace {

// A running number longer than this cannot be read as a 64-bit integer.
constexpr int MaxNumberDigits = 18;

// How many numbers past the largest one after the prefix are tried before no code is given: codes
// typed by hand in a row are the only thing that can stand there.
constexpr int MaxFreeCodeTries = 10000;

// Above every character a code can hold, so [prefix, prefix + this) is every code starting with
// prefix, a range the index on the code column answers.
const QString AfterEveryCharacter = QString::fromUcs4(U"\U0010FFFF");

// SQLite measures texts in characters, QString in UTF-16 units: a mark outside the BMP would move
// every position by one.
int CharacterCount(const QString &text)
{
    return int(text.toUcs4().size());
}

// The running number at the rule's width; a number that outgrew it is written in full.
QString NumberText(qint64 number, int width)
{
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

BillCodeRule ReadRule(db::Connection &connection, int rule)
{
    db::Statement query = connection.prepare(QStringLiteral(
        "select billmark,codetype,separator,tablename,startno,dateseparator,notype,departmentlimit "
        "from xt_billconfig where billconfigid=?1"));
    query.bind(1, rule);
    if (!query.next())
        throw db::Error(QStringLiteral("No numbering rule %1").arg(rule));
    BillCodeRule result;
    result.mark = query.value(0).toString();
    result.pattern = query.value(1).toString();
    result.separator = query.value(2).toString();
    result.table = query.value(3).toString();
    result.width = CharacterCount(query.value(4).toString());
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

QString DatePrefix(const BillCodeRule &rule)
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

// The largest number written in full after prefix by a code of the kind: codes of one length whose
// tails are all digits sort as their numbers do, so one index seek per length finds the largest of
// that length. Only the lengths the table holds are looked at, longest first, each found by one
// more seek on the same index; a longer tail is a larger number unless it starts with zeros (a
// rule whose width shrank), so shorter lengths are looked at only while they could still hold a
// larger number.
qint64 LargestAfterPrefix(db::Connection &connection, const BillCodeRule &rule, const QString &codeColumn,
                          const QString &kindFilter, const QString &prefix)
{
    db::Statement nextLength = connection.prepare(
        QStringLiteral("select length(%1) from %2 where length(%1)<?1 and length(%1)>?2 order by length(%1) desc"
                       " limit 1")
            .arg(codeColumn, rule.table));
    db::Statement seek = connection.prepare(
        QStringLiteral("select cast(substr(%1,?3) as integer) from %2 where length(%1)=?4 and %1>=?1 and %1<?2"
                       " and %3 and substr(%1,?3) not glob '*[^0-9]*' order by %1 desc limit 1")
            .arg(codeColumn, rule.table, kindFilter));
    const int prefixLength = CharacterCount(prefix);
    nextLength.bindInteger(2, prefixLength);
    seek.bindText(1, prefix);
    seek.bindText(2, prefix + AfterEveryCharacter);
    seek.bindInteger(3, prefixLength + 1);
    qint64 largest = 0;
    int below = prefixLength + MaxNumberDigits + 1;
    while (true) {
        nextLength.reset();
        nextLength.bindInteger(1, below);
        if (!nextLength.next())
            break;
        const int length = nextLength.value(0).toInt();
        qint64 bound = 1;  // 10^digits: above every tail of that many digits
        for (int digits = length - prefixLength; digits > 0; --digits)
            bound *= 10;
        if (largest >= bound)
            break;
        seek.reset();
        seek.bindInteger(4, length);
        if (seek.next())
            largest = qMax(largest, seek.value(0).toLongLong());
        below = length;
    }
    return largest;
}

// The largest number any code of the kind ends in: the digits at the right end of its last width
// characters, whatever stands before them (the number runs on across dates and marks).
qint64 LargestRightDigits(db::Connection &connection, const BillCodeRule &rule, const QString &codeColumn,
                          const QString &kindFilter)
{
    return connection
        .scalar(QStringLiteral("select max(cast(substr(d,length(rtrim(d,'0123456789'))+1) as integer)) "
                               "from (select substr(%1,-?1) as d from %2 where %3)")
                    .arg(codeColumn, rule.table, kindFilter),
                {rule.width})
        .toLongLong();
}

// The largest running number the rule has given: with notype, among the codes that start with
// today's prefix; otherwise also every number at the right end of a code of the kind. A number
// that outgrew its width (10000 after 9999) is found in full only after its own prefix.
qint64 LargestNumber(db::Connection &connection, const BillCodeRule &rule, const QString &codeColumn,
                     const QString &kindFilter, const QString &prefix)
{
    qint64 largest = LargestAfterPrefix(connection, rule, codeColumn, kindFilter, prefix);
    if (!rule.todayOnly || prefix.isEmpty())
        largest = qMax(largest, LargestRightDigits(connection, rule, codeColumn, kindFilter));
    return largest;
}

// The rule's code for number, or, when a row of the table holds that code already (typed by hand, or
// taken by a slip of the other kind under the same mark), the first free number after the largest
// that any row holds after the prefix. A code is never handed out while a row holds it.
QString FreeCode(db::Connection &connection, const BillCodeRule &rule, const QString &codeColumn, const QString &prefix,
                 qint64 number)
{
    // The code-length index answers the probe in every table a rule numbers.
    db::Statement taken = connection.prepare(
        QStringLiteral("select 1 from %1 where length(%2)=?2 and %2=?1 limit 1").arg(rule.table, codeColumn));
    auto codeOf = [&rule, &prefix](qint64 n) { return prefix + NumberText(n, rule.width); };
    auto isTaken = [&taken](const QString &code) {
        taken.reset();
        taken.bindText(1, code);
        taken.bindInteger(2, CharacterCount(code));
        return taken.next();
    };
    if (!isTaken(codeOf(number)))
        return codeOf(number);
    number = qMax(number + 1, LargestAfterPrefix(connection, rule, codeColumn, QStringLiteral("1=1"), prefix) + 1);
    for (int tries = 0; tries < MaxFreeCodeTries; ++tries, ++number) {
        if (!isTaken(codeOf(number)))
            return codeOf(number);
    }
    throw db::Error(QStringLiteral("No free code after %1").arg(codeOf(number)));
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
        const BillCodeRule billRule = ReadRule(connection, rule);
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
        return FreeCode(connection, billRule, codeColumn, prefix, largest > 0 ? largest + 1 : 1);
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

QString BillCodeExample(const BillCodeRule &rule)
{
    if (rule.width == 0)
        return QString();
    return DatePrefix(rule) + NumberText(1, rule.width);
}
