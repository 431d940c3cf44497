/*
 * Draws one report page as an editable sheet and turns mouse, keyboard and drop input into edits
 * of the document. Positions are handled in millimetres on the paper and converted by toWidget and
 * toMm, while object geometry is stored in pixels from its band's origin. A press picks a gesture,
 * moves change a preview, and the release writes the result through editPage. The document's
 * changed signal leads back to documentChanged, which drops selected references that no longer
 * resolve. References are a band and an index, so code that reorders or removes objects has to
 * renew the selection.
 */
#include "platform/report/designer/DesignerCanvas.h"

#include "platform/report/Fonts.h"
#include "platform/report/TemplateAttributes.h"
#include "platform/report/designer/Arrange.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <cmath>
#include <utility>

namespace report {

namespace {

constexpr double kHandle = 5;       // handle square, device pixels

QString ObjectPrefix(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Memo: return QStringLiteral("Memo");
    case ObjectKind::Line: return QStringLiteral("Line");
    case ObjectKind::Shape: return QStringLiteral("Shape");
    case ObjectKind::Picture: return QStringLiteral("Picture");
    case ObjectKind::CheckBox: return QStringLiteral("CheckBox");
    case ObjectKind::Barcode: return QStringLiteral("BarCode");
    case ObjectKind::Rich: return QStringLiteral("Rich");
    }
    return QStringLiteral("Object");
}

// Millimetres. A new line gets height 0, which makes it horizontal, as a line is drawn from its
// box's top-left to its bottom-right corner.
QSizeF NewObjectSizeMm(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Line: return {30, 0};
    case ObjectKind::CheckBox: return {5, 5};
    case ObjectKind::Barcode: return {40, 12};
    case ObjectKind::Picture:
    case ObjectKind::Shape: return {20, 15};
    default: return {30, 5};
    }
}

// Handle positions of a box: corners and edge middles, clockwise from the top-left corner.
QList<QPointF> Handles(const QRectF &r)
{
    return {r.topLeft(), QPointF(r.center().x(), r.top()), r.topRight(), QPointF(r.right(), r.center().y()),
            r.bottomRight(), QPointF(r.center().x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), r.center().y())};
}

} // namespace

DesignerCanvas::DesignerCanvas(DesignerDocument *doc, QWidget *parent)
    : QWidget(parent), m_doc(doc)
{
    InstallFontSubstitutions();
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMouseTracking(true);
    connect(doc, &DesignerDocument::changed, this, &DesignerCanvas::documentChanged);
    updateSize();
}

// Widget pixels per millimetre, the scale behind the conversions between paper and widget. At 96
// dpi and zoom 1 it is 96 / 25.4 = 3.78, so a paper width of 210 mm takes about 794 pixels.
double DesignerCanvas::dotsPerMm() const
{
    return logicalDpiX() / 25.4 * m_zoom;
}

void DesignerCanvas::setZoom(double zoom)
{
    m_zoom = qBound(0.25, zoom, 4.0);
    updateSize();
    update();
}

// Computes a zoom without applying it, from the unzoomed scale, so the answer doesn't depend on
// the current zoom. Ruler and desk margins come off both directions, the caption column off the
// width alone. With wholePage the smaller of the two ratios wins, so neither direction overflows
// unless the lower limit of 0.25 steps in.
double DesignerCanvas::fitZoom(const QSize &viewport, bool wholePage) const
{
    const double base = logicalDpiX() / 25.4;
    const double room = kRuler + 2 * kDesk;
    const QSizeF paper = m_doc->page().paperMm();
    double z = (viewport.width() - room - kCaptions) / (paper.width() * base);
    if (wholePage)
        z = qMin(z, (viewport.height() - room) / (m_doc->contentHeightMm() * base));
    return qBound(0.25, z, 4.0);
}

void DesignerCanvas::setGridMm(double mm)
{
    m_gridMm = qMax(0.0, mm);
    update();
}

// Takes the references that resolve to an object, once each and in the given order. The order
// matters: the first one sets the current band and is the object that mouseMoveEvent snaps to the
// grid. An empty result leaves m_band as it was, and selectionChanged goes out even when the
// selection stays the same.
void DesignerCanvas::setSelection(const QList<ObjectRef> &refs)
{
    const QList<ObjectRef> wanted = refs; // refs may be the selection itself
    m_selection.clear();
    for (const ObjectRef &r : wanted) {
        if (m_doc->object(r) && !m_selection.contains(r))
            m_selection.append(r);
    }
    if (!m_selection.isEmpty())
        m_band = m_selection.first().band;
    update();
    emit selectionChanged();
}

// Picking a band drops the object selection, as paintBand highlights the current band just while
// nothing is selected. An index past the last band falls back to -1, the page itself.
void DesignerCanvas::setCurrentBand(int band)
{
    m_band = band < m_doc->page().bands.size() ? band : -1;
    m_selection.clear();
    update();
    emit selectionChanged();
}

