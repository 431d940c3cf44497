/*
 * Turns a grid cell into the value Excel stores: a boolean, a number with a format code, or text.
 * ToExcelValue picks the case by the type of the variant; dates and times become day serials
 * through dateSerial and dayFraction, and whatever has no serial falls back to textValue.
 */
#include "platform/sheet/ExcelValue.h"

#include "platform/sys/VariantValues.h"

#include <QDateTime>
#include <cmath>
#include <optional>

namespace sheet {

namespace {

// Excel counts 1900 as a leap year, so from 1900-03-01 on the serial is the day count from
// 1899-12-30; before that the false 29 February has not happened yet. Dates before 1900 have no
// serial at all.
std::optional<double> dateSerial(const QDate &date)
{
    if (!date.isValid() || date < QDate(1900, 1, 1))
        return std::nullopt;
    // 1900-02-28 gives 59 and 1900-03-01 gives 61; the skipped 60 is Excel's false leap day.
    const QDate epoch = date < QDate(1900, 3, 1) ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return double(epoch.daysTo(date));
}

double dayFraction(const QTime &time)
{
    // A time is a share of the day: 18:00 gives 0.75.
    return time.msecsSinceStartOfDay() / 86400000.0;
}

ExcelValue textValue(const Cell &cell)
{
    ExcelValue v;
    v.text = CellText(cell);
    if (!v.text.isEmpty())
        v.kind = ExcelValue::Kind::Text;
    return v;
}

} // namespace

ExcelValue ToExcelValue(const Cell &cell)
{
    ExcelValue v;
    const QVariant &value = cell.value;
    if (value.isNull() || !value.isValid())
        return v;
    const int type = value.typeId();
    if (type == QMetaType::Bool) {
        v.kind = ExcelValue::Kind::Boolean;
        v.boolean = value.toBool();
        return v;
    }
    if (IsNumericValue(value)) {
        const double number = value.toDouble();
        // Infinity and NaN have no Excel number, so the cell stays as a default value.
        if (!std::isfinite(number))
            return v;
        v.kind = ExcelValue::Kind::Number;
        v.number = number;
        v.format = ExcelNumberFormat(cell.numberFormat);
        return v;
    }
    if (type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QTime) {
        std::optional<double> serial;
        QString defaultFormat;
        if (type == QMetaType::QDate) {
            serial = dateSerial(value.toDate());
            defaultFormat = QStringLiteral("yyyy-mm-dd");
        } else if (type == QMetaType::QDateTime) {
            const QDateTime moment = value.toDateTime();
            serial = dateSerial(moment.date());
            if (serial)
                *serial += dayFraction(moment.time());
            defaultFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
        } else if (value.toTime().isValid()) {
            serial = dayFraction(value.toTime());
            defaultFormat = QStringLiteral("hh:mm:ss");
        }
        // Dates before 1900 and invalid dates or times keep their display text.
        if (!serial)
            return textValue(cell);
        v.kind = ExcelValue::Kind::Number;
        v.number = *serial;
        // A serial without a format would show as a bare number: noon on 2024-01-01 is 45292.5.
        // The cell's own format takes precedence over the default.
        v.format = cell.numberFormat.isEmpty() ? defaultFormat : ExcelNumberFormat(cell.numberFormat);
        return v;
    }
    return textValue(cell);
}

} // namespace sheet
