#include "core/data/AmountText.h"

#include "core/session/Globals.h"

#include <QWidget>

#include <charconv>
#include <cmath>
#include <optional>

namespace {

// A double carries every decimal of up to 15 significant digits faithfully: read at 15 digits, it
// gives back the number that was typed or computed (1234567.345, not the 1234567.34499999... the
// double holds, and 3.45, not the 3.4499999999999997 that 1.15 × 3 leaves).
constexpr int FaithfulDigits = 15;
// 2^63: the first value a signed 64-bit integer cannot hold.
constexpr long double Int64Limit = 9223372036854775808.0L;

const char16_t *const DigitCapitals[10] = {u"零", u"壹", u"贰", u"叁", u"肆",
                                           u"伍", u"陆", u"柒", u"捌", u"玖"};
// Unit words by position counted from the units digit (index 1).
const char16_t *const PositionUnits[18] = {u"",     u"元", u"拾", u"佰", u"仟", u"万",
                                           u"拾",   u"佰", u"仟", u"亿", u"拾", u"佰",
                                           u"仟",   u"万亿", u"拾", u"佰", u"仟", u"亿亿"};

// value × 10^decimals rounded half away from zero as an integer, or nothing when it does not fit.
// The rounding works on the value's decimal digits, so a 5 in the first place dropped rounds up
// whatever the size of the amount.
std::optional<qint64> ScaledRounded(int decimals, long double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // d.dddddddddddddde±x: the faithful digits and the power of ten of the first.
    char text[40];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                                       std::chars_format::scientific, FaithfulDigits - 1);
    if (written.ec != std::errc())
        return std::nullopt;
    const bool negative = text[0] == '-';
    const char *digit = text + (negative ? 1 : 0);
    qint64 digits = 0;
    for (; *digit != 'e'; ++digit) {
        if (*digit != '.')
            digits = digits * 10 + (*digit - '0');
    }
    int exponent = 0;
    std::from_chars(digit + (digit[1] == '+' ? 2 : 1), written.ptr, exponent);
    // value × 10^decimals = digits × 10^shift
    const int shift = exponent - (FaithfulDigits - 1) + decimals;
    qint64 scaled = 0;
    if (shift >= 0) {
        long double product = static_cast<long double>(digits);
        for (int i = 0; i < shift; ++i)
            product *= 10;
        if (!(product < Int64Limit))
            return std::nullopt;
        scaled = static_cast<qint64>(product);
    } else if (shift > -FaithfulDigits - 1) {
        qint64 divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        scaled = digits / divisor;
        if ((digits % divisor) * 2 >= divisor)
            ++scaled;
    }
    return negative ? -scaled : scaled;
}

int EffectiveDecimals(int decimals)
{
    return decimals >= 0 && decimals <= 6 ? decimals : 2;
}

QString CapitalOf(QChar digit)
{
    return QString::fromUtf16(DigitCapitals[digit.digitValue()]);
}

QString Unit(int position)
{
    return QString::fromUtf16(PositionUnits[position]);
}

QString BoxText(const QString &text, int position, int lastPosition)
{
    const qsizetype length = text.size();
    if (length == 0 || position < 0 || position > lastPosition)
        return QString();
    if (position == 0)
        return text.mid(length - 1, 1);
    if (position == 1)
        return text.mid(length - 2, 1);
    if (position == 2)
        return text.mid(length - 4, 1);
    if (length < position + 2)
        return QString();
    const qsizetype index = length - (position + 1);  // 1-based character index
    if (position == lastPosition)
        return text.left(index);
    return text.mid(index - 1, 1);
}

} // namespace

long double RoundValue(int decimals, long double value)
{
    if (decimals == -1)
        return value;
    const int places = EffectiveDecimals(decimals);
    const std::optional<qint64> scaled = ScaledRounded(places, value);
    if (!scaled)
        return value;
    return static_cast<long double>(*scaled) / std::pow(10.0L, places);
}

QString RoundToText(double value)
{
    const long double rounded = RoundValue(CurrentSettings().AmountDecimals, value);
    return QString::number(static_cast<double>(rounded), 'g', 15);
}

