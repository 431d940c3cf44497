#pragma once

#include "platform/report/designer/DesignerDocument.h"

// Geometry edits on a selection of objects, in the file's pixels. Alignment and sizing take the
// first object of the selection as the reference, as drawing programs do.
namespace report {

enum class AlignEdge { Left, Right, Top, Bottom, HorizontalCentre, VerticalCentre };
enum class SizeMatch { Width, Height };
enum class Spread { Horizontal, Vertical };

// An object's box in pixels from the printable area's top-left corner (its band's offset added).
QRectF PageRectPx(const ReportTemplate &templ, const ObjectRef &ref);

void MoveObjects(ReportTemplate &templ, const QList<ObjectRef> &refs, double dxPx, double dyPx);
// Changes width and height; neither goes below zero (a straight line has no height).
void ResizeObjects(ReportTemplate &templ, const QList<ObjectRef> &refs, double dwPx, double dhPx);
void AlignObjects(ReportTemplate &templ, const QList<ObjectRef> &refs, AlignEdge edge);
void MatchSize(ReportTemplate &templ, const QList<ObjectRef> &refs, SizeMatch what);
// Equal gaps between the objects, the outermost two staying where they are.
void DistributeObjects(ReportTemplate &templ, const QList<ObjectRef> &refs, Spread spread);
// Removes the objects; references to other objects of the same lists become stale.
void DeleteObjects(ReportTemplate &templ, QList<ObjectRef> refs);
// Moves the objects to the end (drawn last, on top) or the start of their lists. Returns where
// they are afterwards.
QList<ObjectRef> RestackObjects(ReportTemplate &templ, QList<ObjectRef> refs, bool toFront);

} // namespace report
