#pragma once

#include <QVariant>

// True when the value holds a number of any integer or floating-point type (not a truth value,
// not a text that looks like a number), so callers compare and format it by value.
bool IsNumericValue(const QVariant &value);

// A stored yes/no flag read as true: a number other than 0, true, or the text "1" or "true" (any
// case, blanks around it ignored). NULL and every other text read as false.
bool IsFlagSet(const QVariant &value);

// The number a value reads as: a value of any numeric type, or a text that reads as a number with
// blanks around it ignored. NULL, truth values, dates and every other text read as none (false).
bool ReadNumber(const QVariant &value, double &number);
bool ReadNumber(const QString &text, double &number);
