/*
 * Reads value lists and set lists item by item and sorts each item into a kind of literal.
 * SplitSqlList cuts the text at its outer commas, ReadSqlAssignments parts each piece at its first
 * equals sign, and ReadSqlLiteral tries quoted text, null, the non-finite words and numbers, in
 * that order. Whatever matches none of these is kept as an Expression with its text, so malformed
 * input raises no error here.
 */
#include "core/data/SqlLiterals.h"

#include "core/common/TextHelpers.h"

#include <QVarLengthArray>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

// ASCII digits only: QChar::isDigit also accepts the digits of other scripts, which the narrowing
// to char and the digit arithmetic below would misread.
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The position after the quoted part that starts at start (with quote doubled inside), or -1 when
// it never closes.
qsizetype AfterQuoted(QStringView text, qsizetype start, QChar quote)
{
    for (qsizetype i = start + 1; i < text.size(); ++i) {
        if (text[i] != quote)
            continue;
        // In 'a''b' the quote at index 2 has another behind it, so both are skipped; the one at
        // index 5 closes the text and the answer is 6.
        if (i + 1 < text.size() && text[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// A number as SQLite's tokenizer takes it: digits with an optional fraction and exponent, nothing
// after it.
bool IsNumberToken(QStringView body, bool &whole)
{
    qsizetype i = 0;
    qsizetype mantissaDigits = 0;
    while (i < body.size() && IsDigit(body[i])) {
        ++i;
        ++mantissaDigits;
    }
    whole = true;
    if (i < body.size() && body[i] == u'.') {
        whole = false;
        ++i;
        while (i < body.size() && IsDigit(body[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." alone does not.
    if (mantissaDigits == 0)
        return false;
    if (i < body.size() && (body[i] == u'e' || body[i] == u'E')) {
        whole = false;
        ++i;
        if (i < body.size() && (body[i] == u'+' || body[i] == u'-'))
            ++i;
        const qsizetype exponentStart = i;
        while (i < body.size() && IsDigit(body[i]))
            ++i;
        // An exponent needs a digit of its own, so "1e" and "1e+" are no numbers.
        if (i == exponentStart)
            return false;
    }
    return i == body.size();
}

SqlLiteral Literal(SqlLiteral::Kind kind, QStringView text = {}, qint64 integer = 0)
{
    SqlLiteral literal;
    literal.kind = kind;
    literal.text = text;
    literal.integer = integer;
    return literal;
}

// A number SQLite reads as a double, unless it lies beyond the largest double: SQLite would store
// an infinity. Read in the C locale whatever the program's locale says about decimal points.
SqlLiteral RealNumber(QStringView item, QStringView digits, bool negative)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // The digits of a number token are ASCII: narrowed in place, without an allocation for the
    // usual short amount.
    QVarLengthArray<char, 64> latin(digits.size() + 1);
    for (qsizetype i = 0; i < digits.size(); ++i)
        latin[i] = char(digits[i].unicode());
    latin[digits.size()] = '\0';
    // strtod_l answers an overflow such as 1e400 with infinity; the literal then keeps the whole
    // item, sign included.
    if (!std::isfinite(strtod_l(latin.constData(), nullptr, cLocale)))
        return Literal(SqlLiteral::NotFinite, item);
    return Literal(negative ? SqlLiteral::NegativeReal : SqlLiteral::Real, digits);
}

// A whole number: a 64-bit integer when it fits (the minus sign counted, so the smallest integer
// stays one), otherwise SQLite reads its digits as a double.
SqlLiteral WholeNumber(QStringView item, QStringView digits, bool negative)
{
    qsizetype first = 0;
    // Leading zeros must not count towards the length tested below; the last digit stays, so "000"
    // still reads as 0.
    while (first < digits.size() - 1 && digits[first] == u'0')
        ++first;
    const QStringView significant = digits.mid(first);
    constexpr quint64 Largest = quint64(std::numeric_limits<qint64>::max());
    // Nineteen digits reach at most 9999999999999999999, which fits quint64, so the loop cannot
    // overflow.
    if (significant.size() <= 19) {
        quint64 value = 0;
        for (const QChar c : significant)
            value = value * 10 + quint64(c.unicode() - u'0');
        if (value <= Largest)
            return Literal(SqlLiteral::Integer, {}, negative ? -qint64(value) : qint64(value));
        // 9223372036854775808 is one more than qint64 holds, but with a minus sign it is the
        // smallest qint64. Without the sign it goes on as a real.
        if (negative && value == Largest + 1)
            return Literal(SqlLiteral::Integer, {}, std::numeric_limits<qint64>::min());
    }
    return RealNumber(item, digits, negative);
}

bool IsNotFiniteWord(QStringView item)
{
    static constexpr QLatin1StringView words[] = {QLatin1StringView("nan"), QLatin1StringView("-nan"),
                                                  QLatin1StringView("inf"), QLatin1StringView("-inf"),
                                                  QLatin1StringView("infinity"), QLatin1StringView("-infinity")};
    for (const QLatin1StringView word : words) {
        if (item.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QList<QStringView> SplitSqlList(QStringView text)
{
    QList<QStringView> items;
    // Blank text gives no items at all, whereas "1," gives two, the second one empty.
    if (text.trimmed().isEmpty())
        return items;
    qsizetype start = 0;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype after = AfterQuoted(text, i, c);
            // A quote that never closes ends the cutting: everything from start on becomes the
            // last item.
            if (after < 0)
                break;
            // The loop's own step then lands just past the closing quote, so commas and brackets
            // inside quotes are not seen.
            i = after - 1;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            // "1,f(2,3),'x,y'" is cut here twice and gives three items.
            items << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    items << text.mid(start).trimmed();
    return items;
}

QString SqlLiteral::unquoted() const
{
    QString unquoted = text.toString();
    if (text.contains(u'\''))
        unquoted.replace(QStringLiteral("''"), QStringLiteral("'"));
    return unquoted;
}

QVariant SqlLiteral::value() const
{
    switch (kind) {
    case Null:
        return QVariant();
    case Integer:
        return integer;
    case Text:
        return unquoted();
    // Reals are handed over as text, and only kind tells that a NegativeReal had a minus sign.
    default:
        return text.toString();
    }
}

SqlLiteral ReadSqlLiteral(QStringView item)
{
    if (item.isEmpty())
        return Literal(SqlLiteral::Expression, item);
    if (item.front() == u'\'') {
        // The closing quote must also end the item: 'a'||'b' closes after 3 of its 8 characters
        // and stays an Expression.
        if (AfterQuoted(item, 0, u'\'') == item.size())
            return Literal(SqlLiteral::Text, item.mid(1, item.size() - 2));
        return Literal(SqlLiteral::Expression, item);
    }
    if (item.compare(QLatin1StringView("null"), Qt::CaseInsensitive) == 0)
        return Literal(SqlLiteral::Null);
    // Tested before the numbers, because these words are no number tokens and would otherwise end
    // up as Expression.
    if (IsNotFiniteWord(item))
        return Literal(SqlLiteral::NotFinite, item);
    // Just one minus sign directly before the digits is taken; "+5", "- 5" and "--5" become
    // Expression.
    const bool negative = item.front() == u'-';
    const QStringView body = negative ? item.mid(1) : item;
    bool whole = false;
    if (!IsNumberToken(body, whole))
        return Literal(SqlLiteral::Expression, item);
    return whole ? WholeNumber(item, body, negative) : RealNumber(item, body, negative);
}

QList<SqlAssignment> ReadSqlAssignments(QStringView text)
{
    QList<SqlAssignment> assignments;
    for (const QStringView item : SplitSqlList(text)) {
        SqlAssignment assignment;
        // Only the first equals sign parts the item, so a='x=y' keeps its second one inside the
        // value.
        const qsizetype equals = item.indexOf(u'=');
        const QString column = equals < 0 ? QString() : item.left(equals).trimmed().toString();
        if (IsSqlName(column)) {
            assignment.column = column;
            assignment.value = ReadSqlLiteral(item.mid(equals + 1).trimmed());
        } else {
            assignment.value = Literal(SqlLiteral::Expression, item);
        }
        assignments << assignment;
    }
    return assignments;
}
