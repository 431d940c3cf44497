#pragma once

#include <QImage>

namespace image {

// The picture as 24-bit RGB, any transparency laid on white.
QImage OpaqueRgb888(const QImage &image);

} // namespace image
