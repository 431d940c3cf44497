#pragma once

#include "platform/report/ReportTemplate.h"

#include <QImage>
#include <QPixmap>

// The scanned pre-printed form behind a page, for laying objects onto it; it never prints. The
// picture is kept the way the format keeps a page's background picture; where it lies is kept
// beside it: an offset from the paper's top-left corner in millimetres and the scan's dots per
// inch, so a scan with scanner margins lies true instead of being stretched to the paper.
namespace report {

inline const QString kBackPictureData = QStringLiteral("BackPicture.PropData");
inline const QString kBackPictureLeft = QStringLiteral("BackPictureLeft");
inline const QString kBackPictureTop = QStringLiteral("BackPictureTop");
inline const QString kBackPictureDpi = QStringLiteral("BackPictureDpi");

struct BackPicturePlacement {
    QPointF offsetMm;
    double dpi = 0;     // 0: the resolution the picture records, else it spans the paper's width
};

BackPicturePlacement BackPicturePlacementOf(const ReportPageSpec &page);
// The picture's box on the paper in millimetres, for a picture of pixelSize with the resolution it
// records (dots per metre, 0 when none).
QRectF BackPictureRectMm(const ReportPageSpec &page, const QSize &pixelSize, double recordedDotsPerMetre);

// The page's picture decoded once and faded for the designer, scaled once per zoom: repainting
// draws a ready pixmap.
class BackPictureCache
{
public:
    // Whether the page has a picture that decodes; then the pixmap to draw and its box in millimetres.
    bool picture(const ReportPageSpec &page, double dotsPerMm, QPixmap *pixmap, QRectF *rectMm);

private:
    const QChar *m_source = nullptr;   // the picture text decoded, told apart without hashing it
    qsizetype m_sourceSize = 0;
    QString m_keep;                    // holds that text so its address stays its own
    QImage m_image;
    QPixmap m_scaled;
    double m_scaledDpm = 0;
};

} // namespace report
