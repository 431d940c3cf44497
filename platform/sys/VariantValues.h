#pragma once

#include <QVariant>

// True when the value holds a number of any integer or floating-point type (not a truth value,
// not a text that looks like a number), so callers compare and format it by value.
bool IsNumericValue(const QVariant &value);
