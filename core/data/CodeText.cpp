#include "core/data/CodeText.h"

#include "core/common/TextHelpers.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QStringList>

namespace {

// The blanks TrimBlanks removes, as code points: those QString::trimmed removes, so that the
// database trims exactly what the program does. None lies outside the BMP.
const QList<char32_t> &BlankCodePoints()
{
    static const QList<char32_t> points = [] {
        QList<char32_t> found;
        for (char32_t point = 0; point <= 0xFFFF; ++point) {
            if (QChar::isSpace(point))
                found << point;
        }
        return found;
    }();
    return points;
}

QString CharCall(const QStringList &points)
{
    return QStringLiteral("char(%1)").arg(points.join(u','));
}

// trim(column, every blank) compared without case to value.
QString TrimmedEquals(const QString &column, const QString &value)
{
    static const QString blanks = [] {
        QStringList points;
        for (char32_t point : BlankCodePoints())
            points << QString::number(point);
        return CharCall(points);
    }();
    return QStringLiteral("trim(%1,%2)=%3 collate nocase").arg(column, blanks, value);
}

// Ranges [first, last) of code points that hold every blank, few and narrow, so that the rows whose
// code starts with a blank are found by a handful of seeks on the code's index.
struct PointRange {
    char32_t first;
    char32_t last;
};

const QList<PointRange> &LeadingBlankRanges()
{
    // Blanks closer than this share a range: the characters between them start no code worth a seek.
    constexpr char32_t Gap = 32;
    static const QList<PointRange> ranges = [] {
        QList<PointRange> merged;
        for (char32_t point : BlankCodePoints()) {
            if (!merged.isEmpty() && point - merged.last().last < Gap)
                merged.last().last = point + 1;
            else
                merged << PointRange{point, point + 1};
        }
        return merged;
    }();
    return ranges;
}

// The condition of SameCodeCondition for value, an SQL literal or parameter of a trimmed code;
// codeEmpty when it is the empty code, which every code starts with.
QString SameCodeSql(const QString &column, const QString &value, bool codeEmpty)
{
    QStringList cases{QStringLiteral("%1=%2").arg(column, value)};
    // Blanks after the code: the code is a prefix of the row's.
    if (!codeEmpty)
        cases << QStringLiteral("(%1>%2 and %1<%2||char(1114111) and %3)")
                     .arg(column, value, TrimmedEquals(column, value));
    // Blanks before it: the row's code starts with a blank.
    for (const PointRange &range : LeadingBlankRanges()) {
        cases << QStringLiteral("(%1>=char(%2) and %1<char(%3) and %4)")
                     .arg(column, QString::number(range.first), QString::number(range.last),
                          TrimmedEquals(column, value));
    }
    return QLatin1Char('(') + cases.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

} // namespace

QString TrimBlanks(const QString &text)
{
    return text.trimmed();
}

QString TypedValue(const QString &text, const QString &stored)
{
    return text == stored ? stored : TrimBlanks(text);
}

QString SameCodeCondition(const QString &column, const QString &code)
{
    const QString trimmed = TrimBlanks(code);
    return SameCodeSql(column, SqlTextLiteral(trimmed), trimmed.isEmpty());
}

bool CodeTaken(db::Connection &connection, const QString &table, const QString &column, const QString &code,
               const QString &except)
{
    const QString trimmed = TrimBlanks(code);
    QString sql = QStringLiteral("select 1 from %1 where %2")
                      .arg(table, SameCodeSql(column, QStringLiteral("?1"), trimmed.isEmpty()));
    if (!except.isEmpty())
        sql += QStringLiteral(" and (%1)").arg(except);
    db::Statement query = connection.prepare(sql + QStringLiteral(" limit 1"));
    query.bindText(1, trimmed);
    return query.next();
}
