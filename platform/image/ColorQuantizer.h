#pragma once

#include <QImage>

namespace image {

// An 8-bit indexed copy of an opaque picture: its own colours when there are at most 256,
// otherwise a median-cut palette of 256 colours, each pixel mapped to the nearest palette colour
// (no dithering). The colour table may be shorter than 256 entries.
QImage ToIndexed256(const QImage &rgb888);

} // namespace image
