#pragma once

#include <Qt>

class QPainter;
class QRect;
class QString;

namespace grid {

// Draws text in rect with the painter's font and pen, placed as alignment says, cut at the right
// with "…" when it is wider than rect. A text that fits is shaped once, for drawing; only a text
// that must be cut is shaped again, to find where.
void DrawCellText(QPainter *painter, const QRect &rect, Qt::Alignment alignment, const QString &text);

} // namespace grid
