/*
 * Small functions without shared state: quoting and checks for SQL text, cutting and counting,
 * number and GUID text, and case changes limited to ASCII. Cutting works in UTF-16 units while
 * CharacterCount works in code points, so lengths from the two must not be mixed for text with
 * surrogate pairs.
 */
#include "core/common/TextHelpers.h"

#include <QUuid>

QString EscapeSqlText(const QString &text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString SqlTextLiteral(const QString &text)
{
    return QLatin1Char('\'') + EscapeSqlText(text) + QLatin1Char('\'');
}

bool IsSqlName(const QString &name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        // The ASCII test is needed because isLetterOrNumber() also accepts letters and digits of
        // other scripts.
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return true;
}

QString DropLastChar(const QString &text)
{
    return text.isEmpty() ? text : text.chopped(1);
}

QString SubText(const QString &text, int position, int count)
{
    if (count <= 0)
        return QString();
    const int start = qMax(position, 1) - 1;
    if (start >= text.size())
        return QString();
    return text.mid(start, count);
}

int CharacterCount(const QString &text)
{
    return int(text.toUcs4().size());
}

QString CopyText(const QString &text)
{
    return text;
}

QString NewGuidText()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString FormatOneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

QString LikeContainsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        // The escape character is itself escaped, or a backslash in the text would change the
        // meaning of what follows it. The text "5%" becomes "%5\%%".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

namespace {

// text with each ASCII letter from first to first + 25 moved by shift; every other character stays.
QString ShiftAsciiLetters(const QString &text, char first, int shift)
{
    QString shifted = text;
    for (QChar &c : shifted) {
        if (c >= QLatin1Char(first) && c <= QLatin1Char(char(first + 25)))
            c = QChar(c.unicode() + shift);
    }
    return shifted;
}

} // namespace

QString UpperCaseAscii(const QString &text)
{
    // The shift is -32 here, taking 'a' (97) to 'A' (65), and +32 in the opposite direction.
    return ShiftAsciiLetters(text, 'a', 'A' - 'a');
}

QString LowerCaseAscii(const QString &text)
{
    return ShiftAsciiLetters(text, 'A', 'a' - 'A');
}