void DesignerCanvas::updateSize()
{
    const QSizeF content = QSizeF(m_doc->page().paperMm().width(), m_doc->contentHeightMm()) * dotsPerMm();
    setFixedSize(int(std::ceil(content.width())) + kRuler + kCaptions + 2 * kDesk,
                 int(std::ceil(content.height())) + kRuler + 2 * kDesk);
}

void DesignerCanvas::documentChanged()
{
    // An undo may take away objects or bands the selection names.
    if (m_band >= m_doc->page().bands.size())
        m_band = -1;
    setSelection(m_selection);
    updateSize();
    update();
}

QPointF DesignerCanvas::origin() const
{
    return QPointF(kRuler + kCaptions + kDesk, kRuler + kDesk);
}

QPointF DesignerCanvas::toWidget(const QPointF &mm) const
{
    return origin() + mm * dotsPerMm();
}

QPointF DesignerCanvas::toMm(const QPointF &widget) const
{
    return (widget - origin()) / dotsPerMm();
}

QRectF DesignerCanvas::widgetRect(const QRectF &mm) const
{
    return QRectF(toWidget(mm.topLeft()), mm.size() * dotsPerMm());
}

double DesignerCanvas::snap(double mm) const
{
    return m_gridMm > 0 ? std::round(mm / m_gridMm) * m_gridMm : mm;
}

// Searches in the reverse of the drawing order, so the hit is the object seen on top. The slack is
// two widget pixels at any zoom, which the division turns into millimetres. A miss returns a
// default reference, which callers recognise by its negative index.
ObjectRef DesignerCanvas::objectAt(const QPointF &mm) const
{
    // Page objects are drawn over the bands, and later objects over earlier ones.
    const double slack = 2 / dotsPerMm(); // lines have no area: take a couple of pixels round them
    for (qsizetype i = m_doc->page().objects.size() - 1; i >= 0; --i) {
        const ObjectRef ref{-1, int(i)};
        if (m_doc->objectRectMm(ref).adjusted(-slack, -slack, slack, slack).contains(mm))
            return ref;
    }
    for (qsizetype b = m_doc->page().bands.size() - 1; b >= 0; --b) {
        for (qsizetype i = m_doc->page().bands.at(b).objects.size() - 1; i >= 0; --i) {
            const ObjectRef ref{int(b), int(i)};
            if (m_doc->objectRectMm(ref).adjusted(-slack, -slack, slack, slack).contains(mm))
                return ref;
        }
    }
    return ObjectRef();
}

// Takes a point within two pixels of a band's lower edge, anywhere across the paper's width. Bands
// are tried from the last, so where two edges coincide the later band is the one that gets
// resized.
int DesignerCanvas::bandEdgeAt(const QPointF &widget) const
{
    const QRectF paper = widgetRect(QRectF(QPointF(), m_doc->page().paperMm()));
    if (widget.x() < paper.left() || widget.x() > paper.right())
        return -1;
    for (qsizetype b = m_doc->page().bands.size() - 1; b >= 0; --b) {
        if (std::abs(widgetRect(m_doc->bandRectMm(int(b))).bottom() - widget.y()) <= 2)
            return int(b);
    }
    return -1;
}

// Returns the handle's index in the order of Handles, which resizedRectMm and the cursor choice
// depend on. The target square is 10 pixels wide, twice the drawn one, and when a tiny object's
// squares overlap the first in that order wins.
int DesignerCanvas::handleAt(const QPointF &widget) const
{
    if (m_selection.size() != 1)
        return -1;
    const QList<QPointF> handles = Handles(widgetRect(m_doc->objectRectMm(m_selection.first())));
    for (qsizetype i = 0; i < handles.size(); ++i) {
        if (QRectF(handles.at(i) - QPointF(kHandle, kHandle), QSizeF(2 * kHandle, 2 * kHandle)).contains(widget))
            return int(i);
    }
    return -1;
}

// Moves the edges that belong to the grabbed handle by the drag so far: even handles are corners
// and move two edges, odd ones are edge middles and ignore the other axis of the drag. Both the
// preview and the final edit come through here, so they agree.
QRectF DesignerCanvas::resizedRectMm(const QRectF &original) const
{
    QRectF r = original;
    const QPointF d = m_deltaMm;
    switch (m_handle) {
    case 0: r.setTopLeft(r.topLeft() + d); break;
    case 1: r.setTop(r.top() + d.y()); break;
    case 2: r.setTopRight(r.topRight() + d); break;
    case 3: r.setRight(r.right() + d.x()); break;
    case 4: r.setBottomRight(r.bottomRight() + d); break;
    case 5: r.setBottom(r.bottom() + d.y()); break;
    case 6: r.setBottomLeft(r.bottomLeft() + d); break;
    case 7: r.setLeft(r.left() + d.x()); break;
    default: break;
    }
    // A line keeps a zero extent; nothing turns inside out.
    if (r.width() < 0)
        r.setWidth(0);
    if (r.height() < 0)
        r.setHeight(0);
    return r;
}

