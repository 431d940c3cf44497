/*
 * Paints the items of a prepared page and measures text for layout. RenderPage scales the painter
 * so that all drawing happens in layout units, kUnit to the millimetre, whatever the device's
 * resolution. Items are painted in list order, so later ones cover earlier ones. Measuring uses
 * the same fonts, flags and rich text documents as drawing, so a change to one of these helpers
 * moves both together.
 */
#include "platform/report/PreparedReport.h"
#include "platform/report/RendererText.h"
#include "platform/report/TextLayoutCache.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QTextDocument>
#include <cmath>

namespace report {

namespace {

constexpr double kUnit = kTextUnitsPerMm;
// Rich text is laid out at 96 pixels per inch, independent of the device.
constexpr double kRichPixelMm = 25.4 / 96.0;

QRectF Units(const QRectF &mm)
{
    return QRectF(mm.x() * kUnit, mm.y() * kUnit, mm.width() * kUnit, mm.height() * kUnit);
}

QPointF Units(const QPointF &mm)
{
    return mm * kUnit;
}

// The width is in layout units and scales with the page, except that Qt draws a width of 0 one
// device pixel wide at any scale. Square caps reach half the pen width past each end, which closes
// the corner where two lines meet.
QPen MakePen(const Pen &pen)
{
    if (pen.style == Qt::NoPen)
        return QPen(Qt::NoPen);
    QPen p(pen.color, pen.widthMm * kUnit, pen.style, Qt::SquareCap, Qt::MiterJoin);
    return p;
}

// The caller owns the document. Its width is given in pixels of 1/96 inch, so 25.4 mm becomes 96.
// Qt's default margin is removed because it would shift the text and narrow its lines.
QTextDocument *NewRichDocument(const TextItem &item, double widthMm)
{
    auto *doc = new QTextDocument;
    doc->setDocumentMargin(0);
    doc->setDefaultFont(item.font);
    doc->setHtml(item.text);
    doc->setTextWidth(widthMm / kRichPixelMm);
    return doc;
}

void DrawText(QPainter &painter, const TextItem &item, TextLayoutCache &cache)
{
    QRectF box = Units(item.rectMm);
    if (item.rotation == 0 && !item.richText) {
        // The common case needs no saved state: every text sets its own font and pen, and a
        // save/restore pair per memo costs the PDF writer a graphics state each time.
        painter.setFont(LayoutFont(item.font));
        painter.setPen(item.color);
        // Spaced lines are laid out line by line; drawText knows no line spacing.
        if (!cache.draw(painter, item, box, item.lineSpacingMm * kUnit))
            painter.drawText(box, TextFlags(item), item.text);
        return;
    }
    painter.save();
    // With the origin at the centre of the box, the text turns in place. QPainter turns clockwise
    // for positive angles, so the minus sign makes item.rotation count counter-clockwise.
    painter.translate(box.center());
    if (item.rotation != 0)
        painter.rotate(-item.rotation);
    // Text turned by a quarter runs along the height of the box: a box 10 mm wide and 40 mm high
    // lays its text out 40 wide and 10 high. Other angles keep the box's own width and height.
    const bool sideways = item.rotation == 90 || item.rotation == 270;
    const QSizeF size = sideways ? QSizeF(box.height(), box.width()) : box.size();
    const QRectF local(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    if (item.richText) {
        std::unique_ptr<QTextDocument> doc(NewRichDocument(item, size.width() / kUnit));
        painter.translate(local.topLeft());
        // The document measures in 96-per-inch pixels, the painter in layout units. The move to
        // the corner comes first because local is still in layout units.
        painter.scale(kRichPixelMm * kUnit, kRichPixelMm * kUnit);
        QAbstractTextDocumentLayout::PaintContext context;
        // This colour applies to text for which the markup sets none.
        context.palette.setColor(QPalette::Text, item.color);
        doc->documentLayout()->draw(&painter, context);
    } else {
        painter.setFont(LayoutFont(item.font));
        painter.setPen(item.color);
        painter.drawText(local, TextFlags(item), item.text);
    }
    painter.restore();
}

void DrawRect(QPainter &painter, const RectItem &item)
{
    const QRectF r = Units(item.rectMm);
    painter.setPen(MakePen(item.pen));
    // Without a valid fill the inside stays open and shows what was painted before.
    painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
    switch (item.shape) {
    case RectItem::Shape::Rectangle:
        painter.drawRect(r);
        break;
    case RectItem::Shape::RoundRect: {
        // The radius is an eighth of the shorter side: 2 mm for a box of 40 by 16 mm. Smoothing is
        // switched on just for curved and slanted outlines and off again, since the items after
        // this one expect RenderPage's setting.
        const double radius = qMin(r.width(), r.height()) / 8;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawRoundedRect(r, radius, radius);
        painter.setRenderHint(QPainter::Antialiasing, false);
        break;
    }
    case RectItem::Shape::Ellipse:
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawEllipse(r);
        painter.setRenderHint(QPainter::Antialiasing, false);
        break;
    case RectItem::Shape::Triangle:
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
        painter.setRenderHint(QPainter::Antialiasing, false);
        break;
    case RectItem::Shape::Diamond:
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                       QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
        painter.setRenderHint(QPainter::Antialiasing, false);
        break;
    }
}

void DrawImage(QPainter &painter, const ImageItem &item)
{
    if (item.image.isNull())
        return;
    const QRectF box = Units(item.rectMm);
    QRectF target = box;
    if (item.keepAspect) {
        // A picture of 200 by 100 pixels in a box of 40 by 30 mm is drawn 40 by 20 mm. It sits at
        // the top of the box, or 5 mm lower when centred.
        QSizeF size = item.image.size();
        size.scale(box.size(), Qt::KeepAspectRatio);
        target = QRectF(box.topLeft(), size);
        if (item.center)
            target.moveCenter(box.center());
    }
    painter.drawImage(target, item.image);
}

} // namespace

// Turns a point size into a pixel size in layout units, by way of 72 points to 25.4 mm. A font
// sized in pixels reports no point size and gets 9.75 points. Hinting is off because it would fit
// glyphs to a device's pixel grid and could change widths between devices.
QFont LayoutFont(const QFont &pointFont)
{
    QFont f = pointFont;
    const double points = pointFont.pointSizeF() > 0 ? pointFont.pointSizeF() : 9.75;
    f.setPixelSize(qMax(1, qRound(points * 25.4 / 72.0 * kUnit)));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

int TextFlags(const TextItem &item)
{
    int flags = int(item.alignment);
    if (item.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

double MeasureTextHeightMm(const TextItem &item, double widthMm)
{
    if (item.text.isEmpty())
        return 0;
    if (item.richText) {
        std::unique_ptr<QTextDocument> doc(NewRichDocument(item, widthMm));
        return doc->size().height() * kRichPixelMm;
    }
    const QFontMetricsF metrics(LayoutFont(item.font));
    // The rectangle is tall enough not to limit the text, and at least one unit wide. Vertical
    // alignment is masked out, as only the height matters here.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, qMax(1.0, widthMm * kUnit), 1.0e7),
                                               TextFlags(item) & ~Qt::AlignVertical_Mask, item.text);
    // Leading lies between lines but not after the last, so it is added back before dividing. With
    // a line height of 10 and leading of 2, three lines measure 34, and 36 / 12 gives 3. Extra
    // spacing then counts twice, once for each gap.
    const double lines = qMax(1.0, std::round((bounds.height() + metrics.leading()) / metrics.lineSpacing()));
    return bounds.height() / kUnit + (lines - 1) * item.lineSpacingMm;
}

// The cache lives for this one call; a caller drawing repeatedly can keep its own and use the
// other overload.
void RenderPage(QPainter &painter, const PreparedPage &page, double dotsPerMm)
{
    // Every device draws text through the same layout, so pictures and preview match paper.
    TextLayoutCache texts;
    RenderPage(painter, page, dotsPerMm, texts);
}

void RenderPage(QPainter &painter, const PreparedPage &page, double dotsPerMm, TextLayoutCache &cache)
{
    // The drawing helpers leave fonts, pens and brushes changed on the painter, so the caller's
    // state is saved here and put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.scale(dotsPerMm / kUnit, dotsPerMm / kUnit);
    for (const Item &item : page.items) {
        if (const auto *text = std::get_if<TextItem>(&item)) {
            DrawText(painter, *text, cache);
        } else if (const auto *line = std::get_if<LineItem>(&item)) {
            painter.setPen(MakePen(line->pen));
            painter.drawLine(Units(line->fromMm), Units(line->toMm));
        } else if (const auto *rect = std::get_if<RectItem>(&item)) {
            DrawRect(painter, *rect);
        } else if (const auto *image = std::get_if<ImageItem>(&item)) {
            DrawImage(painter, *image);
        }
    }
    painter.restore();
}

} // namespace report
