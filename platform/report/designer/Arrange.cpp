/*
 * Edits the objects of a report page in place, for one object or a selection at a time. An
 * object's geometry is kept relative to its band, so work that compares objects across bands goes
 * through page coordinates: PageRectPx adds the band's offset and PlaceAt takes it off again. An
 * ObjectRef is a band and a list index, so removing or reordering objects makes older refs stale;
 * RestackObjects and TransferObjects therefore return fresh ones.
 */
#include "platform/report/designer/Arrange.h"

#include <algorithm>

namespace report {

namespace {

QPointF BandOffsetPx(const ReportPageSpec &page, const BandTops &tops, int band)
{
    // A negative band means the page's own object list, whose geometry is already in page
    // coordinates.
    if (band < 0)
        return QPointF();
    const QRectF g = page.bands.at(band).geometry;
    // A band without an entry in tops falls back to its own geometry; the left edge comes from
    // there in either case.
    return QPointF(g.left(), tops.value(band, g.top()));
}

// Moves the object so its page box starts at topLeft.
void PlaceAt(ReportPageSpec &page, const BandTops &tops, const ObjectRef &ref, const QPointF &topLeft)
{
    ObjectAt(page, ref).geometry.moveTopLeft(topLeft - BandOffsetPx(page, tops, ref.band));
}

bool ByListPosition(const ObjectRef &a, const ObjectRef &b)
{
    return a.band != b.band ? a.band < b.band : a.index < b.index;
}

} // namespace

QRectF PageRectPx(const ReportPageSpec &page, const ObjectRef &ref, const BandTops &tops)
{
    const ReportObject &o = ref.band < 0 ? page.objects.at(ref.index) : page.bands.at(ref.band).objects.at(ref.index);
    return o.geometry.translated(BandOffsetPx(page, tops, ref.band));
}

void MoveObjects(ReportPageSpec &page, const QList<ObjectRef> &refs, double dxPx, double dyPx)
{
    // A shift is the same in band and page coordinates, so no offset is needed.
    for (const ObjectRef &ref : refs)
        ObjectAt(page, ref).geometry.translate(dxPx, dyPx);
}

void ResizeObjects(ReportPageSpec &page, const QList<ObjectRef> &refs, double dwPx, double dhPx)
{
    for (const ObjectRef &ref : refs) {
        QRectF &g = ObjectAt(page, ref).geometry;
        // Width and height stop at zero, so a large negative delta cannot turn the rectangle
        // inside out; the top-left corner stays put.
        g.setWidth(qMax(0.0, g.width() + dwPx));
        g.setHeight(qMax(0.0, g.height() + dhPx));
    }
}

void AlignObjects(ReportPageSpec &page, const QList<ObjectRef> &refs, AlignEdge edge, const BandTops &tops)
{
    if (refs.size() < 2)
        return;
    // The first ref is the anchor and does not move, so the order of refs matters.
    const QRectF anchor = PageRectPx(page, refs.first(), tops);
    for (const ObjectRef &ref : refs.mid(1)) {
        QRectF r = PageRectPx(page, ref, tops);
        switch (edge) {
        case AlignEdge::Left: r.moveLeft(anchor.left()); break;
        case AlignEdge::Right: r.moveRight(anchor.right()); break;
        case AlignEdge::Top: r.moveTop(anchor.top()); break;
        case AlignEdge::Bottom: r.moveBottom(anchor.bottom()); break;
        // An anchor from 10 to 110 has its centre at 60, so an object 40 wide gets its left edge
        // at 40.
        case AlignEdge::HorizontalCentre: r.moveLeft(anchor.center().x() - r.width() / 2); break;
        case AlignEdge::VerticalCentre: r.moveTop(anchor.center().y() - r.height() / 2); break;
        }
        PlaceAt(page, tops, ref, r.topLeft());
    }
}

void MatchSize(ReportPageSpec &page, const QList<ObjectRef> &refs, SizeMatch what)
{
    if (refs.isEmpty())
        return;
    const QSizeF size = ObjectAt(page, refs.first()).geometry.size();
    for (const ObjectRef &ref : refs.mid(1)) {
        QRectF &g = ObjectAt(page, ref).geometry;
        if (what == SizeMatch::Width)
            g.setWidth(size.width());
        else
            g.setHeight(size.height());
    }
}

void DistributeObjects(ReportPageSpec &page, const QList<ObjectRef> &refs, Spread spread, const BandTops &tops)
{
    if (refs.size() < 3)
        return;
    const bool horizontal = spread == Spread::Horizontal;
    QList<ObjectRef> sorted = refs;
    auto start = [&](const ObjectRef &r) {
        const QRectF g = PageRectPx(page, r, tops);
        return horizontal ? g.left() : g.top();
    };
    auto extent = [&](const ObjectRef &r) {
        const QRectF g = PageRectPx(page, r, tops);
        return horizontal ? g.width() : g.height();
    };
    // Objects with equal starts keep their selection order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const ObjectRef &a, const ObjectRef &b) { return start(a) < start(b); });
    const double first = start(sorted.first());
    const double end = start(sorted.last()) + extent(sorted.last());
    double used = 0;
    for (const ObjectRef &r : sorted)
        used += extent(r);
    // The first and last objects keep their places. Starts 0, 15, 60 with widths 10, 20, 10 give
    // (70 - 0 - 40) / 2 = 15, so the middle one moves to 25. The gap is negative when the objects
    // need more room than the span has.
    const double gap = (end - first - used) / (sorted.size() - 1);
    double pos = first;
    for (const ObjectRef &r : sorted) {
        QRectF g = PageRectPx(page, r, tops);
        if (horizontal)
            g.moveLeft(pos);
        else
            g.moveTop(pos);
        PlaceAt(page, tops, r, g.topLeft());
        pos += extent(r) + gap;
    }
}

void DeleteObjects(ReportPageSpec &page, QList<ObjectRef> refs)
{
    // From the last index down, so the earlier indexes stay valid.
    std::sort(refs.begin(), refs.end(), ByListPosition);
    for (auto it = refs.crbegin(); it != refs.crend(); ++it)
        ObjectListOf(page, it->band).removeAt(it->index);
}

QList<ObjectRef> RestackObjects(ReportPageSpec &page, QList<ObjectRef> refs, bool toFront)
{
    std::sort(refs.begin(), refs.end(), ByListPosition);
    QList<ObjectRef> placed;
    QHash<int, QList<ReportObject>> taken;
    // Taking from the highest index down keeps the remaining indexes valid; prepending restores
    // the original order.
    for (auto it = refs.crbegin(); it != refs.crend(); ++it)
        taken[it->band].prepend(ObjectListOf(page, it->band).takeAt(it->index));
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        QList<ReportObject> &list = ObjectListOf(page, it.key());
        for (qsizetype i = 0; i < it.value().size(); ++i) {
            // Taking B and D from A B C D leaves A C; to the front gives A C B D (indexes 2, 3),
            // to the back B D A C (0, 1).
            const int index = toFront ? int(list.size()) : int(i);
            list.insert(index, it.value().at(i));
            placed.append({it.key(), index});
        }
    }
    return placed;
}

QList<ObjectRef> TransferObjects(ReportPageSpec &page, const QList<ObjectRef> &refs, const QList<ObjectPlace> &places)
{
    QList<ReportObject> moved;
    // Copied before the deletion, while the refs still point at the right objects.
    for (const ObjectRef &ref : refs)
        moved << ObjectAt(page, ref);
    DeleteObjects(page, refs);
    QList<ObjectRef> placed;
    for (qsizetype i = 0; i < moved.size(); ++i) {
        const ObjectPlace &to = places.at(i);
        // Written straight into the geometry, so the place is relative to the target band; places
        // runs parallel to refs.
        moved[i].geometry.moveTopLeft(to.topLeftPx);
        QList<ReportObject> &list = ObjectListOf(page, to.band);
        list.append(moved.at(i));
        placed.append({to.band, int(list.size()) - 1});
    }
    return placed;
}

} // namespace report
