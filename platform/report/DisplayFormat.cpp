#include "platform/report/DisplayFormat.h"

namespace report {
QString FormatPrintf(const QString &, const QVariant &value, QChar) { return value.toString(); }
QString FormatFloatPattern(const QString &, double value, QChar) { return QString::number(value); }
QString FormatDateTimePattern(const QString &, const QDateTime &value) { return value.toString(); }
QString ApplyDisplayFormat(const DisplayFormat &, const QVariant &value) { return value.toString(); }
} // namespace report
