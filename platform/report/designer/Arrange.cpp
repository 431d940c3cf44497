#include "platform/report/designer/Arrange.h"

#include <algorithm>

namespace report {

namespace {

QPointF BandOffsetPx(const ReportTemplate &templ, int band)
{
    return band < 0 ? QPointF() : templ.pages.first().bands.at(band).geometry.topLeft();
}

// Moves the object so its page box starts at topLeft.
void PlaceAt(ReportTemplate &templ, const ObjectRef &ref, const QPointF &topLeft)
{
    ObjectAt(templ, ref).geometry.moveTopLeft(topLeft - BandOffsetPx(templ, ref.band));
}

bool ByListPosition(const ObjectRef &a, const ObjectRef &b)
{
    return a.band != b.band ? a.band < b.band : a.index < b.index;
}

} // namespace

QRectF PageRectPx(const ReportTemplate &templ, const ObjectRef &ref)
{
    const ReportTemplate &t = templ;
    const ReportPageSpec &p = t.pages.first();
    const ReportObject &o = ref.band < 0 ? p.objects.at(ref.index) : p.bands.at(ref.band).objects.at(ref.index);
    return o.geometry.translated(BandOffsetPx(templ, ref.band));
}

void MoveObjects(ReportTemplate &templ, const QList<ObjectRef> &refs, double dxPx, double dyPx)
{
    for (const ObjectRef &ref : refs)
        ObjectAt(templ, ref).geometry.translate(dxPx, dyPx);
}

void ResizeObjects(ReportTemplate &templ, const QList<ObjectRef> &refs, double dwPx, double dhPx)
{
    for (const ObjectRef &ref : refs) {
        QRectF &g = ObjectAt(templ, ref).geometry;
        g.setWidth(qMax(0.0, g.width() + dwPx));
        g.setHeight(qMax(0.0, g.height() + dhPx));
    }
}

void AlignObjects(ReportTemplate &templ, const QList<ObjectRef> &refs, AlignEdge edge)
{
    if (refs.size() < 2)
        return;
    const QRectF anchor = PageRectPx(templ, refs.first());
    for (const ObjectRef &ref : refs.mid(1)) {
        QRectF r = PageRectPx(templ, ref);
        switch (edge) {
        case AlignEdge::Left: r.moveLeft(anchor.left()); break;
        case AlignEdge::Right: r.moveRight(anchor.right()); break;
        case AlignEdge::Top: r.moveTop(anchor.top()); break;
        case AlignEdge::Bottom: r.moveBottom(anchor.bottom()); break;
        case AlignEdge::HorizontalCentre: r.moveLeft(anchor.center().x() - r.width() / 2); break;
        case AlignEdge::VerticalCentre: r.moveTop(anchor.center().y() - r.height() / 2); break;
        }
        PlaceAt(templ, ref, r.topLeft());
    }
}

void MatchSize(ReportTemplate &templ, const QList<ObjectRef> &refs, SizeMatch what)
{
    if (refs.isEmpty())
        return;
    const QSizeF size = ObjectAt(templ, refs.first()).geometry.size();
    for (const ObjectRef &ref : refs.mid(1)) {
        QRectF &g = ObjectAt(templ, ref).geometry;
        if (what == SizeMatch::Width)
            g.setWidth(size.width());
        else
            g.setHeight(size.height());
    }
}

void DistributeObjects(ReportTemplate &templ, const QList<ObjectRef> &refs, Spread spread)
{
    if (refs.size() < 3)
        return;
    const bool horizontal = spread == Spread::Horizontal;
    QList<ObjectRef> sorted = refs;
    auto start = [&](const ObjectRef &r) {
        const QRectF g = PageRectPx(templ, r);
        return horizontal ? g.left() : g.top();
    };
    auto extent = [&](const ObjectRef &r) {
        const QRectF g = PageRectPx(templ, r);
        return horizontal ? g.width() : g.height();
    };
    std::stable_sort(sorted.begin(), sorted.end(), [&](const ObjectRef &a, const ObjectRef &b) { return start(a) < start(b); });
    const double first = start(sorted.first());
    const double end = start(sorted.last()) + extent(sorted.last());
    double used = 0;
    for (const ObjectRef &r : sorted)
        used += extent(r);
    const double gap = (end - first - used) / (sorted.size() - 1);
    double pos = first;
    for (const ObjectRef &r : sorted) {
        QRectF g = PageRectPx(templ, r);
        if (horizontal)
            g.moveLeft(pos);
        else
            g.moveTop(pos);
        PlaceAt(templ, r, g.topLeft());
        pos += extent(r) + gap;
    }
}

void DeleteObjects(ReportTemplate &templ, QList<ObjectRef> refs)
{
    // From the last index down, so the earlier indexes stay valid.
    std::sort(refs.begin(), refs.end(), ByListPosition);
    for (auto it = refs.crbegin(); it != refs.crend(); ++it)
        ObjectListOf(templ, it->band).removeAt(it->index);
}

QList<ObjectRef> RestackObjects(ReportTemplate &templ, QList<ObjectRef> refs, bool toFront)
{
    std::sort(refs.begin(), refs.end(), ByListPosition);
    QList<ObjectRef> placed;
    QHash<int, QList<ReportObject>> taken;
    for (auto it = refs.crbegin(); it != refs.crend(); ++it)
        taken[it->band].prepend(ObjectListOf(templ, it->band).takeAt(it->index));
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        QList<ReportObject> &list = ObjectListOf(templ, it.key());
        for (qsizetype i = 0; i < it.value().size(); ++i) {
            const int index = toFront ? int(list.size()) : int(i);
            list.insert(index, it.value().at(i));
            placed.append({it.key(), index});
        }
    }
    return placed;
}

} // namespace report
