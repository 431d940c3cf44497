#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>

namespace report {

// Gives each page of a finished PDF file the exact paper size, by appending an incremental update
// that restates the page objects with a new media box. QPdfWriter writes page sizes in whole
// points, up to 0.18 mm off the template's paper; the box keeps the top-left corner where the
// drawing was placed from and moves the bottom and right edges to the exact size. Returns an
// empty array when pdf is not a PDF as QPdfWriter writes it or has fewer pages than sizes given.
QByteArray WithExactPageSizes(const QByteArray &pdf, const QList<QSizeF> &paperMm);

} // namespace report
