/*
 * Rounds amounts and writes them as text. Capitals and box characters are both read off the
 * two-decimal string of AmountText, not off the double, so they agree on the cents. The capitals
 * are built from the left, digit by digit, while boxes are counted from the right end, where the
 * point and the two decimals have fixed places. An amount that cannot be rounded becomes empty
 * text there and stays empty in both forms.
 */
#include "core/data/AmountText.h"

#include "core/session/Globals.h"
#include "platform/sys/FloatFormat.h"

#include <QWidget>

#include <cmath>
#include <optional>

namespace {

const char16_t *const DigitCapitals[10] = {u"零", u"壹", u"贰", u"叁", u"肆",
                                           u"伍", u"陆", u"柒", u"捌", u"玖"};
// Unit words by position counted from the units digit (index 1).
const char16_t *const PositionUnits[18] = {u"",     u"元", u"拾", u"佰", u"仟", u"万",
                                           u"拾",   u"佰", u"仟", u"亿", u"拾", u"佰",
                                           u"仟",   u"万亿", u"拾", u"佰", u"仟", u"亿亿"};

// A count of -1 would also become 2 here, so RoundValue has to handle it before calling.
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
    // The table ends at position 17. Cents held in a 64-bit integer have at most 19 digits, 17 of
    // them before the point, so the capitals stay inside it.
    return QString::fromUtf16(PositionUnits[position]);
}

// Picks a box by its distance from the right end. In "1234.56" positions 0 and 1 give "6" and "5",
// position 2 steps over the point to "4", position 5 gives "1" and position 6 is empty. A minus
// sign takes the box left of the first digit.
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
    // The last box takes all that remains: with lastPosition 9, "12345678901.23" has length 14, so
    // index is 4 and the box holds "1234".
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
    const std::optional<qint64> scaled = RoundedScaled(static_cast<double>(value), places);
    if (!scaled)
        return value;
    return static_cast<long double>(*scaled) / std::pow(10.0L, places);
}

QString RoundToText(double value)
{
    return PlainNumberText(static_cast<double>(RoundValue(CurrentSettings().AmountDecimals, value)));
}

QString AmountText(double amount)
{
    const std::optional<qint64> cents = RoundedScaled(amount, 2);
    if (!cents)
        return QString();
    // The negation is done on the unsigned value, because negating the smallest qint64 would
    // overflow.
    const quint64 magnitude = *cents < 0 ? 0 - quint64(*cents) : quint64(*cents);
    // The sign comes from the rounded cents, so -0.004 gives "0.00" without a minus.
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
                // No digit may follow a leading 0, so an integer part starting with 0 is exactly
                // "0", which loneZero relies on.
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
        // Positions 1, 5, 9, 13 and 17 end a group of four digits and carry its unit word, which
        // may be needed even when the digit there is 0.
        const bool groupStart = (position - 1) % 4 == 0;
        if (digit == QLatin1Char('0') && !groupStart) {
            // Zeros inside a group are only remembered, so a run of them gives one 零 before the
            // next non-zero digit: 1001 becomes 壹仟零壹元整.
            zeroPending = true;
        } else if (digit == QLatin1Char('0')) {
            // A plain 0.00 reads 零元整, whereas 0.50 leaves out the yuan part and reads 伍角.
            if (loneZero && !hasFraction)
                capitals += QStringLiteral("零");
            if (!(loneZero && hasFraction)) {
                if (position == 1) {
                    capitals += Unit(1);
                } else {
                    // The unit is written only if one of the three digits above it in the group is
                    // not 0: 100000 needs its 万 (壹拾万元整), but 100000000 has an empty 万 group and
                    // reads 壹亿元整.
                    bool groupAboveUsed = false;
                    for (int above = index - 1; above >= 0 && above >= index - 3; --above)
                        groupAboveUsed = groupAboveUsed || integerDigits[above] != QLatin1Char('0');
                    if (groupAboveUsed)
                        capitals += Unit(position);
                }
            }
            // The group's unit ends a run of zeros, so 2005000 reads 贰佰万伍仟元整 with no 零 after 万.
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
    // With yuan in front, a missing jiao is read as 零: 1.05 gives 壹元零伍分, but 0.05 just 伍分.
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
    // Tested before the unit text is added, otherwise an amount that cannot be rounded would still
    // print the unit in a box.
    if (text.isEmpty())
        return QString();
    return BoxText(CurrentSettings().AmountUnitText + text, position, 13);
}

// Both widgets are reached through the property name "text", so their classes do not matter. Text
// that is no number shows 零元整, while a number too large to round leaves the target empty.
void ShowAmountInCapitals(const QWidget *source, QWidget *target)
{
    QString text = source->property("text").toString();
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double amount = text.trimmed().toDouble(&ok);
    target->setProperty("text", AmountToCapitals(ok ? amount : 0.0));
}
