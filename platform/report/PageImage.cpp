#include "platform/report/PageImage.h"

#include "platform/report/TextLayoutCache.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace report {

QSize PagePixelSize(const PreparedPage &page, double dotsPerInch)
{
    const double dotsPerMm = dotsPerInch / 25.4;
    // Beyond what a picture can hold the exact figure does not matter; it must only stay an int.
    auto side = [&](double mm) { return int(std::clamp(std::round(mm * dotsPerMm), 1.0, double(kMaxPictureSide) + 1)); };
    return QSize(side(page.paperMm.width()), side(page.paperMm.height()));
}

QImage RenderPagesImage(const PreparedReport &report, int first, int count, double dotsPerInch)
{
    qint64 width = 1;
    qint64 height = 0;
    for (int i = first; i < first + count; ++i) {
        const QSize size = PagePixelSize(report.pages.at(i), dotsPerInch);
        width = std::max<qint64>(width, size.width());
        height += size.height();
    }
    if (width > kMaxPictureSide || height > kMaxPictureSide || height == 0)
        return QImage();

    // One picture painted page by page, so a batch never holds a second copy of every page.
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const int dotsPerMeter = int(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The labels every page repeats are laid out once for the whole picture.
    TextLayoutCache texts;
    int top = 0;
    for (int i = first; i < first + count; ++i) {
        const PreparedPage &page = report.pages.at(i);
        const QSize size = PagePixelSize(page, dotsPerInch);
        painter.save();
        painter.translate(0, top);
        painter.setClipRect(QRect(QPoint(0, 0), size));
        RenderPage(painter, page, dotsPerInch / 25.4, texts);
        painter.restore();
        top += size.height();
    }
    return image;
}

} // namespace report