QString AmountText(double amount)
{
    const std::optional<qint64> cents = ScaledRounded(2, amount);
    if (!cents)
        return QString();
    const quint64 magnitude = *cents < 0 ? 0 - quint64(*cents) : quint64(*cents);
    QString text = *cents < 0 ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 100);
    text += QLatin1Char('.');
    text += QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return text;
}

QString AmountToCapitals(double amount)
{
    const QString text = AmountText(amount);
    if (text.isEmpty() || text.size() > 30)
        return QString();

    // Sign, integer digits, ".", fraction digits; anything else is no amount.
    bool negative = false;
    QString integerDigits;
    QString fractionDigits;
    enum { Start, Integer, Fraction } state = Start;
    for (const QChar c : text) {
        if (c == QLatin1Char('-')) {
            if (state != Start || negative)
                return QString();
            negative = true;
        } else if (c.isDigit() && c.unicode() < 0x80) {
            if (state == Fraction) {
                fractionDigits += c;
            } else {
                if (integerDigits == QLatin1String("0"))
                    return QString();
                integerDigits += c;
                state = Integer;
            }
        } else if (c == QLatin1Char('.')) {
            if (state != Integer)
                return QString();
            state = Fraction;
        } else {
            return QString();
        }
    }
    if (integerDigits.isEmpty() || integerDigits.size() > 20 || fractionDigits.size() > 2)
        return QString();
    while (fractionDigits.size() < 2)
        fractionDigits += QLatin1Char('0');

    const bool loneZero = integerDigits == QLatin1String("0");
    const bool hasFraction = fractionDigits != QLatin1String("00");
    QString capitals = negative ? QStringLiteral("负") : QString();
    bool zeroPending = false;
    const int digitCount = int(integerDigits.size());
    for (int index = 0; index < digitCount; ++index) {
        const int position = digitCount - index;
        const QChar digit = integerDigits[index];
        const bool groupStart = (position - 1) % 4 == 0;
        if (digit == QLatin1Char('0') && !groupStart) {
            zeroPending = true;
        } else if (digit == QLatin1Char('0')) {
            if (loneZero && !hasFraction)
                capitals += QStringLiteral("零");
            if (!(loneZero && hasFraction)) {
                if (position == 1) {
                    capitals += Unit(1);
                } else {
                    bool groupAboveUsed = false;
                    for (int above = index - 1; above >= 0 && above >= index - 3; --above)
                        groupAboveUsed = groupAboveUsed || integerDigits[above] != QLatin1Char('0');
                    if (groupAboveUsed)
                        capitals += Unit(position);
                }
            }
            zeroPending = false;
        } else {
            if (zeroPending) {
                capitals += QStringLiteral("零");
                zeroPending = false;
            }
            capitals += CapitalOf(digit) + Unit(position);
        }
    }

    if (!hasFraction)
        return capitals + QStringLiteral("整");
    const QChar tenths = fractionDigits[0];
    const QChar hundredths = fractionDigits[1];
    if (tenths != QLatin1Char('0'))
        capitals += CapitalOf(tenths) + QStringLiteral("角");
    else if (!loneZero)
        capitals += QStringLiteral("零");
    if (hundredths != QLatin1Char('0'))
        capitals += CapitalOf(hundredths) + QStringLiteral("分");
    return capitals;
}

QString DigitToCapital(const QString &text)
{
    if (text == QLatin1String("-"))
        return QStringLiteral("负");
    if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'))
        return CapitalOf(text[0]);
    return QStringLiteral("零");
}

QString AmountDigitAt(int position, double amount)
{
    return BoxText(AmountText(amount), position, 9);
}

QString AmountDigitAtWide(int position, double amount)
{
    const QString text = AmountText(amount);
    if (text.isEmpty())
        return QString();
    return BoxText(CurrentSettings().AmountUnitText + text, position, 13);
}

void ShowAmountInCapitals(const QWidget *source, QWidget *target)
{
    QString text = source->property("text").toString();
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double amount = text.trimmed().toDouble(&ok);
    target->setProperty("text", AmountToCapitals(ok ? amount : 0.0));
}
