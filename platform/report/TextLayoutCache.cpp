#include "platform/report/TextLayoutCache.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QtMath>

namespace report {

namespace {

constexpr char16_t kLengthVariantSeparator = 0x9c;

// The text as QPainter::drawText lays it out: line feeds become line separators, carriage returns
// and tabs (never expanded for our flags) become spaces.
QString PreparedText(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
        else if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
    }
    return out;
}

} // namespace

bool TextLayoutCache::Cacheable(const TextItem &item)
{
    // Underlines and strike-outs are drawn by QPainter::drawText after all lines; rotated and rich
    // texts take other paths. Those few keep the painter's own text drawing.
    // Right-to-left scripts move spaces and alignment about, which the cache does not follow.
    if (item.rotation != 0 || item.richText || item.text.isEmpty() || item.font.underline() || item.font.strikeOut()
        || item.font.overline())
        return false;
    for (const QChar c : item.text) {
        if (c == QChar(kLengthVariantSeparator))
            return false;
        switch (c.direction()) {
        case QChar::DirR: case QChar::DirAL: case QChar::DirAN: case QChar::DirRLE: case QChar::DirRLO: case QChar::DirRLI:
            return false;
        default:
            break;
        }
    }
    return true;
}

std::unique_ptr<TextLayoutCache::Laid> TextLayoutCache::LayOut(const QFont &deviceFont, const QString &text,
                                                               const QSizeF &size, int flags,
                                                               Qt::LayoutDirection direction, qreal lineSpacing)
{
    auto laid = std::make_unique<Laid>();
    laid->layout = std::make_unique<QTextLayout>(PreparedText(text), deviceFont);
    QTextLayout &layout = *laid->layout;
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment((flags & Qt::AlignJustify) ? Qt::AlignJustify : Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    const bool wordWrap = flags & Qt::TextWordWrap;
    const qreal lineWidth = wordWrap ? qMax<qreal>(0, size.width()) : qreal(0x01000000);
    const QFontMetricsF metrics(deviceFont);
    const qreal leading = metrics.leading();
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height += leading + (line.lineNumber() > 0 ? lineSpacing : 0);
        height = qCeil(height);  // lines on whole units
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = qMax(width, line.naturalTextWidth());
        if (height >= size.height())
            break;  // the rest would be clipped away
    }
    layout.endLayout();

    laid->width = width;
    laid->height = height;
    if (flags & Qt::AlignBottom)
        laid->yOffset = size.height() - height;
    else if (flags & Qt::AlignVCenter)
        laid->yOffset = (size.height() - height) / 2;
    if (flags & Qt::AlignRight)
        laid->xOffset = size.width() - width;
    else if (flags & Qt::AlignHCenter)
        laid->xOffset = (size.width() - width) / 2;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const qreal advance = layout.lineAt(i).horizontalAdvance();
        qreal x = 0;
        if (flags & Qt::AlignRight)
            x = size.width() - advance;
        else if (flags & Qt::AlignHCenter)
            x = (size.width() - advance) / 2;
        laid->lineX << x;
    }
    return laid;
}

bool TextLayoutCache::draw(QPainter &painter, const TextItem &item, const QRectF &boxUnits, qreal lineSpacing)
{
    const Qt::LayoutDirection direction = painter.layoutDirection();
    if (!Cacheable(item) || direction == Qt::RightToLeft)
        return false;
    const int flags = int(item.alignment) | (item.wordWrap ? int(Qt::TextWordWrap) : 0);
    Key key{painter.font(), item.text, boxUnits.size(), flags, direction, lineSpacing};
    auto found = m_entries.constFind(key);
    if (found == m_entries.constEnd()) {
        if (m_entries.size() >= kMaxEntries)
            m_entries.clear();
        std::shared_ptr<Laid> laid = LayOut(key.font, item.text, key.size, flags, direction, lineSpacing);
        found = m_entries.insert(std::move(key), std::move(laid));
    }
    const Laid &laid = **found;

    const QRectF bounds(boxUnits.x() + laid.xOffset, boxUnits.y() + laid.yOffset, laid.width, laid.height);
    const bool clip = !boxUnits.contains(bounds);
    if (clip) {
        painter.save();
        painter.setClipRect(boxUnits, Qt::IntersectClip);
    }
    const QTransform toDevice = painter.transform();
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    if (raster && toDevice.type() <= QTransform::TxScale && qFuzzyCompare(toDevice.m11(), toDevice.m22())) {
        // Pictures get their glyphs at device size, positioned where the layout in text units put
        // them: scaled down from text units the rasteriser would fill outlines, thinner than the
        // same text on paper and without any emboldening a face needs.
        painter.save();
        painter.resetTransform();
        for (int i = 0; i < laid.layout->lineCount(); ++i) {
            const QPointF origin(boxUnits.x() + laid.lineX.at(i), boxUnits.y() + laid.yOffset);
            for (QGlyphRun run : laid.layout->lineAt(i).glyphRuns()) {
                QRawFont font = run.rawFont();
                font.setPixelSize(font.pixelSize() * toDevice.m11());
                QList<QPointF> positions = run.positions();
                // The raster engine sets a baseline that falls between two pixel rows on the lower
                // one; half a pixel up puts it on the nearest row, where the PDF's rasteriser and
                // the paper have it.
                for (QPointF &p : positions)
                    p = toDevice.map(origin + p) - QPointF(0, 0.5);
                run.setRawFont(font);
                run.setPositions(positions);
                painter.drawGlyphRun(QPointF(0, 0), run);
            }
        }
        painter.restore();
    } else {
        for (int i = 0; i < laid.layout->lineCount(); ++i)
            laid.layout->lineAt(i).draw(&painter, QPointF(boxUnits.x() + laid.lineX.at(i), boxUnits.y() + laid.yOffset));
    }
    if (clip)
        painter.restore();
    return true;
}

} // namespace report
