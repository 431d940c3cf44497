/*
 * Flattens a picture to 24-bit RGB: without an alpha channel it is only converted, otherwise it is
 * painted over white.
 */
#include "platform/image/Opaque.h"

#include <QPainter>

namespace image {

QImage OpaqueRgb888(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    QImage flat(image.size(), QImage::Format_RGB888);
    // A new QImage does not take over the source's resolution, which WriteJpeg later reads.
    flat.setDotsPerMeterX(image.dotsPerMeterX());
    flat.setDotsPerMeterY(image.dotsPerMeterY());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

} // namespace image
