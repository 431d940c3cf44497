#pragma once

#include <optional>

#include <QString>

// Number pictures as grid layouts and report templates store them, read as Delphi's FormatFloat
// reads them: '0' digit or zero, '#' digit or nothing, the first '.' the decimal point, any ','
// turns on thousands separators, "E+"/"E-" scientific notation, text in single or double quotes and
// every other character (also '%') literal, up to three sections "positive;negative;zero" (an empty
// section falls back to the first). Literals between placeholders stand between the digits those
// placeholders take ("00-00" gives "12-34"), integer digits beyond the placeholders go in front of
// the first one. A section without digit placeholders shows only its literal text ("合计").
// Rounding is half away from zero on the decimal number the value stands for (see RoundedScaled),
// so 2.675 with "0.00" gives "2.68" and no digit of an integer part is ever lost. An empty pattern
// gives the shortest decimal form of the value.
QString FormatFloat(const QString &pattern, double value, QChar decimalSeparator = QLatin1Char('.'));

// True when the first section of pattern holds a digit placeholder; false for captions like "合计".
bool HasDigitPlaceholders(const QString &pattern);

// True for a whole number of up to sixteen digits, such as a bank account typed as a number: the
// number holds it digit for digit, so it is shown with every digit where other numbers keep fifteen
// significant ones.
bool IsExactWholeNumber(double value);

// value × 10^decimals rounded half away from zero on the decimal number the value stands for, or
// nothing when the value is not finite or the result does not fit in 64 bits. That number is the
// value's 15 significant digits (the number typed or computed: 1234567.345, not the
// 1234567.34499999... the double holds; 3.45, not the 3.4499999999999997 that 1.15 × 3 leaves);
// an integer part of more than fifteen digits is taken whole as the double holds it
// (12345678901234568, not 12345678901234600).
std::optional<qint64> RoundedScaled(double value, int decimals);

// The shortest decimal text of a number (15 significant digits, an integer part of more digits
// whole; no exponent for everyday sizes).
QString PlainNumberText(double value);

// An integer's digits with ',' between every group of three, counted from the right.
QString GroupThousands(const QString &digits);
