#include "platform/sheet/WorkbookReader.h"
#include "platform/sys/FloatFormat.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace sheet {

namespace {

// Excel's serial day 1 is 1900-01-01 and it counts a 29 February 1900 that never was; from day 61
// on, counting from 1899-12-30 gives the right date. The 1904 system counts from 1904-01-01.
QDateTime SerialToDateTime(double serial, bool date1904)
{
    const qint64 seconds = std::llround(serial * 86400.0);
    qint64 days = seconds / 86400;
    qint64 rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    QDate base;
    if (date1904)
        base = QDate(1904, 1, 1);
    else
        base = days < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return QDateTime(base.addDays(days), QTime(0, 0).addSecs(int(rest)));
}

// A large sheet has hundreds of thousands of dates: written directly, not through a format string.
QString DateText(QDate date)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return QString::fromLatin1(buffer);
}

QString TimeText(QTime time)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", time.hour(), time.minute(), time.second());
    return QString::fromLatin1(buffer);
}

// value with decimals digits after the point, rounded half away from zero on its 15 significant
// digits as FormatFloat rounds; nothing when the number is too large for that.
bool FixedText(double value, int decimals, bool grouping, QString *text)
{
    const double scaled = value * std::pow(10.0, decimals);
    if (!(std::abs(scaled) < 1e15))
        return false;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", scaled);
    const double rounded = std::round(std::strtod(buffer, nullptr));
    std::snprintf(buffer, sizeof buffer, "%.0f", std::abs(rounded));
    QString digits = QString::fromLatin1(buffer);
    if (digits.size() <= decimals)
        digits = QString(decimals + 1 - digits.size(), QLatin1Char('0')) + digits;
    QString whole = digits.left(digits.size() - decimals);
    if (grouping)
        whole = GroupThousands(whole);
    *text = (rounded < 0 ? QStringLiteral("-") : QString()) + whole
            + (decimals > 0 ? QLatin1Char('.') + digits.right(decimals) : QString());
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
        if (value < 0 || value >= 2958466)
            return PlainNumberText(value);
        const QDateTime moment = SerialToDateTime(value, date1904);
        if (m_kind == Kind::Date)
            return DateText(moment.date());
        if (m_kind == Kind::Time)
            return TimeText(moment.time());
        return DateText(moment.date()) + QLatin1Char(' ') + TimeText(moment.time());
    }
    default:
        // Whole numbers are most cells of a sheet: their digits need no rounding.
        if (value == std::trunc(value) && std::abs(value) < 1e15)
            return QString::number(qint64(value));
        return PlainNumberText(value);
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
