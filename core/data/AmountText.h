#pragma once

#include <QString>

class QWidget;

// Amounts as the slips store and print them: rounded, in Chinese capital numerals (cnamt) and as
// one character per box of a pre-printed form (the digit columns f1 ... qy1).

// value rounded half away from zero to decimals places (0 to 6; -1 leaves the value as it is, any
// other count means 2), on the decimal number the value stands for (RoundedScaled), so 1.005 and
// 1234567.345 both round up as typed. A value too large to carry that many decimals in a 64-bit integer is
// returned unchanged: a double of that size has no finer digits left to round.
long double RoundValue(int decimals, long double value);

// RoundValue at the setting AmountDecimals, written with up to 15 significant digits (an integer
// part of more digits whole) and no trailing zeros.
QString RoundToText(double value);

// The amount rounded to two decimals as "0.00" text ("-" in front of a negative amount); empty text
// when the amount is no finite number or too large to round.
QString AmountText(double amount);

// The amount in capitals ("壹佰元整", "负壹拾贰元伍角"), or empty text when it has more than 20
// integer digits or cannot be rounded.
QString AmountToCapitals(double amount);

// The capital of one digit text "0" to "9" or "-"; anything else gives "零".
QString DigitToCapital(const QString &text);

// The text of one box of a printed amount: position 0 fen, 1 jiao, 2 yuan, 3 to 8 the digits further
// left, 9 everything left of position 8. Empty text for a box left of the amount.
QString AmountDigitAt(int position, double amount);

// As AmountDigitAt with the setting AmountUnitText in front of the digits and fourteen boxes:
// positions 3 to 12 single characters, 13 everything further left.
QString AmountDigitAtWide(int position, double amount);

// Sets the "text" of target to the capitals of the number in source's "text" (thousands separators
// ignored; no number counts as 0).
void ShowAmountInCapitals(const QWidget *source, QWidget *target);
