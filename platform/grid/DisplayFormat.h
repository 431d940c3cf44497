#pragma once

#include <QString>
#include <QVariant>

// Number display formats in the pattern language stored in grid layouts and report templates:
// '0' digit or zero, '#' digit or nothing, the first '.' the decimal point, any ',' turns on
// thousands separators, "E+"/"E-" scientific notation, text in single or double quotes and every
// other character literal, up to three sections "positive;negative;zero". A pattern without digit
// placeholders shows only its literal text ("合计"). Rounding is half away from zero on the
// value's 15 significant decimal digits, so 2.675 with "0.00" gives "2.68".
namespace grid {

QString FormatFloat(const QString &format, double value);

// True when the first section of format holds a digit placeholder; false for captions like "合计".
bool HasDigitPlaceholders(const QString &format);

// True when format shows only its literal text (a caption), never the number: not empty and
// without digit placeholders.
bool IsCaptionFormat(const QString &format);

// The text a cell shows for value under format: null → empty; numbers (or texts that read as
// numbers) through FormatFloat when the format is not empty, else their shortest decimal form;
// dates "yyyy-MM-dd", date-times "yyyy-MM-dd hh:mm:ss"; everything else as its text.
QString FormatDisplayValue(const QVariant &value, const QString &format);

// The shortest decimal text of a number (15 significant digits, no exponent for everyday sizes).
QString PlainNumberText(double value);

} // namespace grid
