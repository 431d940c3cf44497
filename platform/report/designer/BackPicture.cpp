/*
 * Works out where a page's background picture lies on the paper and keeps a faded, ready-scaled
 * copy of it for drawing. The placement comes from the page's attributes; the size follows from a
 * resolution picked from up to three sources. The cache has two stages, decoding when the picture
 * text changes and scaling when the zoom or size changes, so a repaint with nothing changed hands
 * out the stored pixmap.
 */
#include "platform/report/designer/BackPicture.h"

#include "platform/report/ReportTemplateXml.h"
#include "platform/report/TemplateAttributes.h"

#include <QPainter>
#include <cmath>

namespace report {

namespace {

double NumberAttribute(const ReportPageSpec &page, const QString &name)
{
    const QString *v = FindAttribute(page.attributes, name);
    const double n = v ? xml::ParseNumber(*v) : 0;
    // A text that parses to infinity or NaN counts as 0, the same as a missing attribute.
    return std::isfinite(n) ? n : 0;
}

} // namespace

BackPicturePlacement BackPicturePlacementOf(const ReportPageSpec &page)
{
    BackPicturePlacement p;
    p.offsetMm = QPointF(NumberAttribute(page, kBackPictureLeft), NumberAttribute(page, kBackPictureTop));
    p.dpi = qMax(0.0, NumberAttribute(page, kBackPictureDpi));
    return p;
}

QRectF BackPictureRectMm(const ReportPageSpec &page, const QSize &pixelSize, double recordedDotsPerMetre)
{
    const BackPicturePlacement p = BackPicturePlacementOf(page);
    // A resolution below 30 dpi is no scan's (and would make the picture metres wide): such a
    // value is ignored, as is one beyond any scanner's.
    auto plausible = [](double dpi) { return dpi >= 30 && dpi <= 4800; };
    // The page's own value wins, then the picture's record, then the paper's width. 300 dpi gives
    // 11.81 dots per millimetre, so 2480 pixels come to 210 mm.
    double dotsPerMm = plausible(p.dpi) ? p.dpi / 25.4 : 0;
    if (dotsPerMm <= 0 && plausible(recordedDotsPerMetre / 1000 * 25.4))
        dotsPerMm = recordedDotsPerMetre / 1000;
    if (dotsPerMm <= 0 && pixelSize.width() > 0)
        dotsPerMm = pixelSize.width() / page.paperMm().width();
    if (dotsPerMm <= 0)
        return QRectF();
    // An offset beyond a metre puts the picture off any paper.
    const QPointF offset(qBound(-1000.0, p.offsetMm.x(), 1000.0), qBound(-1000.0, p.offsetMm.y(), 1000.0));
    return QRectF(offset, QSizeF(pixelSize) / dotsPerMm);
}

bool BackPictureCache::picture(const ReportPageSpec &page, double dotsPerMm, QPixmap *pixmap, QRectF *rectMm)
{
    const QString *hex = FindAttribute(page.attributes, kBackPictureData);
    if (!hex || hex->isEmpty())
        return false;
    // m_keep shares the text's buffer, so its address cannot be reused for another text, and an
    // edit in place has to detach to a new address. Pointer and length thus tell whether the text
    // changed.
    if (hex->constData() != m_source || hex->size() != m_sourceSize) {
        m_keep = *hex;
        m_source = hex->constData();
        m_sourceSize = hex->size();
        m_image = QImage();
        m_image.loadFromData(xml::DecodePictureData(*hex));
        m_scaled = QPixmap();
    }
    if (m_image.isNull())
        return false;
    *rectMm = BackPictureRectMm(page, m_image.size(), m_image.dotsPerMeterX());
    const QSize size = (rectMm->size() * dotsPerMm).toSize();
    if (size.isEmpty())
        return false;
    if (m_scaled.isNull() || m_scaledDpm != dotsPerMm || m_scaled.size() != size) {
        // Faded against white once, so each repaint is a plain copy.
        QImage faded(size, QImage::Format_RGB32);
        faded.fill(Qt::white);
        QPainter p(&faded);
        p.setOpacity(0.5);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(), size), m_image);
        p.end();
        m_scaled = QPixmap::fromImage(faded);
        m_scaledDpm = dotsPerMm;
    }
    *pixmap = m_scaled;
    return true;
}

} // namespace report
