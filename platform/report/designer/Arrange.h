#pragma once

#include "platform/report/designer/DesignerDocument.h"

// Geometry edits on a selection of objects of one page, in the file's pixels. Alignment and sizing
// take the first object of the selection as the reference, as drawing programs do.
namespace report {

enum class AlignEdge { Left, Right, Top, Bottom, HorizontalCentre, VerticalCentre };
enum class SizeMatch { Width, Height };
enum class Spread { Horizontal, Vertical };

// Where each band of the page starts, in pixels below the printable area's top, as the page prints
// (the designer's layout); bands it leaves out start at their stored top.
using BandTops = QList<double>;

// An object's box in pixels from the printable area's top-left corner (its band's offset added).
QRectF PageRectPx(const ReportPageSpec &page, const ObjectRef &ref, const BandTops &tops = {});

void MoveObjects(ReportPageSpec &page, const QList<ObjectRef> &refs, double dxPx, double dyPx);
// Changes width and height; neither goes below zero (a straight line has no height).
void ResizeObjects(ReportPageSpec &page, const QList<ObjectRef> &refs, double dwPx, double dhPx);
void AlignObjects(ReportPageSpec &page, const QList<ObjectRef> &refs, AlignEdge edge, const BandTops &tops = {});
void MatchSize(ReportPageSpec &page, const QList<ObjectRef> &refs, SizeMatch what);
// Equal gaps between the objects, the outermost two staying where they are.
void DistributeObjects(ReportPageSpec &page, const QList<ObjectRef> &refs, Spread spread, const BandTops &tops = {});
// Removes the objects; references to other objects of the same lists become stale.
void DeleteObjects(ReportPageSpec &page, QList<ObjectRef> refs);
// Moves the objects to the end (drawn last, on top) or the start of their lists. Returns where
// they are afterwards.
QList<ObjectRef> RestackObjects(ReportPageSpec &page, QList<ObjectRef> refs, bool toFront);
// Moves each object to the band (-1: the page itself) and position (pixels from that band's
// origin) given for it, at the end of the band's list. Returns where they are afterwards.
struct ObjectPlace {
    int band = -1;
    QPointF topLeftPx;
};
QList<ObjectRef> TransferObjects(ReportPageSpec &page, const QList<ObjectRef> &refs, const QList<ObjectPlace> &places);

} // namespace report
