#pragma once

#include "platform/report/ReportTemplate.h"

#include <QDateTime>
#include <QVariant>

// Number and date formats as templates write them.
namespace report {

// printf-style number format: "%2.2f", "%d", "%.3n" (n: with thousands separators), "%s".
QString FormatPrintf(const QString &format, const QVariant &value, QChar decimalSeparator = QLatin1Char('.'));
// Date format letters yyyy yy m mm mmm mmmm d dd ddd dddd h hh n nn s ss z zzz am/pm, "quoted".
QString FormatDateTimePattern(const QString &pattern, const QDateTime &value);
// Applies a memo's display format to a value; values that do not fit the kind are written plainly.
// Numeric formats are printf conversions ("%2.2f") or FormatFloat number pictures ("#,##0.00").
QString ApplyDisplayFormat(const DisplayFormat &format, const QVariant &value);

} // namespace report
