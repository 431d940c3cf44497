#include "platform/sheet/WorkbookReader.h"
#include "platform/sys/FloatFormat.h"

#include <QDateTime>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace sheet {

namespace {

// Dates in Excel's calendar: serials from 0 up to the last day of 9999.
constexpr double LastSerial = 2958466;

// Excel's serial day 1 is 1900-01-01 and it counts a 29 February 1900 that never was; from day 61
// on, counting from 1899-12-30 gives the right date. The 1904 system counts from 1904-01-01, which
// is day 1462 counted from 1899-12-30.
double DaysSince18991230(double serial, bool date1904)
{
    if (date1904)
        return serial + 1462;
    return serial < 61 ? serial + 1 : serial;
}

// The day and the time of day; a large sheet has hundreds of thousands of dates, so no QDateTime
// (and its time zone) is made for each.
std::pair<QDate, QTime> DaysToDayAndTime(double days)
{
    const qint64 seconds = std::llround(days * 86400.0);
    qint64 whole = seconds / 86400;
    qint64 rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --whole;
    }
    return {QDate(1899, 12, 30).addDays(whole), QTime::fromMSecsSinceStartOfDay(int(rest) * 1000)};
}

// Two digits of n at out.
void PutTwoDigits(char *out, int n)
{
    out[0] = char('0' + n / 10 % 10);
    out[1] = char('0' + n % 10);
}

// A large sheet has hundreds of thousands of dates: written directly, not through a format string.
QString DateText(QDate date)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    char out[10];
    PutTwoDigits(out, year / 100);
    PutTwoDigits(out + 2, year % 100);
    out[4] = '-';
    PutTwoDigits(out + 5, month);
    out[7] = '-';
    PutTwoDigits(out + 8, day);
    return QString::fromLatin1(out, 10);
}

QString TimeText(QTime time)
{
    char out[8];
    PutTwoDigits(out, time.hour());
    out[2] = ':';
    PutTwoDigits(out + 3, time.minute());
    out[5] = ':';
    PutTwoDigits(out + 6, time.second());
    return QString::fromLatin1(out, 8);
}

// value with decimals digits after the point, rounded half away from zero on its 15 significant
// digits as FormatFloat rounds, an exact whole number with every digit; nothing when the number is
// too large for that. Made in one buffer: a sheet shows hundreds of thousands of amounts.
bool FixedText(double value, int decimals, bool grouping, QString *text)
{
    if (decimals > 15)
        return false;
    qint64 rounded = 0;
    int roundedDecimals = decimals;  // the digits of rounded after the point
    if (IsExactWholeNumber(value)) {
        rounded = qint64(value);
        roundedDecimals = 0;
    } else {
        const std::optional<qint64> scaled = RoundedScaled(value, decimals);
        if (!scaled || *scaled > 1000000000000000 || *scaled < -1000000000000000)
            return false;
        rounded = *scaled;
    }
    char digits[48];
    char *digitsEnd = std::to_chars(digits, digits + 20, rounded < 0 ? -rounded : rounded).ptr;
    std::memset(digitsEnd, '0', size_t(decimals - roundedDecimals));
    int count = int(digitsEnd - digits) + decimals - roundedDecimals;
    // Leading zeros so that there is a digit before the point.
    char padded[64];
    const int zeros = count <= decimals ? decimals + 1 - count : 0;
    std::memset(padded, '0', size_t(zeros));
    std::memcpy(padded + zeros, digits, size_t(count));
    count += zeros;
    const int whole = count - decimals;
    char out[80];
    int n = 0;
    if (rounded < 0)
        out[n++] = '-';
    for (int i = 0; i < whole; ++i) {
        if (grouping && i > 0 && (whole - i) % 3 == 0)
            out[n++] = ',';
        out[n++] = padded[i];
    }
    if (decimals > 0) {
        out[n++] = '.';
        std::memcpy(out + n, padded + whole, size_t(decimals));
        n += decimals;
    }
    *text = QString::fromLatin1(out, n);
    return true;
}

} // namespace

