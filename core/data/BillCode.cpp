#include "core/data/BillCode.h"

#include "core/session/Globals.h"
#include "core/common/TextHelpers.h"
#include "core/data/CodeText.h"
#include "platform/db/Connection.h"
#include "platform/sys/Clock.h"

#include <algorithm>
#include <exception>

namespace {

// A running number longer than this cannot be read as a 64-bit integer.
constexpr int MaxNumberDigits = 18;
constexpr qint64 MaxNumber = 999999999999999999;

// Above every character a code can hold, so [prefix, prefix + this) is every code starting with
// prefix, a range the index on the code column answers.
const QString AfterEveryCharacter = QString::fromUcs4(U"\U0010FFFF");

// The running number at the rule's width; a number that outgrew it is written in full.
QString NumberText(qint64 number, int width)
{
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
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

// The largest number written in full after prefix by a code of the kind, counting only running
// numbers of at most the rule's width: a longer one was typed by hand (or made by the rule past its
// width, which FreeCode finds) and does not move the sequence. Codes are read in their plain form
// (see PlainCodeSql), so a code stored with a mark in full width or with a blank or an invisible
// character counts as the rule's own. Codes of one length whose tails are all digits sort as their
// numbers do, so one seek on the code index per length finds the largest of that length. Only the
// lengths the table holds are looked at, longest first, each found by one more seek on the same
// index; a longer tail is a larger number unless it starts with zeros, so shorter lengths are
// looked at only while they could still hold a larger number.
qint64 LargestAfterPrefix(db::Connection &connection, const BillCodeRule &rule, const QString &codeColumn,
                          const QString &kindFilter, const QString &prefix)
{
    const QString plain = PlainCodeSql(codeColumn);
    db::Statement nextLength = connection.prepare(
        QStringLiteral("select length(%1) from %2 where length(%1)<?1 and length(%1)>?2 order by length(%1) desc"
                       " limit 1")
            .arg(plain, rule.table));
    db::Statement seek = connection.prepare(
        QStringLiteral("select cast(substr(%1,?3) as integer) from %2 where length(%1)=?4 and %1>=lower(?1)"
                       " and %1<lower(?2) and %3 and substr(%1,?3) not glob '*[^0-9]*' order by %1 desc limit 1")
            .arg(plain, rule.table, kindFilter));
    const int prefixLength = CharacterCount(prefix);
    nextLength.bindInteger(2, prefixLength);
    seek.bindText(1, prefix);
    seek.bindText(2, prefix + AfterEveryCharacter);
    seek.bindInteger(3, prefixLength + 1);
    qint64 largest = 0;
    int below = prefixLength + qMin(rule.width, MaxNumberDigits) + 1;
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

// Whether code, in plain form, starts with prefix (in plain form with its ASCII letters in lower
// case, as the code indexes hold it) and goes on with a running number of digits only, longer than
// width.
bool RunningNumberPastTheWidth(const QString &code, const QString &prefix, int width)
{
    const QString plain = LowerCaseAscii(PlainCode(code));
    if (!plain.startsWith(prefix))
        return false;
    const QStringView number = QStringView(plain).mid(prefix.size());
    return number.size() > width
           && std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The largest number any code of the kind ends in: the digits at the right end of its last width
// characters in plain form, whatever stands before them (the number runs on across dates and
// marks). A code with today's prefix whose running number, all digits, is longer than the width
// was typed by hand (or made by the rule past its width, which FreeCode finds) and does not count.
// The running-number index of the rule's width (KeepRunningNumberIndexes) holds the codes in the
// order of that number, so the largest is that of the first code it gives that counts: one seek,
// and a step past each such code of today that ends in a larger number. The codes are read as they
// are stored and their numbers worked out here: the query then works out no plain form at all.
qint64 LargestRightDigits(db::Connection &connection, const BillCodeRule &rule, const QString &codeColumn,
                          const QString &kindFilter, const QString &prefix)
{
    db::Statement codes =
        connection.prepare(QStringLiteral("select %1 from %2 where %3 order by %4 desc")
                               .arg(codeColumn, rule.table, kindFilter, RightDigitsSql(codeColumn, rule.width)));
    const QString ownPrefix = LowerCaseAscii(prefix);
    while (codes.next()) {
        const QString code = codes.value(0).toString();
        if (!RunningNumberPastTheWidth(code, ownPrefix, rule.width))
            return RightDigits(code, rule.width);
    }
    return 0;
}

// The largest running number the rule has given: with notype, among the codes that start with
// today's prefix; otherwise also every number at the right end of a code of the kind.
qint64 LargestNumber(db::Connection &connection, const BillCodeRule &rule, const QString &codeColumn,
                     const QString &kindFilter, const QString &prefix)
{
    qint64 largest = LargestAfterPrefix(connection, rule, codeColumn, kindFilter, prefix);
    if (!rule.todayOnly || prefix.isEmpty())
        largest = qMax(largest, LargestRightDigits(connection, rule, codeColumn, kindFilter, prefix));
    return largest;
}

// A number free after the run of codes that rows hold from number on (the rule's own numbers past
// its width, a series typed by hand, or look-alikes of them), found by a few checks of single
// codes: leaps of growing length pass the run, then halving closes in on its end. Rows far past
// the run, typed by hand, are never reached.
qint64 EndOfRun(db::Connection &connection, const BillCodeRule &rule, const QString &codeColumn, const QString &prefix,
                qint64 number)
{
    auto held = [&](qint64 n) {
        return CodeTaken(connection, rule.table, codeColumn, prefix + NumberText(n, rule.width));
    };
    if (!held(number))
        return number;
    qint64 last = number;  // held
    qint64 leap = 1;
    qint64 past = number + 1;
    while (held(past)) {
        last = past;
        leap *= 2;
        past = number + leap;
        if (past > MaxNumber)
            throw db::Error(QStringLiteral("No number is left after %1").arg(prefix));
    }
    while (past - last > 1) {
        const qint64 middle = last + (past - last) / 2;
        (held(middle) ? last : past) = middle;
    }
    return past;
}

// The rule's code for number, or, when a row holds that code already or a look-alike of it (taken
// by a slip of the other kind under the same mark, typed by hand, or made by the rule past its
// width), the code of a free number past the largest that any row holds after the prefix at the
// rule's width and past the run of codes held from there. A code is never handed out while a row
// holds it or a look-alike of it, and no number typed by hand stops the numbering.
QString FreeCode(db::Connection &connection, const BillCodeRule &rule, const QString &codeColumn, const QString &prefix,
                 qint64 number)
{
    const QString code = prefix + NumberText(number, rule.width);
    if (!CodeTaken(connection, rule.table, codeColumn, code))
        return code;
    number = qMax(number + 1, LargestAfterPrefix(connection, rule, codeColumn, QStringLiteral("1=1"), prefix) + 1);
    return prefix + NumberText(EndOfRun(connection, rule, codeColumn, prefix, number), rule.width);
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

BillCodeRule ReadBillCodeRule(db::Connection &connection, int rule)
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

bool RunsOn(const BillCodeRule &rule)
{
    return !rule.todayOnly || PlainCodeStart(DatePrefix(rule)).isEmpty();
}

QString CodeColumnOf(const BillCodeRule &rule)
{
    return rule.table.startsWith(QLatin1String("aa_"), Qt::CaseInsensitive) ? QStringLiteral("tablecode")
                                                                             : QStringLiteral("billcode");
}

QString KindColumnOf(const BillCodeRule &rule)
{
    return rule.table.compare(QLatin1String("ss_sale"), Qt::CaseInsensitive) == 0 ? QStringLiteral("billtype")
                                                                                 : QString();
}

QString BuildBillCode(int rule, db::Connection &connection)
{
    try {
        const BillCodeRule billRule = ReadBillCodeRule(connection, rule);
        if (billRule.width == 0 || !IsSqlName(billRule.table))
            return QString();
        const QString codeColumn = CodeColumnOf(billRule);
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
        // The rule gives codes in the plain form they are stored in, so that it finds its own numbers
        // again when a mark was typed in full width.
        prefix = PlainCodeStart(prefix);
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
    return PlainCodeStart(DatePrefix(rule)) + NumberText(1, rule.width);
}
