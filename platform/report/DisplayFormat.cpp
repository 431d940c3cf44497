/*
 * Turns a field value into the text a report shows, by a format string and its kind.
 * ApplyDisplayFormat is the entry: it sends numbers to FormatPrintf when the format holds a printf
 * conversion and otherwise to FormatFloat, dates and times to FormatDateTimePattern, and picks one
 * of two names for a truth value. Numbers and dates that cannot be read as such fall back to
 * ToText. The functions share no state.
 */
#include "platform/report/DisplayFormat.h"

#include "platform/report/Expression.h"
#include "platform/sys/FloatFormat.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// value ≥ 0 written with `decimals` decimals, split into integer digits and fraction digits. It is
// rounded as every figure of the program is, half away from zero on the decimal number the value
// stands for: 1.005 prints 1.01, as the screen shows it, not the 1.00 of the double's binary digits.
void FixedParts(double value, int decimals, QString *integer, QString *fraction)
{
    // Limits the precision to 15, so %.20f prints 15 decimals. Two places make the picture "0.00",
    // and 1234.5 comes back as "1234" and "50".
    const int places = qBound(0, decimals, 15);
    const QString picture = places > 0 ? QStringLiteral("0.") + QString(places, QLatin1Char('0')) : QStringLiteral("0");
    const QString fixed = FormatFloat(picture, value);
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    *integer = dot < 0 ? fixed : fixed.left(dot);
    *fraction = dot < 0 ? QString() : fixed.mid(dot + 1);
}

