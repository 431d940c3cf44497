#pragma once

#include <QList>
#include <QString>

// Barcode symbols as runs of bars and spaces, drawn by the engine as filled rectangles.
namespace report {

// The module widths of a Code 128 symbol for text: alternating bar, space, bar..., starting with a
// bar, including start, check and stop characters and the final bar. Digit runs use code set C.
// Characters outside ASCII are left out. Empty when there is nothing to encode.
QList<int> EncodeCode128(const QString &text);

} // namespace report