// The first section of a format code without what only changes its look: colours and conditions in
// brackets (an elapsed-time bracket such as [h] still marks a time), padding "_x", fill "*x" and
// the backslash before a literal character, which becomes a quoted literal.
NumberFormat::NumberFormat(const QString &code)
{
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return;
    QString picture;
    bool hasDate = false;
    bool hasTime = false;
    bool hasMonthOrMinute = false;
    bool hasDigit = false;
    bool hasText = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? code.size() : end;
            picture += QLatin1Char('"') + code.mid(i + 1, stop - i - 1) + QLatin1Char('"');
            i = stop;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1).toLower();
            static const QStringList elapsed = {QStringLiteral("h"), QStringLiteral("hh"), QStringLiteral("m"),
                                                QStringLiteral("mm"), QStringLiteral("s"), QStringLiteral("ss")};
            if (elapsed.contains(inside))
                hasTime = true;
            if (end < 0)
                break;
            i = end;
            continue;
        }
        if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            if (i + 1 < code.size() && c == QLatin1Char('\\'))
                picture += QLatin1Char('"') + code.at(i + 1) + QLatin1Char('"');
            ++i;
            continue;
        }
        switch (c.toLower().unicode()) {
        case 'y': case 'd': case 'e':
            hasDate = true;
            break;
        case 'h': case 's':
            hasTime = true;
            break;
        case 'm':
            hasMonthOrMinute = true;
            break;
        case '0': case '#': case '?':
            hasDigit = true;
            break;
        case '@':
            hasText = true;
            break;
        default:
            break;
        }
        picture += c;
    }
    // Digit placeholders make a number picture: "E+00" of a scientific one is no era letter.
    if (hasDigit) {
        m_kind = Kind::Number;
        m_picture = picture;
        m_percent = picture.contains(QLatin1Char('%'));
        static const QRegularExpression plain(QStringLiteral("^(#,##0|#,###|0)(?:\\.(0+))?%?$"));
        const QRegularExpressionMatch match = plain.match(picture);
        if (match.hasMatch()) {
            m_decimals = int(match.capturedLength(2));
            m_grouping = match.captured(1).contains(QLatin1Char(','));
        }
    } else if (hasText) {
        m_kind = Kind::Text;
    } else if (hasDate && hasTime) {
        m_kind = Kind::DateTime;
    } else if (hasDate || (hasMonthOrMinute && !hasTime)) {
        m_kind = Kind::Date;  // "mm" alone is a month
    } else if (hasTime) {
        m_kind = Kind::Time;
    }
}

QString NumberFormat::text(double value, bool date1904) const
{
    if (!std::isfinite(value))
        return QString();
    switch (m_kind) {
    case Kind::Number: {
        const double shown = m_percent ? value * 100 : value;
        QString text;
        if (m_decimals >= 0 && FixedText(shown, m_decimals, m_grouping, &text))
            return m_percent ? text + QLatin1Char('%') : text;
        return FormatFloat(m_picture, shown);
    }
    case Kind::Date:
    case Kind::Time:
    case Kind::DateTime: {
        // Excel shows ##### for a date outside its calendar; the plain number is more use.
        if (value < 0 || value >= LastSerial)
            return PlainNumberText(value);
        const auto [day, time] = DaysToDayAndTime(DaysSince18991230(value, date1904));
        if (m_kind == Kind::Date)
            return DateText(day);
        if (m_kind == Kind::Time)
            return TimeText(time);
        return DateText(day) + QLatin1Char(' ') + TimeText(time);
    }
    default:
        // Whole numbers are most cells of a sheet: their digits need no rounding. Codes and
        // accounts typed as numbers (16 digits for a bank card) keep every digit.
        if (IsExactWholeNumber(value))
            return QString::number(qint64(value));
        return PlainNumberText(value);
    }
}

SheetCell NumberFormat::cell(double value, bool date1904) const
{
    SheetCell cell;
    if (!std::isfinite(value))
        return cell;
    cell.text = text(value, date1904);
    if (m_kind == Kind::Time && value >= 0 && value < LastSerial) {
        // Counted from no day: the date system does not move it.
        cell.kind = SheetCell::Kind::Time;
        cell.number = value;
    } else if (isDate() && value >= 0 && value < LastSerial) {
        cell.kind = SheetCell::Kind::Date;
        cell.number = DaysSince18991230(value, date1904);
    } else {
        cell.kind = SheetCell::Kind::Number;
        cell.number = value;
    }
    return cell;
}

QDateTime SheetCell::dateTime() const
{
    const auto [day, time] = DaysToDayAndTime(number);
    return QDateTime(day, time);
}

const SheetCell &SheetCells::cell(int row, int column) const
{
    static const SheetCell empty;
    if (row < 0 || row >= rows.size())
        return empty;
    const QList<SheetCell> &cells = rows.at(row);
    return column >= 0 && column < cells.size() ? cells.at(column) : empty;
}

QString ErrorText(int code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

QString ExcelDisplayText(double value, const QString &formatCode, bool date1904)
{
    return NumberFormat(formatCode).text(value, date1904);
}

QString BuiltInFormatCode(int id)
{
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 14: return QStringLiteral("yyyy-mm-dd");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy-mm-dd h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    // Numbers a Chinese Excel gives its own date and time formats.
    case 27: case 36: case 50: return QStringLiteral("yyyy\"年\"m\"月\"");
    case 28: case 29: case 51: return QStringLiteral("m\"月\"d\"日\"");
    case 30: return QStringLiteral("m-d-yy");
    case 31: case 52: case 53: case 54: return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    case 32: case 55: return QStringLiteral("h\"时\"mm\"分\"");
    case 33: case 56: return QStringLiteral("h\"时\"mm\"分\"ss\"秒\"");
    case 34: case 57: return QStringLiteral("上午/下午h\"时\"mm\"分\"");
    case 35: case 58: return QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"");
    default: return QString();
    }
}

} // namespace sheet
