/*
 * Picks the text of a cell by the type of its value: numbers first, then dates and flags, and last
 * any text, which counts as a number only if a format is set and the whole text parses.
 */
#include "platform/grid/DisplayFormat.h"

#include "platform/sys/DateTexts.h"
#include "platform/sys/FloatFormat.h"
#include "platform/sys/VariantValues.h"

#include <QDate>
#include <QDateTime>

namespace grid {

bool IsCaptionFormat(const QString &format)
{
    return !format.isEmpty() && !HasDigitPlaceholders(format);
}

QString FormatDisplayValue(const QVariant &value, const QString &format)
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (IsNumericValue(value)) {
        if (!format.isEmpty())
            return FormatFloat(format, value.toDouble());
        const bool floating = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
        return floating ? PlainNumberText(value.toDouble()) : value.toString();
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(DateFormat);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(DateTimeFormat);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        break;
    }
    const QString text = value.toString();
    if (!format.isEmpty()) {
        // With a format, " 7 " is trimmed and formatted as the number 7, while "7 kg" does not
        // parse and comes back unchanged, blanks included. Without a format, "007" keeps its
        // zeros.
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (ok)
            return FormatFloat(format, number);
    }
    return text;
}

} // namespace grid
