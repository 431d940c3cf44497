/*
 * Gives the text of a cell: its own text if it has one, otherwise its value formatted by type,
 * with a null string for no value.
 */
#include "platform/sheet/Workbook.h"

#include "platform/sys/DateTexts.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace sheet {

QString CellText(const Cell &cell)
{
    // Tests for null, not empty: an empty but non-null text still wins over the value.
    if (!cell.text.isNull())
        return cell.text;
    const QVariant &value = cell.value;
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return {};
        // Uses the fewest digits that read back as the same double, so 0.1 gives "0.1".
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate:
        return value.toDate().toString(DateFormat);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(DateTimeFormat);
    case QMetaType::QTime:
        return value.toTime().toString(TimeFormat);
    default:
        return value.toString();
    }
}

} // namespace sheet