// Whether written digits show any value, i.e. a minus sign in front of them means something.
bool HasNonZeroDigit(QStringView digits)
{
    // Looks at the rounded digits and not at the value: -0.001 at two decimals has become 0.00 and
    // then prints without a minus.
    return std::any_of(digits.begin(), digits.end(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
}

// Whether format holds a printf conversion: '%', an optional '-', digits, optionally '.' and
// digits, then a conversion letter.
bool HasPrintfConversion(const QString &format)
{
    // These are the types FormatPrintf handles, in both cases; the two must be kept in step. A
    // percent sign with no such letter after it, as in "0.00%", does not count and leaves the
    // format to FormatFloat.
    const QLatin1String kConversions("dfnmegsxDFNMEGSX");
    for (qsizetype pc = format.indexOf(QLatin1Char('%')); pc >= 0; pc = format.indexOf(QLatin1Char('%'), pc + 1)) {
        qsizetype i = pc + 1;
        if (i < format.size() && format.at(i) == QLatin1Char('-'))
            ++i;
        while (i < format.size() && format.at(i).isDigit())
            ++i;
        if (i < format.size() && format.at(i) == QLatin1Char('.')) {
            ++i;
            while (i < format.size() && format.at(i).isDigit())
                ++i;
        }
        if (i < format.size() && kConversions.contains(format.at(i)))
            return true;
    }
    return false;
}

// A memo shows a few hundred characters at most; wider fields and longer precisions in a format
// are cut to these, so a hostile format cannot make the engine write gigabytes of padding.
constexpr int kMaxWidth = 1000;
constexpr int kMaxDigits = 1000;
constexpr int kMaxSignificant = 17;

// Reads digits at i and leaves i on the first character after them, also past the cap. Capping at
// each step keeps n * 10 from overflowing: 99999 with a cap of 1000 runs 9, 99, 999, 1000, 1000.
// Without digits the result is 0, so "%.f" means no decimals.
int ReadCount(const QString &format, int &i, int cap)
{
    int n = 0;
    while (i < format.size() && format.at(i).isDigit())
        n = qMin(cap, n * 10 + format.at(i++).digitValue());
    return n;
}

// A whole number as %d writes it: exact within 64 bits, the double's own digits beyond.
QString WholeNumber(double number, int base)
{
    if (std::isnan(number))
        return QStringLiteral("NAN");
    if (std::isinf(number))
        return number < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const double whole = std::trunc(number);
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    // The range is checked before the cast, which is undefined outside it. 2^63 itself does not
    // fit into qint64 while -2^63 does, hence < on one side and >= on the other.
    if (whole >= -kLimit && whole < kLimit)
        return QString::number(qint64(whole), base).toUpper();
    return QString::number(whole, 'f', 0);
}

// Truth values and numeric texts are not listed; ApplyDisplayFormat converts those to a double
// before printf formatting.
bool IsNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

// Fills the first conversion and copies the text around it, so "Total %8.2f kg" with 12.5 pads
// 12.50 to eight characters between the two texts. A format without a conversion it knows comes
// back unchanged. Outside %s, a value that is no number comes back as its plain text, without
// prefix and suffix.
QString FormatPrintf(const QString &format, const QVariant &value, QChar decimalSeparator)
{
    const qsizetype pc = format.indexOf(QLatin1Char('%'));
    if (pc < 0)
        return format;
    int i = int(pc) + 1;
    bool left = false;
    if (i < format.size() && format.at(i) == QLatin1Char('-')) {
        left = true;
        ++i;
    }
    const int width = ReadCount(format, i, kMaxWidth);
    // -1 means that no precision was given, so the types can apply their own defaults; 0 is a real
    // precision.
    int precision = -1;
    if (i < format.size() && format.at(i) == QLatin1Char('.')) {
        ++i;
        precision = ReadCount(format, i, kMaxDigits);
    }
    if (i >= format.size())
        return format;
    const QChar type = format.at(i).toLower();
    const QString prefix = format.left(pc);
    const QString suffix = format.mid(i + 1);

    QString body;
    bool ok = false;
    const double number = ToNumber(value, &ok);
    // Comes before the test of ok because text need not be a number. A precision cuts it: %.3s
    // makes "abcdef" into "abc".
    if (type == QLatin1Char('s')) {
        body = ToText(value);
        if (precision >= 0)
            body = body.left(precision);
    } else if (!ok) {
        return ToText(value);
    } else if (type == QLatin1Char('d')) {
        body = WholeNumber(number, 10);
        if (precision > 0 && std::isfinite(number)) {
            // The zeros belong between sign and digits: %.5d writes -42 as -00042.
            const bool neg = body.startsWith(QLatin1Char('-'));
            const QString digits = neg ? body.mid(1) : body;
            body = (neg ? QStringLiteral("-") : QString()) + digits.rightJustified(precision, QLatin1Char('0'));
        }
    } else if (type == QLatin1Char('x')) {
        body = WholeNumber(number, 16);
    } else if (type == QLatin1Char('e')) {
        body = QString::number(number, 'E', precision < 0 ? 15 : qMin(precision, kMaxSignificant));
    } else if (type == QLatin1Char('g')) {
        body = QString::number(number, 'g', precision < 0 ? 15 : qBound(1, precision, kMaxSignificant));
    } else if (type == QLatin1Char('f') || type == QLatin1Char('n') || type == QLatin1Char('m')) {
        QString integer, fraction;
        FixedParts(std::fabs(number), precision < 0 ? 2 : precision, &integer, &fraction);
        if (type != QLatin1Char('f'))
            integer = GroupThousands(integer);
        const bool negative = number < 0 && (HasNonZeroDigit(integer) || HasNonZeroDigit(fraction));
        body = (negative ? QStringLiteral("-") : QString()) + integer
             + (fraction.isEmpty() ? QString() : decimalSeparator + fraction);
    } else {
        return format;
    }
    body = left ? body.leftJustified(width) : body.rightJustified(width);
    return prefix + body + suffix;
}

// Walks the pattern once, with i at the start of a quoted text, a half-day mark or a run of one
// letter, whose length picks the form: for 5 March, "m" gives 3 and "mm" gives 03. Month and day
// names are Chinese whatever the system's language.
QString FormatDateTimePattern(const QString &pattern, const QDateTime &value)
{
    const QLocale zh(QLocale::Chinese, QLocale::China);
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    // Set by an hour so that the next m or mm means minutes: in "yyyy-mm-dd hh:mm" the first mm is
    // the month, the second the minutes.
    bool afterHour = false;
    // Letters are matched case-blind one character at a time: lower-casing the whole pattern can
    // change its length ("İ" becomes two characters) and so every position after it.
    auto letter = [&](qsizetype at) {
        const QChar c = pattern.at(at);
        return c.unicode() < 0x80 ? c.toLower() : c;
    };
    auto run = [&](int at, QChar c) {
        int n = 0;
        while (at + n < pattern.size() && letter(at + n) == c)
            ++n;
        return n;
    };
    auto startsAt = [&](int at, QLatin1StringView word) {
        if (at + word.size() > pattern.size())
            return false;
        for (qsizetype k = 0; k < word.size(); ++k)
            if (letter(at + k) != QLatin1Char(word.at(k)))
                return false;
        return true;
    };
    // An hour is told on the 12-hour clock when the next letter after it that is not quoted starts
    // a mark of the half day ("am/pm", "a/p", "ampm"), before any other hour.
    auto twelveHourClockAfter = [&](int at) {
        QChar quote;
        for (int k = at; k < pattern.size(); ++k) {
            const QChar c = letter(k);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('a')) {
                // The first a outside quotes decides; when it starts no mark, the hour stays on
                // the 24-hour clock.
                return startsAt(k, QLatin1StringView("am/pm")) || startsAt(k, QLatin1StringView("a/p"))
                       || startsAt(k, QLatin1StringView("ampm"));
            } else if (c == QLatin1Char('h')) {
                return false;
            }
        }
        return false;
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    for (int i = 0; i < pattern.size();) {
        const QChar c = letter(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Ends at the same kind of quote that opened it, so the other kind can stand inside;
            // without an end the rest of the pattern is copied.
            const qsizetype end = pattern.indexOf(pattern.at(i), i + 1);
            out += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? int(pattern.size()) : int(end) + 1;
            continue;
        }
        // The marks keep the case the pattern writes them in ("am/pm" gives "pm", "A/P" gives "P").
        if (startsAt(i, QLatin1StringView("am/pm"))) {
            out += pattern.mid(time.hour() < 12 ? i : i + 3, 2);
            i += 5;
            continue;
        }
        if (startsAt(i, QLatin1StringView("a/p"))) {
            out += pattern.at(time.hour() < 12 ? i : i + 2);
            i += 3;
            continue;
        }
        if (startsAt(i, QLatin1StringView("ampm"))) {
            out += time.hour() < 12 ? zh.amText() : zh.pmText();
            i += 4;
            continue;
        }
        // The half-day marks had to be tested first, or the m in them would be taken for a month
        // or minutes.
        const int n = run(i, c);
        if (c == QLatin1Char('y')) {
            out += n <= 2 ? two(date.year() % 100) : QString::number(date.year());
        } else if (c == QLatin1Char('m')) {
            if (afterHour && n <= 2) {
                out += n == 2 ? two(time.minute()) : QString::number(time.minute());
            } else if (n == 1) {
                out += QString::number(date.month());
            } else if (n == 2) {
                out += two(date.month());
            } else if (n == 3) {
                out += zh.monthName(date.month(), QLocale::ShortFormat);
            } else {
                out += zh.monthName(date.month(), QLocale::LongFormat);
            }
            afterHour = false;
        } else if (c == QLatin1Char('d')) {
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += two(date.day());
            else if (n == 3)
                out += zh.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4)
                out += zh.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else
                out += date.toString(QStringLiteral("yyyy/M/d"));
        } else if (c == QLatin1Char('h')) {
            // The search starts behind this run, as an h would end it. 0 and 12 both give 12, and
            // 13 gives (13 + 11) % 12 + 1 = 1.
            const int hour = twelveHourClockAfter(i + n) ? (time.hour() + 11) % 12 + 1 : time.hour();
            out += n >= 2 ? two(hour) : QString::number(hour);
            afterHour = true;
            i += n;
            continue;
        } else if (c == QLatin1Char('n')) {
            out += n >= 2 ? two(time.minute()) : QString::number(time.minute());
        } else if (c == QLatin1Char('s')) {
            out += n >= 2 ? two(time.second()) : QString::number(time.second());
        } else if (c == QLatin1Char('z')) {
            out += n >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0')) : QString::number(time.msec());
        } else if (c == QLatin1Char('c')) {
            out += value.toString(QStringLiteral("yyyy/M/d h:mm:ss"));
        } else {
            // Anything but a colon or a space cuts the link to the hour, so "hh-mm" ends in the
            // month.
            out += QString(n, pattern.at(i));
            if (c != QLatin1Char(':') && c != QLatin1Char(' '))
                afterHour = false;
        }
        i += n;
    }
    return out;
}

QString ApplyDisplayFormat(const DisplayFormat &format, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (format.formatStr.isEmpty())
        return ToText(value);
    const QChar sep = format.decimalSeparator.isEmpty() ? QLatin1Char('.') : format.decimalSeparator.at(0);
    switch (format.kind) {
    case DisplayFormat::Kind::Numeric: {
        bool ok = false;
        const double number = ToNumber(value, &ok);
        if (!ok)
            return ToText(value);
        // A value that is already a number keeps its type, which matters to %s, as that writes the
        // value's own text. Others go in as the double just read.
        if (HasPrintfConversion(format.formatStr))
            return FormatPrintf(format.formatStr, IsNumberType(value) ? value : QVariant(number), sep);
        return FormatFloat(format.formatStr, number, sep);
    }
    case DisplayFormat::Kind::DateTime: {
        QDateTime moment;
        // A date alone is taken at midnight. A time alone needs some day to make a valid
        // QDateTime, so date letters in its pattern show 30 December 1899.
        if (value.typeId() == QMetaType::QDate)
            moment = QDateTime(value.toDate(), QTime(0, 0));
        else if (value.typeId() == QMetaType::QDateTime)
            moment = value.toDateTime();
        else if (value.typeId() == QMetaType::QTime)
            moment = QDateTime(QDate(1899, 12, 30), value.toTime());
        else if (value.typeId() == QMetaType::QString) {
            moment = QDateTime::fromString(value.toString(), Qt::ISODate);
            if (!moment.isValid())
                moment = QDateTime(QDate::fromString(value.toString(), Qt::ISODate), QTime(0, 0));
        }
        return moment.isValid() ? FormatDateTimePattern(format.formatStr, moment) : ToText(value);
    }
    case DisplayFormat::Kind::Boolean: {
        // The name for false comes first: "No,Yes" prints Yes for true. Any other count than two
        // names falls back to ToText.
        const QStringList names = format.formatStr.split(QLatin1Char(','));
        bool ok = false;
        const bool truth = value.typeId() == QMetaType::Bool ? value.toBool() : ToNumber(value, &ok) != 0;
        return names.size() == 2 ? names.at(truth ? 1 : 0) : ToText(value);
    }
    case DisplayFormat::Kind::Text:
        break;
    }
    return ToText(value);
}

} // namespace report
