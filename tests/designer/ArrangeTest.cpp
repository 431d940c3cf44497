/*
 * Checks the layout operations on selected report objects: aligning, distributing, sizing,
 * restacking, deleting and moving between bands. They change a page in place and name objects by
 * ObjectRef, a band index and an object index, with band -1 for the page itself. Object geometry
 * is relative to its band, so positions are compared through PageRectPx, which adds the band's
 * top. A ref is only a position, so operations that move objects return the new ones.
 */
#include "platform/report/TemplateAttributes.h"
#include "platform/report/designer/Arrange.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// A page with two bands; objects given as (band, left, top, width, height) in pixels.
ReportTemplate Page(const QList<std::tuple<int, QRectF>> &objects)
{
    // The new template must bring a page without bands, so that the two added below get the
    // indexes 0 and 1 the tests use.
    ReportTemplate t = DesignerDocument::NewTemplate();
    // The second band's top of 200 makes band and page coordinates differ, so mixing them up shows
    // in the results.
    for (double top : {0.0, 200.0}) {
        Band b;
        b.geometry = QRectF(0, top, 700, 100);
        t.pages[0].bands.append(b);
    }
    int n = 0;
    for (const auto &[band, g] : objects) {
        ReportObject o = DefaultObject(ObjectKind::Memo);
        // Names count up over both bands in the order given, so a test can tell which object ended
        // up where.
        o.name = QStringLiteral("M%1").arg(++n);
        o.geometry = g;
        t.pages[0].bands[band].objects.append(o);
    }
    return t;
}

} // namespace

TEST(Arrange, AlignToTheFirstSelectedAcrossBands)
{
    struct Case {
        AlignEdge edge;
        QRectF expectedPageRect; // of the second object, pixels from the printable area
    };
    // On the page the reference spans 10 to 110 across and 20 to 60 down; the other object is 40
    // by 20 at (300, 250). Right gives 110 - 40 = 70, Bottom 60 - 20 = 40, HorizontalCentre 60 -
    // 20 = 40 and VerticalCentre 40 - 10 = 30. Just one coordinate changes per edge.
    const Case cases[] = {
        {AlignEdge::Left, QRectF(10, 250, 40, 20)},
        {AlignEdge::Right, QRectF(70, 250, 40, 20)},
        {AlignEdge::Top, QRectF(300, 20, 40, 20)},
        {AlignEdge::Bottom, QRectF(300, 40, 40, 20)},
        {AlignEdge::HorizontalCentre, QRectF(40, 250, 40, 20)},
        {AlignEdge::VerticalCentre, QRectF(300, 30, 40, 20)},
    };
    for (const Case &c : cases) {
        ReportTemplate t = Page({{0, QRectF(10, 20, 100, 40)}, {1, QRectF(300, 50, 40, 20)}});
        // List order matters, as the first ref is the reference. For Top the second object moves
        // above its own band, to a stored top of 20 - 200 = -180, and still belongs to that band.
        AlignObjects(t.pages[0], {{0, 0}, {1, 0}}, c.edge);
        EXPECT_EQ(PageRectPx(t.pages[0], {1, 0}), c.expectedPageRect) << int(c.edge);
        EXPECT_EQ(PageRectPx(t.pages[0], {0, 0}), QRectF(10, 20, 100, 40)); // the reference stays
    }
}

TEST(Arrange, DistributeLeavesTheOutermostAndEqualisesTheGaps)
{
    ReportTemplate t = Page({{0, QRectF(0, 0, 10, 10)}, {0, QRectF(15, 0, 30, 10)}, {0, QRectF(90, 0, 10, 10)}});
    // The refs are out of order, so the outermost objects must be found by position. The widths
    // add up to 50 in a span of 100, leaving 50 for two gaps, and the middle object starts at 10 +
    // 25 = 35.
    DistributeObjects(t.pages[0], {{0, 2}, {0, 0}, {0, 1}}, Spread::Horizontal);
    EXPECT_EQ(PageRectPx(t.pages[0], {0, 0}).left(), 0);
    EXPECT_EQ(PageRectPx(t.pages[0], {0, 1}).left(), 35); // gaps of 25 on both sides
    EXPECT_EQ(PageRectPx(t.pages[0], {0, 2}).left(), 90);
}

