/*
 * Translates a display format into an Excel number format code. ExcelNumberFormat tries the
 * notations in order: fromPrintf first, then fromDateLetters if isDateFormat agrees, and
 * fromPicture for the rest. The last two work alike: they scan from left to right, collect literal
 * text, and write it out in quotes through quoted() just before the next piece of code, so that
 * text and placeholders keep their order.
 */
#include "platform/sheet/Workbook.h"

#include <QRegularExpression>
#include <optional>

// Display formats come in three notations: printf style ("%2.2f"), number pictures ("#,##0.00",
// sections "pos;neg;zero") and date letters ("yyyy-mm-dd hh:nn:ss"). Excel shares most picture
// characters, so the translation keeps placeholders and quotes every literal Excel would read
// differently (letters, "%", Chinese text).
namespace sheet {

namespace {

// Empty text gives nothing, not a pair of quotes, so callers can flush before every token. Double
// quotes inside the text, possible when it was written in single quotes, are dropped because they
// would end the literal early.
QString quoted(const QString &literal)
{
    if (literal.isEmpty())
        return {};
    QString plain = literal;
    plain.remove(QLatin1Char('"'));
    return QLatin1Char('"') + plain + QLatin1Char('"');
}

// Characters Excel shows as themselves without quotes.
bool isPlainLiteral(QChar c)
{
    return QStringLiteral(" -+()/:$!^&'~{}<>=").contains(c);
}

// No value means the format is not printf style, while an empty string is a valid answer: "%g"
// matches and asks for no particular format. Without a precision two decimals are used, so "%n"
// becomes "#,##0.00" and "%.0f" becomes "0".
std::optional<QString> fromPrintf(const QString &format)
{
    static const QRegularExpression pattern(QStringLiteral("^%-?\\d*(?:\\.(\\d+))?([dDfFnNmMeEgG])$"));
    const QRegularExpressionMatch m = pattern.match(format);
    if (!m.hasMatch())
        return std::nullopt;
    const QChar kind = m.captured(2).at(0).toLower();
    const int decimals = m.captured(1).isEmpty() ? 2 : qMin(m.captured(1).toInt(), 30);
    const QString fraction = decimals > 0 ? QLatin1Char('.') + QString(decimals, QLatin1Char('0')) : QString();
    switch (kind.unicode()) {
    case 'd': return QStringLiteral("0");
    case 'f': return QStringLiteral("0") + fraction;
    case 'n': case 'm': return QStringLiteral("#,##0") + fraction;
    case 'e': return QStringLiteral("0") + fraction + QStringLiteral("E+00");
    default: return QString();
    }
}

// A format is a date format when it has date or time letters and no digit placeholders.
bool isDateFormat(const QString &format)
{
    // Quoted text is skipped, so neither letters nor digits inside it decide the kind. One 0 or #
    // outside quotes settles it as a number at once, even after date letters.
    bool inQuote = false;
    QChar quote;
    bool hasLetter = false;
    for (const QChar c : format) {
        if (inQuote) {
            inQuote = c != quote;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            inQuote = true;
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            return false;
        } else if (QStringLiteral("yYmMdDhHnNsScC").contains(c)) {
            hasLetter = true;
        }
    }
    return hasLetter;
}

QString fromDateLetters(const QString &format)
{
    QString out;
    QString literal;
    const auto flush = [&] { out += quoted(literal); literal.clear(); };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        const QString rest = format.mid(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A quote that is never closed takes the rest of the format as literal text.
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            literal += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // The AM/PM forms must be tested before single letters, or their "m" would be taken for a
        // month.
        if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
            flush(); out += QStringLiteral("AM/PM"); i += 5; continue;
        }
        if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
            flush(); out += QStringLiteral("AM/PM"); i += 4; continue;
        }
        if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
            flush(); out += QStringLiteral("A/P"); i += 3; continue;
        }
        // A run of one letter in either case forms one token, since its length carries meaning:
        // "MM" becomes "mm".
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c.toLower())
            ++run;
        const QChar letter = c.toLower();
        QString token;
        switch (letter.unicode()) {
        case 'y': case 'm': case 'd': case 'h': case 's':
            token = QString(run, letter);
            break;
        // Excel has no "n" for minutes; it reads "m" as minutes next to hours or seconds, so
        // "hh:nn" becomes "hh:mm".
        case 'n':
            token = QString(run, QLatin1Char('m'));
            break;
        // Fractions of a second are zeros in Excel: "ss.zzz" becomes "ss.000".
        case 'z':
            token = QString(run, QLatin1Char('0'));
            break;
        case 'c':
            token = QStringLiteral("yyyy-mm-dd hh:mm:ss");
            break;
        case 't':
            token = run >= 2 ? QStringLiteral("h:mm:ss") : QStringLiteral("h:mm");
            break;
        default:
            break;
        }
        if (token.isEmpty()) {
            // Other characters are sorted one by one: "yyyy年" gives yyyy"年", while the dash in
            // "yyyy-mm" stays bare.
            const QString chunk = format.mid(i, run);
            for (const QChar ch : chunk) {
                if (isPlainLiteral(ch) || ch == QLatin1Char('.')) {
                    flush();
                    out += ch;
                } else {
                    literal += ch;
                }
            }
        } else {
            flush();
            out += token;
        }
        i += run;
    }
    flush();
    return out;
}

QString fromPicture(const QString &format)
{
    QString out;
    QString literal;
    const auto flush = [&] { out += quoted(literal); literal.clear(); };
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            literal += format.mid(i + 1, stop - i - 1);
            i = stop;
            continue;
        }
        // An E counts as an exponent only with a sign right after it; otherwise it is literal
        // text. The sign is consumed here too, so "0.00e+00" comes out as "0.00E+00".
        const bool exponent = (c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < format.size()
            && (format.at(i + 1) == QLatin1Char('+') || format.at(i + 1) == QLatin1Char('-'));
        if (exponent) {
            flush();
            out += QLatin1Char('E');
            out += format.at(++i);
        } else if (QStringLiteral("0#.,;").contains(c) || isPlainLiteral(c)) {
            flush();
            out += c;
        } else {
            // A percent sign ends up here because Excel multiplies the value by 100 when it stands
            // unquoted: "0.00%" becomes 0.00"%" and 5 shows as 5.00%.
            literal += c;
        }
    }
    flush();
    return out;
}

} // namespace

QString ExcelNumberFormat(const QString &displayFormat)
{
    const QString format = displayFormat.trimmed();
    if (format.isEmpty())
        return {};
    // Printf style must come first: "%d" and "%m" contain date letters and would pass
    // isDateFormat.
    if (const std::optional<QString> printf = fromPrintf(format))
        return *printf;
    if (isDateFormat(format))
        return fromDateLetters(format);
    return fromPicture(format);
}

} // namespace sheet
