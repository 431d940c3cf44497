#pragma once

#include "platform/report/PreparedReport.h"

#include <QImage>

namespace report {

// Size in pixels of a page's whole paper at dotsPerInch.
QSize PagePixelSize(const PreparedPage &page, double dotsPerInch);

// Pages first .. first + count - 1 drawn on white at dotsPerInch, one below the other in a picture
// as wide as the widest (a single page when count is 1). A null image when the picture would be
// larger than kMaxPictureSide on a side, which no picture format written here can hold.
QImage RenderPagesImage(const PreparedReport &report, int first, int count, double dotsPerInch);

inline constexpr int kMaxPictureSide = 65535;

} // namespace report
