#include "core/data/CodeText.h"

#include "core/common/TextHelpers.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QStringList>

namespace {

// What a character of a code stands for: a full-width form its ASCII character, the ideographic
// space a blank, a zero-width character nothing (0), any other character itself.
char16_t PlainOf(char16_t c)
{
    constexpr char16_t FullWidthFirst = 0xFF01;
    constexpr char16_t FullWidthLast = 0xFF5E;
    constexpr char16_t FullWidthOffset = 0xFEE0;
    if (c >= FullWidthFirst && c <= FullWidthLast)
        return char16_t(c - FullWidthOffset);
    if (c == 0x3000)
        return u' ';
    if ((c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF)
        return 0;
    return c;
}

// The characters PlainOf changes, those it replaces first, in the order of their replacements,
// then those it drops: the two lists SQL's translate takes. None lies outside the BMP.
struct LookAlikes {
    QList<char32_t> changed;
    QList<char32_t> replacements;
};

const LookAlikes &LookAlikeCharacters()
{
    static const LookAlikes lists = [] {
        LookAlikes found;
        QList<char32_t> dropped;
        for (char32_t point = 0; point <= 0xFFFF; ++point) {
            const char16_t plain = PlainOf(char16_t(point));
            if (plain == point)
                continue;
            if (plain == 0) {
                dropped << point;
            } else {
                found.changed << point;
                found.replacements << plain;
            }
        }
        found.changed << dropped;
        return found;
    }();
    return lists;
}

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

QString CharCall(const QList<char32_t> &points)
{
    QStringList numbers;
    for (const char32_t point : points)
        numbers << QString::number(point);
    return QStringLiteral("char(%1)").arg(numbers.join(u','));
}

// The characters of a code RightDigitsSql reads for a rule of width: at most the digits a 64-bit
// integer always holds.
int RightDigitsWidth(int width)
{
    constexpr int MaxDigits = 18;
    return qBound(1, width, MaxDigits);
}

// The condition that column's code in plain form is value (an SQL literal or parameter holding a
// plain code). The length comes first as the code indexes have it, so one seek answers it.
QString PlainCodeIs(const QString &column, const QString &value)
{
    const QString plain = PlainCodeSql(column);
    return QStringLiteral("(length(%1)=length(%2) and %1=lower(%2))").arg(plain, value);
}

} // namespace

QString TrimBlanks(const QString &text)
{
    return text.trimmed();
}

QString PlainCharacters(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text) {
        const char16_t replacement = PlainOf(c.unicode());
        if (replacement != 0)
            plain += QChar(replacement);
    }
    return plain;
}

QString PlainCode(const QString &text)
{
    return TrimBlanks(PlainCharacters(text));
}

QString PlainCodeStart(const QString &start)
{
    const QString plain = PlainCharacters(start);
    qsizetype first = 0;
    while (first < plain.size() && plain.at(first).isSpace())
        ++first;
    return plain.mid(first);
}

QString TypedValue(const QString &text, const QString &stored)
{
    return text == stored ? stored : TrimBlanks(text);
}

QString TypedCode(const QString &text, const QString &stored)
{
    return text == stored ? stored : PlainCode(text);
}

QString PlainCodeSql(const QString &column)
{
    static const QString arguments = [] {
        const LookAlikes &lookAlikes = LookAlikeCharacters();
        return QStringLiteral("%1,%2),%3").arg(CharCall(lookAlikes.changed), CharCall(lookAlikes.replacements),
                                               CharCall(BlankCodePoints()));
    }();
    return QStringLiteral("lower(trim(translate(%1,%2))").arg(column, arguments);
}

QString RightDigitsSql(const QString &column, int width)
{
    const QString last = QStringLiteral("substr(%1,-%2)").arg(PlainCodeSql(column)).arg(RightDigitsWidth(width));
    return QStringLiteral("cast(substr(%1,length(rtrim(%1,'0123456789'))+1) as integer)").arg(last);
}

qint64 RightDigits(const QString &code, int width)
{
    // Characters as SQLite counts them: code points.
    const QList<uint> points = PlainCode(code).toUcs4();
    const qsizetype last = qMin<qsizetype>(RightDigitsWidth(width), points.size());
    qsizetype first = points.size();
    while (first > points.size() - last && points.at(first - 1) >= '0' && points.at(first - 1) <= '9')
        --first;
    qint64 number = 0;
    for (qsizetype i = first; i < points.size(); ++i)
        number = number * 10 + (points.at(i) - '0');
    return number;
}

QString SameCodeCondition(const QString &column, const QString &code)
{
    return PlainCodeIs(column, SqlTextLiteral(PlainCode(code)));
}

QString NewCodeCondition(const QString &keyColumn, const QString &code)
{
    return code.isEmpty() ? keyColumn + QStringLiteral("<0") : SameCodeCondition(QStringLiteral("tablecode"), code);
}

bool CodeTaken(db::Connection &connection, const QString &table, const QString &column, const QString &code,
               const QString &except)
{
    // The code is bound, so the query is compiled once per table and column.
    QString sql = QStringLiteral("select 1 from %1 where %2").arg(table, PlainCodeIs(column, QStringLiteral("?1")));
    if (!except.isEmpty())
        sql += QStringLiteral(" and (%1)").arg(except);
    db::Statement query = connection.prepare(sql + QStringLiteral(" limit 1"));
    query.bindText(1, PlainCode(code));
    return query.next();
}