TEST(Arrange, SizeDeleteAndRestack)
{
    ReportTemplate t = Page({{0, QRectF(0, 0, 50, 12)}, {0, QRectF(0, 20, 10, 30)}, {1, QRectF(0, 0, 5, 5)}});
    // The first ref gives the width, 50; each object keeps its own height.
    MatchSize(t.pages[0], {{0, 0}, {0, 1}, {1, 0}}, SizeMatch::Width);
    EXPECT_EQ(t.pages[0].bands[1].objects[0].geometry.size(), QSizeF(50, 5));
    // The object is 50 by 30 by now, so taking off 100 each way would turn both sizes negative;
    // they stop at 0.
    ResizeObjects(t.pages[0], {{0, 1}}, -100, -100);
    EXPECT_EQ(t.pages[0].bands[0].objects[1].geometry.size(), QSizeF(0, 0)); // never inside out

    // With true the object moves towards the end of its band's list, with false towards the start.
    // The result holds its new position, which the next call needs.
    const QList<ObjectRef> placed = RestackObjects(t.pages[0], {{0, 0}}, true);
    EXPECT_EQ(placed, QList<ObjectRef>{(ObjectRef{0, 1})});
    EXPECT_EQ(t.pages[0].bands[0].objects[1].name, QStringLiteral("M1"));
    RestackObjects(t.pages[0], {{0, 1}}, false);
    EXPECT_EQ(t.pages[0].bands[0].objects[0].name, QStringLiteral("M1"));

    DeleteObjects(t.pages[0], {{0, 1}, {1, 0}, {0, 0}});
    EXPECT_TRUE(t.pages[0].bands[0].objects.isEmpty());
    EXPECT_TRUE(t.pages[0].bands[1].objects.isEmpty());
}

TEST(Arrange, TransferMovesObjectsBetweenBandsAndThePageKeepingTheOthersInOrder)
{
    ReportTemplate t = Page({{0, QRectF(0, 0, 50, 12)}, {0, QRectF(60, 0, 10, 10)}, {1, QRectF(0, 0, 5, 5)}});
    ReportPageSpec &page = t.pages[0];
    // Refs and places are paired by position: M1 goes to band 1 and M3 from there to the page. M3
    // leaves band 1 in the same call, so M1 ends at index 0 and not 1.
    const QList<ObjectRef> placed =
        TransferObjects(page, {{0, 0}, {1, 0}}, {ObjectPlace{1, QPointF(7, 8)}, ObjectPlace{-1, QPointF(30, 40)}});
    EXPECT_EQ(placed, (QList<ObjectRef>{{1, 0}, {-1, 0}}));
    ASSERT_EQ(page.bands[0].objects.size(), 1);
    EXPECT_EQ(page.bands[0].objects[0].name, QStringLiteral("M2"));
    ASSERT_EQ(page.bands[1].objects.size(), 1);
    EXPECT_EQ(page.bands[1].objects[0].name, QStringLiteral("M1"));
    EXPECT_EQ(page.bands[1].objects[0].geometry, QRectF(7, 8, 50, 12));
    ASSERT_EQ(page.objects.size(), 1);
    EXPECT_EQ(page.objects[0].name, QStringLiteral("M3"));
    EXPECT_EQ(page.objects[0].geometry, QRectF(30, 40, 5, 5));
    // Positions across bands follow the tops the bands are laid out at, not the stored ones.
    EXPECT_EQ(PageRectPx(page, {1, 0}, {0, 100}), QRectF(7, 108, 50, 12));
    // Without given tops the band's stored top counts: 200 + 8 = 208, against 100 + 8 = 108 above.
    EXPECT_EQ(PageRectPx(page, {1, 0}), QRectF(7, 208, 50, 12));
}
