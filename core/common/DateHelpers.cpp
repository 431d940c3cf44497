/*
 * Formats the current time and turns loosely typed values into date texts. VariantToDateText
 * passes its value through toDateTime, which sends numbers to fromSerial and strings to fromText;
 * numeric strings end up in fromSerial too. Inside, an invalid QDateTime means "no date", and the
 * public functions turn that into an empty string, except for mode 2.
 */
#include "core/common/DateHelpers.h"

#include "platform/sys/Clock.h"
#include "platform/sys/DateTexts.h"
#include "platform/sys/VariantValues.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace {

// Empty text fails, which is how GetBirthdayFromIdCard refuses lengths other than 15 and 18.
bool allDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !text.isEmpty();
}

// Day 0 of spreadsheet serial dates; the range is that of the serials spreadsheets can hold
// (0100-01-01 to 9999-12-31).
const QDate serialEpoch(1899, 12, 30);
constexpr double firstSerial = -657434.0;
constexpr double lastSerial = 2958466.0;

QDateTime fromSerial(double serial)
{
    if (!std::isfinite(serial) || serial < firstSerial || serial >= lastSerial)
        return QDateTime();
    const double days = std::trunc(serial);
    // Before day 0 the fraction still counts forward from midnight, as spreadsheets store it.
    const double fraction = std::fabs(serial - days);
    // Rounding to milliseconds first keeps a time stored a hair under a full second from losing
    // that second when the return drops the milliseconds.
    qint64 milliseconds = qint64(std::llround(fraction * 86400000.0));
    qint64 wholeDays = qint64(days);
    // Rounding can reach a full day, which QTime can't hold: 1.999999999 gives 86400000 ms and
    // becomes day 2 at 00:00.
    if (milliseconds >= 86400000) {
        milliseconds -= 86400000;
        wholeDays += 1;
    }
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(milliseconds));
    return QDateTime(serialEpoch.addDays(wholeDays), QTime(time.hour(), time.minute(), time.second()));
}

QDateTime fromText(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return QDateTime();

    // Numbers go first, so "45000" is the serial of 2023-03-15 and "2024.5" is a serial too, while
    // "2024.5.6" falls through to the pattern. "20240506" is a number beyond the range and yields
    // no date.
    bool isNumber = false;
    const double serial = text.toDouble(&isNumber);
    if (isNumber)
        return fromSerial(serial);

    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})\\s*(?:[-/.]|年)\\s*(\\d{1,2})\\s*(?:[-/.]|月)\\s*(\\d{1,2})\\s*日?"
        "(?:(?:\\s+|T)(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return QDateTime();
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    QTime time(0, 0);
    if (match.hasCaptured(4))
        time = QTime(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.hasCaptured(6) ? match.captured(6).toInt() : 0);
    // The pattern checks only digit counts; 2024-02-30 matches it and is refused here.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

QDateTime toDateTime(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QDateTime();
    if (IsNumericValue(value))
        return fromSerial(value.toDouble());
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().isValid() ? QDateTime(value.toDate(), QTime(0, 0)) : QDateTime();
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        return moment.isValid() ? moment : QDateTime();
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return fromText(value.toString());
    default:
        return QDateTime();
    }
}

} // namespace

QString NowText()
{
    return Now().toString(DateTimeFormat);
}

QString TodayText()
{
    return Today().toString(DateFormat);
}

QString GetBirthdayFromIdCard(const QString &idCard)
{
    QString year;
    QString month;
    QString day;
    if (idCard.size() == 15) {
        year = QStringLiteral("19") + idCard.mid(6, 2);
        month = idCard.mid(8, 2);
        day = idCard.mid(10, 2);
    } else if (idCard.size() == 18) {
        year = idCard.mid(6, 4);
        month = idCard.mid(10, 2);
        day = idCard.mid(12, 2);
    }
    if (!allDigits(year + month + day))
        return QString();
    // The joined text parses only while DateFormat is year-month-day with hyphens. Impossible days
    // come back invalid.
    const QDate birthday = QDate::fromString(year + QLatin1Char('-') + month + QLatin1Char('-') + day, DateFormat);
    return birthday.isValid() ? birthday.toString(DateFormat) : QString();
}

// Modes 0, 2 and 3 give the date alone, other modes date and time. Only mode 2 replaces an
// unreadable value with today.
QString VariantToDateText(int mode, const QVariant &value)
{
    const QDateTime moment = toDateTime(value);
    if (!moment.isValid())
        return mode == 2 ? Today().toString(DateFormat) : QString();
    const bool dateOnly = mode == 0 || mode == 2 || mode == 3;
    return moment.toString(dateOnly ? DateFormat : DateTimeFormat);
}
