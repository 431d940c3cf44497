#include "core/data/CodeText.h"

#include "core/common/TextHelpers.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <functional>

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

// The plain form of column's value in SQL, as PlainCode gives it.
QString PlainSql(const QString &column)
{
    static const QString arguments = [] {
        const LookAlikes &lookAlikes = LookAlikeCharacters();
        return QStringLiteral("%1,%2),%3").arg(CharCall(lookAlikes.changed), CharCall(lookAlikes.replacements),
                                               CharCall(BlankCodePoints()));
    }();
    return QStringLiteral("trim(translate(%1,%2)").arg(column, arguments);
}

// Ranges [first, last) of code points, few and narrow, so that the rows whose code holds one of
// them at a given place are found by a handful of seeks on the code's index.
struct PointRange {
    char32_t first;
    char32_t last;
};

// The ranges of points (ascending): neighbours share a range when no letter or digit lies between
// them, since the characters between them start or continue no code worth a seek of its own.
QList<PointRange> Ranges(QList<char32_t> points)
{
    std::sort(points.begin(), points.end());
    QList<PointRange> merged;
    for (const char32_t point : points) {
        bool join = !merged.isEmpty();
        for (char32_t between = join ? merged.last().last : point; join && between < point; ++between)
            join = !QChar::isLetterOrNumber(between);
        if (join)
            merged.last().last = point + 1;
        else
            merged << PointRange{point, point + 1};
    }
    return merged;
}

// Where a stored code first differs from a plain one inside it: a character PlainOf changes.
const QList<PointRange> &InnerRanges()
{
    static const QList<PointRange> ranges = Ranges(LookAlikeCharacters().changed);
    return ranges;
}

// Where it first differs at its start or just past the plain code's end: also any blank.
const QList<PointRange> &EdgeRanges()
{
    static const QList<PointRange> ranges = Ranges(LookAlikeCharacters().changed + BlankCodePoints());
    return ranges;
}

// A bound of a seek: start (SQL of the code's first characters, or empty) followed by point.
QString Bound(const QString &start, char32_t point)
{
    const QString character = QStringLiteral("char(%1)").arg(QString::number(point));
    return start.isEmpty() ? character : start + QStringLiteral("||") + character;
}

// The condition of SameCodeCondition for value, the SQL literal or parameter of a plain code of
// length characters, whose first k characters start(k) gives in SQL. A stored code that is not
// plain equals the code up to its first character PlainOf changes, or up to a blank at its start or
// past the code's end: one seek for each such place and range of characters finds it.
QString SameCodeSql(const QString &column, const QString &value, int length, const std::function<QString(int)> &start)
{
    QStringList seeks{QStringLiteral("%1=%2").arg(column, value)};
    for (int k = 0; k <= length; ++k) {
        const QString head = start(k);
        for (const PointRange &range : k == 0 || k == length ? EdgeRanges() : InnerRanges())
            seeks << QStringLiteral("(%1>=%2 and %1<%3)").arg(column, Bound(head, range.first), Bound(head, range.last));
    }
    return QStringLiteral("((%1) and %2=%3 collate nocase)")
        .arg(seeks.join(QStringLiteral(" or ")), PlainSql(column), value);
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

QString SameCodeCondition(const QString &column, const QString &code)
{
    const QString plain = PlainCode(code);
    const QList<uint> points = plain.toUcs4();
    return SameCodeSql(column, SqlTextLiteral(plain), int(points.size()), [&points](int k) {
        return k == 0 ? QString()
                      : SqlTextLiteral(QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), k));
    });
}

bool CodeTaken(db::Connection &connection, const QString &table, const QString &column, const QString &code,
               const QString &except)
{
    const QString plain = PlainCode(code);
    // The code is bound, so the text of the query depends only on its length and is compiled once.
    QString sql = QStringLiteral("select 1 from %1 where %2")
                      .arg(table, SameCodeSql(column, QStringLiteral("?1"), CharacterCount(plain), [](int k) {
                               return k == 0 ? QString() : QStringLiteral("substr(?1,1,%1)").arg(k);
                           }));
    if (!except.isEmpty())
        sql += QStringLiteral(" and (%1)").arg(except);
    db::Statement query = connection.prepare(sql + QStringLiteral(" limit 1"));
    query.bindText(1, plain);
    return query.next();
}