// The box as the running gesture would leave it. The document stays untouched until the release,
// so painting has to ask here rather than take an object's stored box.
QRectF DesignerCanvas::shownRectMm(const ObjectRef &ref) const
{
    const QRectF r = m_doc->objectRectMm(ref);
    if (!m_selection.contains(ref))
        return r;
    if (m_gesture == Gesture::Move)
        return r.translated(m_deltaMm);
    if (m_gesture == Gesture::Resize)
        return resizedRectMm(r);
    return r;
}

void DesignerCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // While objects are dragged, everything else stands still: it is drawn once into a picture and
    // each step draws only the dragged objects over it, so a drag keeps pace on a full page.
    const bool dragging = (m_gesture == Gesture::Move || m_gesture == Gesture::Resize) && !m_selection.isEmpty();
    if (dragging) {
        // The picture is made on the first paint of a drag and dropped on the first paint after
        // it. It is sized in device pixels and tagged with the ratio, so it stays sharp on scaled
        // displays and still draws at widget coordinates. The dragged objects lie over all others
        // meanwhile, whatever their place in the stack.
        if (m_still.isNull()) {
            m_still = QPixmap(size() * devicePixelRatioF());
            m_still.setDevicePixelRatio(devicePixelRatioF());
            QPainter still(&m_still);
            still.setFont(font());
            paintPage(still, true);
        }
        p.drawPixmap(0, 0, m_still);
        for (const ObjectRef &ref : m_selection)
            paintObject(p, *m_doc->object(ref), shownRectMm(ref));
    } else {
        m_still = QPixmap();
        paintPage(p, false);
    }

    for (const ObjectRef &ref : m_selection) {
        const QRectF r = widgetRect(shownRectMm(ref));
        p.setPen(QPen(QColor(0x1e, 0x6f, 0xd9), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        if (m_selection.size() == 1) {
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(QColor(0x1e, 0x6f, 0xd9));
            for (const QPointF &h : Handles(r))
                p.drawRect(QRectF(h - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle)));
        }
    }
    if (m_gesture == Gesture::Rubber) {
        p.setPen(QPen(QColor(0x1e, 0x6f, 0xd9), 1, Qt::DotLine));
        p.setBrush(QColor(0x1e, 0x6f, 0xd9, 40));
        p.drawRect(widgetRect(m_rubberMm.normalized()));
    }
    // Comes last, since the page or the still picture covers the whole widget, ruler strips
    // included.
    paintRulers(p);
}

// Paints from the bottom up: desk, paper, scan, grid, printable area, bands with their objects,
// then the page's own objects. objectAt relies on this order in reverse. withoutSelection leaves
// out the selected objects for the still picture; paintEvent then draws them itself.
void DesignerCanvas::paintPage(QPainter &p, bool withoutSelection)
{
    p.fillRect(rect(), QColor(0x80, 0x86, 0x8c));
    const QRectF paper = widgetRect(QRectF(QPointF(), m_doc->page().paperMm()));
    p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
    p.fillRect(paper, Qt::white);

    // The scanned form lies under everything, faded so the objects stand out; it never prints.
    const ReportPageSpec &page = m_doc->page();
    QPixmap back;
    QRectF backMm;
    if (m_back.picture(page, dotsPerMm(), &back, &backMm)) {
        p.save();
        p.setClipRect(paper);
        p.drawPixmap(toWidget(backMm.topLeft()), back);
        p.restore();
    }

    const QRectF area = widgetRect(m_doc->printableRectMm());
    if (m_gridMm > 0) {
        p.setPen(QPen(QColor(0xb0, 0xb8, 0xc8), 1));
        // At small zooms every n-th grid point is shown, so the dots never turn into a grey wash.
        const double stepPx = m_gridMm * dotsPerMm();
        // The smallest multiple of the grid step that is at least 6 pixels. A 0.5 mm grid at 3.78
        // pixels per millimetre gives 1.89 pixels, ceil(3.17) = 4, so a dot every 7.56 pixels.
        // Snapping still uses the full grid.
        const double step = stepPx * std::ceil(6 / stepPx);
        QList<QPointF> dots;
        for (double y = area.top(); y <= area.bottom(); y += step) {
            for (double x = area.left(); x <= area.right(); x += step)
                dots.append(QPointF(x, y));
        }
        p.drawPoints(dots.constData(), int(dots.size()));
    }
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);

    for (qsizetype b = 0; b < page.bands.size(); ++b)
        paintBand(p, int(b), withoutSelection);
    for (qsizetype i = 0; i < page.objects.size(); ++i) {
        if (!withoutSelection || !m_selection.contains(ObjectRef{-1, int(i)}))
            paintObject(p, page.objects.at(i), shownRectMm({-1, int(i)}));
    }
}

