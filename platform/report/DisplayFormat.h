#pragma once

#include "platform/report/ReportTemplate.h"

#include <QDateTime>
#include <QVariant>

// Number and date formats as templates write them.
namespace report {

// printf-style number format: "%2.2f", "%d", "%.3n" (n: with thousands separators), "%s".
QString FormatPrintf(const QString &format, const QVariant &value, QChar decimalSeparator = QLatin1Char('.'));
// Date format letters yyyy yy m mm mmm mmmm d dd ddd dddd h hh n nn s ss z zzz, "quoted", and the
// half-day marks am/pm, a/p (in the pattern's case) and ampm (上午/下午): an hour followed by one of
// them is on the 12-hour clock.
QString FormatDateTimePattern(const QString &pattern, const QDateTime &value);
// Applies a memo's display format to a value; values that do not fit the kind are written plainly.
// Numeric formats are printf conversions ("%2.2f") or FormatFloat number pictures ("#,##0.00").
QString ApplyDisplayFormat(const DisplayFormat &format, const QVariant &value);

} // namespace report
