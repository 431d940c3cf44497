/*
 * Reads loosely typed QVariant values as flags and numbers. A double or a 64-bit signed integer is
 * taken straight from the variant, other numeric types are converted, and whatever is left is
 * parsed through its text form.
 */
#include "platform/sys/VariantValues.h"

bool IsNumericValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool IsFlagSet(const QVariant &value)
{
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    // A truth value converts to 1 or 0 here, so true counts as set; a value with no numeric form
    // gives 0.
    return value.toDouble() != 0;
}

bool ReadNumber(const QVariant &value, double &number)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Double:
        number = *static_cast<const double *>(value.constData());
        return true;
    case QMetaType::LongLong:
        number = double(*static_cast<const qlonglong *>(value.constData()));
        return true;
    case QMetaType::QString:
        return ReadNumber(*static_cast<const QString *>(value.constData()), number);
    default:
        break;
    }
    if (IsNumericValue(value)) {
        number = value.toDouble();
        return true;
    }
    // A truth value becomes "true" or "false" here, which the parser rejects, so it does not pass
    // as a number.
    return ReadNumber(value.toString(), number);
}

bool ReadNumber(const QString &text, double &number)
{
    bool ok = false;
    const double read = text.trimmed().toDouble(&ok);
    // number is written only on success, so a default the caller put there survives a failed read.
    if (ok)
        number = read;
    return ok;
}