void DesignerCanvas::paintRulers(QPainter &p)
{
    const QColor back(0xf2, 0xf2, 0xf2);
    p.fillRect(QRect(0, 0, width(), kRuler), back);
    p.fillRect(QRect(0, 0, kRuler, height()), back);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawLine(0, kRuler, width(), kRuler);
    p.drawLine(kRuler, 0, kRuler, height());
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    const QSizeF paper = m_doc->page().paperMm();
    const double dpm = dotsPerMm();
    // Ticks every millimetre when they are far enough apart, labels every centimetre.
    const int minor = dpm >= 3 ? 1 : dpm >= 1 ? 5 : 10;
    // At 96 dpi and zoom 0.25 there is 0.945 pixel per millimetre: ticks every 10 mm, labels every
    // 50 mm. At zoom 1 it is 3.78, with ticks every 1 mm and labels every 10 mm.
    for (int mm = 0; mm <= int(paper.width()); mm += minor) {
        const double x = toWidget(QPointF(mm, 0)).x();
        const int len = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
        p.drawLine(QPointF(x, kRuler - len), QPointF(x, kRuler));
        if (mm % (dpm >= 1.5 ? 10 : 50) == 0)
            p.drawText(QPointF(x + 2, 10), QString::number(mm));
    }
    for (int mm = 0; mm <= int(paper.height()); mm += minor) {
        const double y = toWidget(QPointF(0, mm)).y();
        const int len = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
        p.drawLine(QPointF(kRuler - len, y), QPointF(kRuler, y));
        if (mm % (dpm >= 1.5 ? 10 : 50) == 0)
            p.drawText(QPointF(1, y + 10), QString::number(mm));
    }
    // Where the selection lies, marked on both rulers.
    if (!m_selection.isEmpty()) {
        QRectF sel = shownRectMm(m_selection.first());
        for (const ObjectRef &r : m_selection)
            sel |= shownRectMm(r);
        const QRectF w = widgetRect(sel);
        p.fillRect(QRectF(w.left(), kRuler - 4, qMax(1.0, w.width()), 4), QColor(0x1e, 0x6f, 0xd9, 160));
        p.fillRect(QRectF(kRuler - 4, w.top(), 4, qMax(1.0, w.height())), QColor(0x1e, 0x6f, 0xd9, 160));
    }
    p.fillRect(QRect(0, 0, kRuler, kRuler), back);
    p.drawText(QRect(0, 0, kRuler, kRuler), Qt::AlignCenter, QStringLiteral("mm"));
}

