#include "platform/report/PreviewPageView.h"

#include <QPainter>
#include <cmath>

namespace report {

PreviewPageView::PreviewPageView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette desk = palette();
    desk.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(desk);
}

void PreviewPageView::setPage(const PreparedPage *page)
{
    m_page = page;
    adjustSize();
    update();
}

void PreviewPageView::setDotsPerMm(double dotsPerMm)
{
    m_dotsPerMm = dotsPerMm;
    adjustSize();
    update();
}

QSize PreviewPageView::sizeHint() const
{
    if (!m_page)
        return QSize(2 * kDeskMargin, 2 * kDeskMargin);
    return QSize(int(std::ceil(m_page->paperMm.width() * m_dotsPerMm)) + 2 * kDeskMargin,
                 int(std::ceil(m_page->paperMm.height() * m_dotsPerMm)) + 2 * kDeskMargin);
}

void PreviewPageView::paintEvent(QPaintEvent *)
{
    if (!m_page)
        return;
    QPainter painter(this);
    const QRectF paper(kDeskMargin, kDeskMargin, m_page->paperMm.width() * m_dotsPerMm,
                       m_page->paperMm.height() * m_dotsPerMm);
    painter.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
    painter.fillRect(paper, Qt::white);
    painter.save();
    painter.translate(paper.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), paper.size()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn as the picture export draws a page: texts are laid out in hundredths of a millimetre
    // whatever the device, and the same scale puts every line and glyph on the same pixels, so
    // the preview at 100 % is the 96-dpi picture of the page.
    RenderPage(painter, *m_page, m_dotsPerMm);
    painter.restore();
    painter.setPen(QColor(32, 32, 32));
    painter.drawRect(paper.adjusted(-0.5, -0.5, 0.5, 0.5));
}

} // namespace report
