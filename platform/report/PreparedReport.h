#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <variant>

class QPainter;

// The output of preparing a report: pages of drawing primitives in millimetres, measured from the
// top-left corner of the paper. Preview, printing and every export draw these same pages through
// one renderer, so what the preview shows is what prints.
namespace report {

struct Pen {
    QColor color = Qt::black;
    double widthMm = 0.26;  // 1 pixel at 96 dpi
    Qt::PenStyle style = Qt::SolidLine;
};

struct TextItem {
    QRectF rectMm;           // the memo's box
    QString text;            // already evaluated and formatted
    QFont font;              // family after substitution; size in points
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    int rotation = 0;        // 0, 90, 180 or 270 degrees, counter-clockwise
    bool richText = false;   // text is HTML
    double lineSpacingMm = 0; // added between lines of plain text
};

struct LineItem {
    QPointF fromMm;
    QPointF toMm;
    Pen pen;
};

struct RectItem {
    QRectF rectMm;
    Pen pen;                 // style Qt::NoPen: no outline
    QColor fill;             // invalid: no fill
    enum class Shape { Rectangle, RoundRect, Ellipse, Triangle, Diamond } shape = Shape::Rectangle;
};

struct ImageItem {
    QRectF rectMm;
    QImage image;
    bool keepAspect = true;
    bool center = false;
};

using Item = std::variant<TextItem, LineItem, RectItem, ImageItem>;

// Where a band of the template landed on a prepared page, so a designer can show the page as it
// prints.
struct BandPlacement {
    int band = -1;           // index in its template page's band list
    double topMm = 0;        // from the paper's top edge
    double heightMm = 0;
};

struct PreparedPage {
    QSizeF paperMm;          // full paper size in the page's orientation
    QList<Item> items;
    int templatePage = 0;    // the template page it was laid out from
    QList<BandPlacement> bands; // in the order they were printed
};

struct PreparedReport {
    QList<PreparedPage> pages;
};

// Draws one page on painter. The painter's device is treated as the full paper: one millimetre is
// dotsPerMm device units, and (0,0) is the paper's top-left corner.
void RenderPage(QPainter &painter, const PreparedPage &page, double dotsPerMm);
// The same, keeping laid-out texts in cache for the following pages drawn on the same device.
class TextLayoutCache;
void RenderPage(QPainter &painter, const PreparedPage &page, double dotsPerMm, TextLayoutCache &cache);

} // namespace report