void DesignerCanvas::paintBand(QPainter &p, int band, bool withoutSelection)
{
    const Band &b = m_doc->page().bands.at(band);
    QRectF bandMm = m_doc->bandRectMm(band);
    // While the lower edge is dragged, the band is shown with its new height; its objects keep
    // their places, and the caption goes on naming the stored height.
    if (m_gesture == Gesture::BandHeight && band == m_edgeBand)
        bandMm.setHeight(qMax(0.0, bandMm.height() + m_deltaMm.y()));
    const QRectF r = widgetRect(bandMm);
    const bool current = band == m_band && m_selection.isEmpty();
    p.fillRect(r, current ? QColor(0xdc, 0xe8, 0xfa, 110) : QColor(0xee, 0xf2, 0xf8, 90));
    p.setPen(QPen(current ? QColor(0x1e, 0x6f, 0xd9) : QColor(0xa0, 0xaa, 0xbb), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(QColor(0x50, 0x60, 0x80));
    const QString caption = QStringLiteral("%1 %2（%3，高 %4 mm）")
                                .arg(BandKindCaption(b.kind), b.name, b.dataSetName.isEmpty() ? QStringLiteral("无数据集") : b.dataSetName)
                                .arg(PxToMm(b.geometry.height()), 0, 'f', 1);
    // Beside the paper, so the band's room on the paper is what prints.
    const QRectF captionRect(kRuler + 2, r.top(), kCaptions + kDesk - 6, qMax(r.height(), 12.0));
    p.fillRect(captionRect, current ? QColor(0xdc, 0xe8, 0xfa) : QColor(0xee, 0xf2, 0xf8));
    p.save();
    p.setClipRect(captionRect.adjusted(0, 0, 0, -1));
    p.drawText(captionRect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, caption);
    p.restore();
    for (qsizetype i = 0; i < b.objects.size(); ++i) {
        if (!withoutSelection || !m_selection.contains(ObjectRef{band, int(i)}))
            paintObject(p, b.objects.at(i), shownRectMm({band, int(i)}));
    }
}

// rectMm comes from the caller, who passes the preview box during a drag; the object's own
// geometry isn't read here. Stored pixel sizes such as frame width, gaps and font height go
// through millimetres to widget pixels, so they grow with the zoom.
void DesignerCanvas::paintObject(QPainter &p, const ReportObject &o, const QRectF &rectMm)
{
    const QRectF r = widgetRect(rectMm);
    const double dpm = dotsPerMm();
    const double penWidth = qMax(1.0, PxToMm(o.frame.width) * dpm);
    p.save();
    if (!o.visible)
        p.setOpacity(0.4);
    if (o.fill.isValid() && o.kind != ObjectKind::Line)
        p.fillRect(r, o.fill);
    QPen framePen(o.frame.color, penWidth, o.frame.style);
    switch (o.kind) {
    case ObjectKind::Line:
        p.setPen(framePen);
        p.drawLine(r.topLeft(), r.bottomRight());
        break;
    case ObjectKind::Shape:
        p.setPen(framePen);
        if (o.shape == ShapeKind::Ellipse)
            p.drawEllipse(r);
        else if (o.shape == ShapeKind::RoundRectangle)
            p.drawRoundedRect(r, 3 * dpm, 3 * dpm);
        else
            p.drawRect(r);
        break;
    case ObjectKind::Picture: {
        QImage image;
        if (!o.imageData.isEmpty() && image.loadFromData(o.imageData)) {
            p.drawImage(r, image);
        } else {
            p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1, Qt::DotLine));
            p.drawRect(r);
            p.drawLine(r.topLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomLeft());
        }
        break;
    }
    case ObjectKind::CheckBox: {
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(r);
        p.setPen(QPen(o.checkColor, qMax(1.0, dpm * 0.4)));
        const QRectF in = r.adjusted(r.width() / 5, r.height() / 5, -r.width() / 5, -r.height() / 5);
        if (o.crossStyle) {
            p.drawLine(in.topLeft(), in.bottomRight());
            p.drawLine(in.topRight(), in.bottomLeft());
        } else {
            p.drawPolyline(QPolygonF({QPointF(in.left(), in.center().y()), QPointF(in.center().x(), in.bottom()), in.topRight()}));
        }
        break;
    }
    case ObjectKind::Barcode: {
        // Stripes stand for the code: its true pattern depends on the printed value.
        const double bar = qMax(1.0, dpm * 0.5);
        for (double x = r.left(); x < r.right() - bar; x += bar * ((int(x) % 3) + 2))
            p.fillRect(QRectF(x, r.top(), bar, r.height() * 0.75), Qt::black);
        QFont f = font();
        f.setPixelSize(qMax(6, int(r.height() * 0.2)));
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRectF(r.left(), r.top() + r.height() * 0.75, r.width(), r.height() * 0.25), Qt::AlignCenter,
                   o.expression.isEmpty() ? o.text : o.expression);
        break;
    }
    case ObjectKind::Memo:
    case ObjectKind::Rich: {
        QFont f(SubstituteFontFamily(o.font.family, o.font.bold));
        // The stored font height can be negative, so its size is taken without the sign. The floor
        // of 1 is there because setPixelSize needs a value above 0 and a low zoom could round to
        // 0.
        f.setPixelSize(qMax(1, int(std::lround(PxToMm(std::abs(o.font.height)) * dpm))));
        f.setBold(o.font.bold);
        f.setItalic(o.font.italic);
        f.setUnderline(o.font.underline);
        f.setStrikeOut(o.font.strikeOut);
        p.setFont(f);
        p.setPen(o.font.color);
        const QRectF text = r.adjusted(PxToMm(o.gapX) * dpm, PxToMm(o.gapY) * dpm, -PxToMm(o.gapX) * dpm, -PxToMm(o.gapY) * dpm);
        p.setClipRect(r.adjusted(-1, -1, 1, 1));
        p.drawText(text, o.alignment.toInt() | (o.wordWrap ? Qt::TextWordWrap : 0),
                   o.kind == ObjectKind::Rich ? QStringLiteral("(格式文本)") : o.text);
        // The frame is drawn after this, with half its pen width outside the box, so the text's
        // clip has to go first.
        p.setClipping(false);
        break;
    }
    }
    if (o.kind != ObjectKind::Line && o.kind != ObjectKind::Shape) {
        if (o.frame.any()) {
            p.setPen(framePen);
            if (o.frame.left)
                p.drawLine(r.topLeft(), r.bottomLeft());
            if (o.frame.right)
                p.drawLine(r.topRight(), r.bottomRight());
            if (o.frame.top)
                p.drawLine(r.topLeft(), r.topRight());
            if (o.frame.bottom)
                p.drawLine(r.bottomLeft(), r.bottomRight());
        } else {
            // Frameless objects still show where they are; this outline does not print.
            p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
    }
    p.restore();
}

