#pragma once

#include <QString>
#include <optional>

namespace grid {

// The value of a calculator entry: numbers, + - * /, unary signs and parentheses. Empty when the
// text is not a complete expression or divides by zero.
std::optional<double> EvaluateArithmetic(const QString &text);

} // namespace grid
