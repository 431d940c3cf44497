/*
 * A repeating timer moves the leading sector on by one per tick and asks for a repaint; painting
 * derives each sector's opacity from its distance behind that leader. The timer is also the only
 * on/off state, so a stopped widget paints nothing.
 */
#include "platform/ui/ActivityIndicator.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int FrameMilliseconds = 80;
}

ActivityIndicator::ActivityIndicator(QWidget *parent)
    : QWidget(parent)
{
    m_timer.setInterval(FrameMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % SectorCount;
        update();
    });
}

void ActivityIndicator::setAnimate(bool on)
{
    if (on == m_timer.isActive())
        return;
    if (on)
        m_timer.start();
    else
        m_timer.stop();
    update();
}

void ActivityIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize ActivityIndicator::sizeHint() const
{
    return {64, 64};
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    if (!m_timer.isActive())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height()) - 2;
    const QRectF outer((width() - side) / 2, (height() - side) / 2, side, side);
    const QRectF inner = outer.adjusted(side * 0.22, side * 0.22, -side * 0.22, -side * 0.22);
    const qreal span = 360.0 / SectorCount;
    for (int i = 0; i < SectorCount; ++i) {
        // The sector at the head of the turn is brightest; those behind it fade out.
        const int age = (m_step - i + SectorCount) % SectorCount;
        QColor shade = m_color;
        // Alpha runs from 1.0 at age 0 to 0.2 at age 11; with m_step 0, sector 11 has age 1 and is
        // second brightest.
        shade.setAlphaF(1.0 - 0.8 * age / (SectorCount - 1));
        // Qt counts angles counter-clockwise from three o'clock: sector 0 starts at the top (90)
        // and sector 3 at 0, so the ring runs clockwise. Each fills 21 of its 30 degrees.
        const qreal start = 90.0 - i * span;
        const qreal sweep = -span * 0.7;
        QPainterPath sector;
        sector.arcMoveTo(outer, start);
        sector.arcTo(outer, start, sweep);
        sector.arcTo(inner, start + sweep, -sweep);
        sector.closeSubpath();
        painter.fillPath(sector, shade);
    }
}