// Tries the targets in a fixed order: resize handle, band edge, object, empty paper. With Ctrl or
// Shift held the first two are skipped, so the click can reach an object under them and toggle it.
// m_pressMm stays the fixed start of the gesture, and the delta is cleared so no earlier drag
// leaks in.
void DesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    m_pressMm = toMm(event->position());
    m_deltaMm = QPointF();
    const bool adding = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    m_handle = adding ? -1 : handleAt(event->position());
    if (m_handle >= 0) {
        m_gesture = Gesture::Resize;
        return;
    }
    // A band's lower edge is taken before the objects that reach down to it: they can be grabbed
    // anywhere else.
    if (!adding && (m_edgeBand = bandEdgeAt(event->position())) >= 0) {
        m_gesture = Gesture::BandHeight;
        m_band = m_edgeBand;
        m_selection.clear();
        emit selectionChanged();
        return;
    }
    const ObjectRef hit = objectAt(m_pressMm);
    if (hit.index >= 0) {
        QList<ObjectRef> sel = m_selection;
        if (adding) {
            if (sel.contains(hit))
                sel.removeAll(hit);
            else
                sel.append(hit);
        } else if (!sel.contains(hit)) {
            sel = {hit};
        }
        setSelection(sel);
        // An object just toggled out of the selection starts no drag, otherwise the rest of the
        // selection would move.
        m_gesture = sel.contains(hit) ? Gesture::Move : Gesture::None;
        return;
    }
    // A plain press on empty paper makes the band under it current; with a modifier the selection
    // stays, for the rubber band to add to.
    if (!adding) {
        m_band = m_doc->bandAt(m_pressMm);
        m_selection.clear();
        emit selectionChanged();
    }
    m_gesture = Gesture::Rubber;
    m_rubberMm = QRectF(m_pressMm, QSizeF());
    update();
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF mm = toMm(event->position());
    if (m_gesture == Gesture::None) {
        const int h = handleAt(event->position());
        // Opposite handles share a cursor, hence the modulo: 0 and 4 lie on one diagonal, 2 and 6
        // on the other, 1 and 5 move up and down, 3 and 7 sideways.
        setCursor(h < 0 ? (bandEdgeAt(event->position()) >= 0 ? Qt::SplitVCursor
                           : objectAt(mm).index >= 0 ? Qt::SizeAllCursor : Qt::ArrowCursor)
                        : (h % 4 == 0 ? Qt::SizeFDiagCursor : h % 4 == 2 ? Qt::SizeBDiagCursor
                                                                         : h % 4 == 1 ? Qt::SizeVerCursor : Qt::SizeHorCursor));
        return;
    }
    QPointF d = mm - m_pressMm;
    if (m_gesture == Gesture::Rubber) {
        m_rubberMm = QRectF(m_pressMm, mm);
    } else if (m_gesture == Gesture::BandHeight) {
        const QRectF band = m_doc->bandRectMm(m_edgeBand);
        // Snaps the resulting height, not the drag: a band of 18 mm dragged by 3.4 on a 5 mm grid
        // goes from 21.4 to 20, a delta of 2. The height stops at 0.
        m_deltaMm = QPointF(0, qMax(0.0, snap(band.height() + d.y())) - band.height());
    } else if (!m_selection.isEmpty()) {
        // The grid catches the first object's corner (or the dragged edge), not the mouse.
        const QRectF first = m_doc->objectRectMm(m_selection.first());
        // The page position less the object's own offset leaves the origin of its band, and
        // snapping counts from there. An object at 12 mm dragged by 4 on a 5 mm grid aims for 16,
        // lands on 15 and yields a delta of 3, which the whole selection shares.
        const QPointF origin = first.topLeft() - QPointF(PxToMm(m_doc->object(m_selection.first())->geometry.left()),
                                                         PxToMm(m_doc->object(m_selection.first())->geometry.top()));
        QPointF anchor = first.topLeft();
        if (m_gesture == Gesture::Resize) {
            const QList<QPointF> handles = Handles(first);
            anchor = handles.at(m_handle);
        }
        const QPointF target = anchor + d - origin;
        d = QPointF(snap(target.x()), snap(target.y())) - (anchor - origin);
        if (event->modifiers() & Qt::ShiftModifier && m_gesture == Gesture::Move) {
            // Shift keeps a drag straight.
            if (std::abs(d.x()) > std::abs(d.y()))
                d.setY(0);
            else
                d.setX(0);
        }
        m_deltaMm = d;
    }
    update();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Ending the gesture before the edit keeps shownRectMm from adding the delta to boxes the edit
    // has already moved. The selection is copied because documentChanged may rewrite it when the
    // edit is announced. A zero delta, as after a plain click, makes no edit.
    const Gesture gesture = std::exchange(m_gesture, Gesture::None);
    const QList<ObjectRef> sel = m_selection;
    if (gesture == Gesture::Move && !m_deltaMm.isNull()) {
        finishMove();
    } else if (gesture == Gesture::BandHeight && m_deltaMm.y() != 0) {
        const int band = m_edgeBand;
        const double heightPx = MmToPx(m_doc->bandRectMm(band).height() + m_deltaMm.y());
        m_doc->editPage(QStringLiteral("带区高度"), [&](ReportPageSpec &page) { page.bands[band].geometry.setHeight(heightPx); });
    } else if (gesture == Gesture::Resize && !m_deltaMm.isNull() && sel.size() == 1) {
        const QRectF before = m_doc->objectRectMm(sel.first());
        const QRectF after = resizedRectMm(before);
        m_doc->editPage(QStringLiteral("调整大小"), [&](ReportPageSpec &page) {
            QRectF &g = ObjectAt(page, sel.first()).geometry;
            // objectRectMm is on the paper while geometry counts from the band, so the position
            // changes by the difference and the size is set outright.
            g = QRectF(g.left() + MmToPx(after.left() - before.left()), g.top() + MmToPx(after.top() - before.top()),
                       MmToPx(after.width()), MmToPx(after.height()));
        });
    } else if (gesture == Gesture::Rubber) {
        const QRectF area = m_rubberMm.normalized();
        if (area.width() > 0.5 || area.height() > 0.5) {
            // Ctrl or Shift at release adds to the old selection; objects picked twice are dropped
            // by setSelection.
            QList<ObjectRef> picked = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier) ? m_selection : QList<ObjectRef>();
            const ReportPageSpec &page = m_doc->page();
            for (int b = -1; b < page.bands.size(); ++b) {
                for (int i = 0; i < m_doc->objectsOf(b).size(); ++i) {
                    // The box is widened by a hair because QRectF::intersects reports false for a
                    // box without area, which would leave straight lines out.
                    if (area.intersects(m_doc->objectRectMm({b, i}).adjusted(-0.01, -0.01, 0.01, 0.01)))
                        picked.append({b, i});
                }
            }
            if (!picked.isEmpty())
                setSelection(picked);
        }
    }
    m_deltaMm = QPointF();
    m_edgeBand = -1;
    update();
}

