#pragma once

#include "platform/report/PreparedReport.h"

#include <QFont>

// How the renderer lays out text, shared with the engine so a stretched band measures its text
// exactly as it will be drawn. Text is laid out in hundredths of a millimetre whatever the device,
// so the preview, the printer and every export break lines at the same places.
namespace report {

constexpr double kTextUnitsPerMm = 100.0;

// The item's font sized in text units.
QFont LayoutFont(const QFont &pointFont);
// Qt text flags of the item (alignment, word wrap).
int TextFlags(const TextItem &item);
// Height in millimetres the item's text needs when laid out in a box widthMm wide.
double MeasureTextHeightMm(const TextItem &item, double widthMm);

} // namespace report
