/*
 * Checks that TextLayoutCache paints just what QPainter::drawText paints, by recording the calls
 * that reach the paint engine instead of comparing pixels. Draw puts one TextItem on a recording
 * device, either through the cache or through the painter, and returns the list of calls. The main
 * test compares both lists for each pairing of text and font, and the other hands the cache items
 * it has to decline.
 */
#include "platform/report/Fonts.h"
#include "platform/report/RendererText.h"
#include "platform/report/TextLayoutCache.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Writes down every text run and clip change a painter hands its device, so two ways of drawing
// can be compared exactly, the clipped-away lines of a PDF included.
class RecordingEngine : public QPaintEngine
{
public:
    QStringList calls;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void updateState(const QPaintEngineState &state) override
    {
        // Only clip changes are noted. Other state, such as pen or font, may be set in a different
        // order by the two ways of drawing without making the lists differ.
        if (state.state() & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled))
            calls << QStringLiteral("clip %1 %2").arg(state.isClipEnabled()).arg(Describe(painter()->clipBoundingRect()));
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // Positions and widths are fixed to six decimals, so even a small shift changes the
        // string. The font key makes a different face, size or style show up as well.
        calls << QStringLiteral("text %1,%2 %3 %4 %5")
                     .arg(p.x(), 0, 'f', 6)
                     .arg(p.y(), 0, 'f', 6)
                     .arg(item.width(), 0, 'f', 6)
                     .arg(item.font().key(), item.text());
    }

private:
    static QString Describe(const QRectF &r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
};

class RecordingDevice : public QPaintDevice
{
public:
    RecordingEngine engine;
    // The function is const but has to hand out a writable engine, and the engine is a plain
    // member.
    QPaintEngine *paintEngine() const override { return const_cast<RecordingEngine *>(&engine); }

protected:
    // The values must agree with each other, as font sizes in points are turned into pixels
    // through the resolution: 100000 pixels at 1200 dpi are 100000 / 1200 * 25.4 = 2116.7 mm,
    // given as 2116.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: case PdmHeight: return 100000;
        case PdmWidthMM: case PdmHeightMM: return 2116;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 1200;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }
};

struct Case {
    const char *text;
    int alignment;
    bool wordWrap;
    QSizeF boxMm;
};

// tookCache is written only when cached is true and then holds the answer of the second pass. If
// the cache declines, drawText steps in, so the returned list alone does not tell which way was
// taken.
QStringList Draw(const TextItem &item, bool cached, bool *tookCache)
{
    RecordingDevice device;
    TextLayoutCache cache;
    QPainter painter(&device);
    // The uneven scale and the fractional box position below bring out rounding differences that
    // whole numbers would hide.
    painter.scale(0.47, 0.47);
    const QRectF box(1234.5, 987.25, item.rectMm.width() * kTextUnitsPerMm, item.rectMm.height() * kTextUnitsPerMm);
    painter.setFont(LayoutFont(item.font));
    painter.setPen(item.color);
    // Twice, so the second drawing comes from the cache.
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass is drawn 5000 units lower, so a cached layout has to follow the box and
        // may not keep the position of its first use.
        if (!cached || !(*tookCache = cache.draw(painter, item, box.translated(0, pass * 5000))))
            painter.drawText(box.translated(0, pass * 5000), TextFlags(item), item.text);
    }
    painter.end();
    return device.engine.calls;
}

} // namespace

TEST(TextLayoutCache, DrawsWhatDrawTextDraws)
{
    InstallFontSubstitutions();
    // The boxes range from roomy to too small, down to half a millimetre square, to cover
    // wrapping, overflow and clipping. The texts bring in both kinds of line break, a tab and
    // trailing spaces.
    const Case cases[] = {
        {"付款日期：", Qt::AlignLeft | Qt::AlignTop, true, {30, 5}},
        {"上海浦江建材有限公司123", Qt::AlignRight | Qt::AlignVCenter, true, {20, 5}},
        {"上海浦江建材有限公司123", Qt::AlignHCenter | Qt::AlignBottom, false, {20, 5}},
        {"12,345.60", Qt::AlignRight | Qt::AlignVCenter, false, {25, 5}},
        {"Several words that wrap onto more lines than the box holds", Qt::AlignLeft | Qt::AlignTop, true, {20, 6}},
        {"Several words that wrap onto more lines than the box holds", Qt::AlignHCenter | Qt::AlignVCenter, true, {20, 30}},
        {"Justified text over several lines of a narrow box, last line left", Qt::AlignJustify | Qt::AlignTop, true, {25, 40}},
        {"第一行\r\n第二行\n第三行\twith tab  ", Qt::AlignRight | Qt::AlignBottom, true, {30, 20}},
        {"trailing spaces   ", Qt::AlignRight | Qt::AlignTop, false, {30, 5}},
        {"第一联存根", Qt::AlignHCenter | Qt::AlignVCenter, true, {6, 19}},
        {"x", Qt::AlignLeft | Qt::AlignTop, true, {0.5, 0.5}},
    };
    const char *families[] = {"宋体", "Arial", "黑体"};
    for (const Case &c : cases) {
        for (const char *family : families) {
            TextItem item;
            item.text = QString::fromUtf8(c.text);
            item.font = QFont(SubstituteFontFamily(QString::fromUtf8(family)));
            item.font.setPointSizeF(9);
            item.alignment = Qt::Alignment(c.alignment);
            item.wordWrap = c.wordWrap;
            item.rectMm = QRectF(QPointF(), c.boxMm);
            bool tookCache = false;
            const QStringList expected = Draw(item, false, &tookCache);
            const QStringList actual = Draw(item, true, &tookCache);
            // Needed because of the fallback in Draw: a cache that declined everything would still
            // give equal lists.
            EXPECT_TRUE(tookCache) << c.text;
            EXPECT_EQ(actual, expected) << c.text << " in " << family;
            // Two empty lists would be equal too, so this makes sure something was drawn at all.
            EXPECT_FALSE(expected.isEmpty());
        }
    }
}

TEST(TextLayoutCache, LeavesDecoratedAndRotatedTextsToThePainter)
{
    TextItem underlined;
    underlined.text = QStringLiteral("abc");
    underlined.font.setUnderline(true);
    TextItem rotated;
    rotated.text = QStringLiteral("abc");
    rotated.rotation = 90;
    TextItem empty;
    RecordingDevice device;
    QPainter painter(&device);
    TextLayoutCache cache;
    for (const TextItem &item : {underlined, rotated, empty})
        EXPECT_FALSE(cache.draw(painter, item, QRectF(0, 0, 1000, 1000)));
    // Declining must leave no trace, not even a clip change, because the caller then draws the
    // text itself on the same painter.
    EXPECT_TRUE(device.engine.calls.isEmpty());
}