// Writes a finished drag. If each object stays in its band, MoveObjects shifts them and their list
// places hold. If one changes band, the whole selection goes through TransferObjects, which
// appends the objects to their target lists, so the old references no longer fit and the selection
// is rebuilt from the returned ones.
void DesignerCanvas::finishMove()
{
    const QList<ObjectRef> sel = m_selection;
    const QPointF d = m_deltaMm;
    // Each object goes to the band its top-left corner lands in (off every band: the page itself),
    // keeping its place on the paper.
    QList<ObjectPlace> places;
    bool rehomed = false;
    for (const ObjectRef &ref : sel) {
        const QPointF at = m_doc->objectRectMm(ref).topLeft() + d;
        const int band = m_doc->bandAt(at);
        const QPointF origin = band < 0 ? m_doc->printableRectMm().topLeft() : m_doc->bandRectMm(band).topLeft();
        places.append({band, QPointF(MmToPx(at.x() - origin.x()), MmToPx(at.y() - origin.y()))});
        rehomed = rehomed || band != ref.band;
    }
    if (!rehomed) {
        m_doc->editPage(QStringLiteral("移动"), [&](ReportPageSpec &page) { MoveObjects(page, sel, MmToPx(d.x()), MmToPx(d.y())); });
        return;
    }
    QList<ObjectRef> placed;
    m_deltaMm = QPointF();
    m_doc->editPage(QStringLiteral("移动"), [&](ReportPageSpec &page) { placed = TransferObjects(page, sel, places); });
    setSelection(placed);
}

QStringList DesignerCanvas::selectedNames() const
{
    QStringList names;
    for (const ObjectRef &ref : m_selection)
        names << m_doc->object(ref)->name;
    return names;
}

// Finds objects by name, which still works when their band or index has changed since
// selectedNames. The selection order follows the names, so the first name found gives the
// reference object. A name carried by several objects selects them all; if no name matches, the
// selection ends up empty.
void DesignerCanvas::selectNames(const QStringList &names)
{
    QList<ObjectRef> refs;
    for (const QString &name : names) {
        for (int b = -1; b < m_doc->page().bands.size(); ++b) {
            const QList<ReportObject> &list = m_doc->objectsOf(b);
            for (int i = 0; i < list.size(); ++i) {
                if (list.at(i).name == name)
                    refs.append({b, i});
            }
        }
    }
    setSelection(refs);
}

// Shifts by the given step without snapping, so an object off the grid stays off by the same
// amount. Objects keep their band even when they leave its box, unlike after a drag.
void DesignerCanvas::nudge(double dxMm, double dyMm, bool resize)
{
    const QList<ObjectRef> sel = m_selection;
    if (sel.isEmpty())
        return;
    m_doc->editPage(resize ? QStringLiteral("调整大小") : QStringLiteral("移动"), [&](ReportPageSpec &page) {
        if (resize)
            ResizeObjects(page, sel, MmToPx(dxMm), MmToPx(dyMm));
        else
            MoveObjects(page, sel, MmToPx(dxMm), MmToPx(dyMm));
    });
}

void DesignerCanvas::deleteSelection()
{
    const QList<ObjectRef> sel = m_selection;
    if (sel.isEmpty())
        return;
    // Cleared before the edit, since after it an old index can name a neighbour: with object 0 of
    // three deleted, index 0 is still valid but means the former object 1.
    m_selection.clear();
    m_doc->editPage(QStringLiteral("删除"), [&](ReportPageSpec &page) { DeleteObjects(page, sel); });
    emit selectionChanged();
}

void DesignerCanvas::keyPressEvent(QKeyEvent *event)
{
    const bool fine = event->modifiers() & Qt::ControlModifier;
    // Ctrl gives 0.1 mm steps and wins over the grid; without a grid the step is 1 mm. Shift turns
    // the same keys into resizing, where right and down grow the object.
    const double step = fine ? 0.1 : m_gridMm > 0 ? m_gridMm : 1.0;
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left: nudge(-step, 0, resize); break;
    case Qt::Key_Right: nudge(step, 0, resize); break;
    case Qt::Key_Up: nudge(0, -step, resize); break;
    case Qt::Key_Down: nudge(0, step, resize); break;
    case Qt::Key_Delete: deleteSelection(); break;
    case Qt::Key_Escape:
        if (!m_selection.isEmpty()) {
            setSelection({});
            break;
        }
        // With nothing selected, Escape goes to the base class, which leaves the event unaccepted
        // so a parent widget can act on it, for example to close a dialog.
        [[fallthrough]];
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void DesignerCanvas::insertObject(ObjectKind kind)
{
    const int band = m_band;
    ReportObject o = DefaultObject(kind);
    o.name = m_doc->uniqueName(ObjectPrefix(kind));
    // Each new object a little lower and to the right of the last, so none hides another.
    const double offsetMm = 2 + 3 * (m_doc->objectsOf(band).size() % 8);
    const QSizeF size = NewObjectSizeMm(kind);
    // Offsets run 2, 5, 8 up to 23 mm and start over after eight objects, then snap: the third
    // gets 8 mm, or 10 on a 5 mm grid. In a band just the left side is staggered and the top is 0.
    o.geometry = QRectF(MmToPx(snap(offsetMm)), MmToPx(band < 0 ? snap(offsetMm) : 0), MmToPx(size.width()), MmToPx(size.height()));
    if (kind == ObjectKind::Barcode)
        o.expression = QStringLiteral("'123456'");
    int index = 0;
    m_doc->editPage(QStringLiteral("插入"), [&](ReportPageSpec &page) {
        QList<ReportObject> &list = ObjectListOf(page, band);
        if (band >= 0) {
            // A band grows to hold what is put in it.
            Band &b = page.bands[band];
            b.geometry.setHeight(qMax(b.geometry.height(), o.geometry.bottom()));
        }
        list.append(o);
        index = int(list.size()) - 1;
    });
    setSelection({{band, index}});
}

// Creates a text object bound to the field, with its top-left corner at the drop point, snapped
// and counted from the band's origin, or from the printable area's off the bands. A drop outside
// both changes nothing and returns false, so dropEvent leaves it unaccepted.
bool DesignerCanvas::dropField(const QString &dataSet, const QString &field, const QPointF &posMm)
{
    const int band = m_doc->bandAt(posMm);
    const QRectF area = m_doc->printableRectMm();
    if (band < 0 && !area.contains(posMm))
        return false;
    const QPointF origin = band < 0 ? area.topLeft() : m_doc->bandRectMm(band).topLeft();
    ReportObject o = DefaultObject(ObjectKind::Memo);
    o.name = m_doc->uniqueName(ObjectPrefix(ObjectKind::Memo));
    const QSizeF size = NewObjectSizeMm(ObjectKind::Memo);
    const QPointF at(snap(posMm.x() - origin.x()), snap(posMm.y() - origin.y()));
    o.geometry = QRectF(MmToPx(at.x()), MmToPx(at.y()), MmToPx(size.width()), MmToPx(size.height()));
    o.dataSetName = dataSet;
    o.dataField = field;
    // Orders and Total give [Orders."Total"]. Both names go into one arg call, so a %1 or %2
    // inside a name isn't replaced in turn.
    o.text = QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
    int index = 0;
    m_doc->editPage(QStringLiteral("插入字段"), [&](ReportPageSpec &page) {
        QList<ReportObject> &list = ObjectListOf(page, band);
        list.append(o);
        index = int(list.size()) - 1;
    });
    setSelection({{band, index}});
    return true;
}

// Qt sends no move or drop events for a drag whose enter event was not accepted, so the format is
// checked here already.
void DesignerCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(kFieldMime))
        event->acceptProposedAction();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(kFieldMime))
        event->acceptProposedAction();
}

void DesignerCanvas::dropEvent(QDropEvent *event)
{
    // The payload is two UTF-8 lines, data set and field; any other number of parts is refused.
    const QStringList parts = QString::fromUtf8(event->mimeData()->data(kFieldMime)).split(QLatin1Char('\n'));
    if (parts.size() == 2 && dropField(parts.at(0), parts.at(1), toMm(event->position())))
        event->acceptProposedAction();
}

} // namespace report
