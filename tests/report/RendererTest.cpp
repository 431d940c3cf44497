/*
 * Checks what becomes of a report on its way to pixels, at three depths. Some tests paint a
 * prepared page into an image at 96 dots per inch and measure the dark pixels; others stop at the
 * prepared items and count the rectangles, lines, pictures and texts that barcodes, check boxes
 * and pictures turn into; the rest call the barcode, font and RTF helpers directly. Positions are
 * in millimetres on the paper and are turned into pixels with one shared factor, so the painter
 * and the expectations use the same scale.
 */
#include "ReportTestHelpers.h"

#include "platform/report/Barcode.h"
#include "platform/report/Fonts.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/RendererRtf.h"
#include "platform/report/RendererText.h"

#include <QBuffer>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace report;

namespace {

constexpr double kDpi = 96;
// About 3.78 pixels to the millimetre, so 20 mm lies at 75.6 pixels. Exact positions therefore
// fall between pixels, and the tests compare with a tolerance.
constexpr double kDotsPerMm = kDpi / 25.4;

QImage Render(const PreparedPage &page)
{
    QImage image(qRound(page.paperMm.width() * kDotsPerMm), qRound(page.paperMm.height() * kDotsPerMm), QImage::Format_RGB32);
    // The image has to state its resolution, about 3780 dots per metre, because the painter turns
    // font sizes in points into pixels by it. With another value the text would no longer match
    // the millimetre scale.
    image.setDotsPerMeterX(qRound(kDpi / 0.0254));
    image.setDotsPerMeterY(qRound(kDpi / 0.0254));
    // A new QImage holds undefined pixels, so without the white fill the search for ink would find
    // leftovers.
    image.fill(Qt::white);
    QPainter painter(&image);
    RenderPage(painter, page, kDotsPerMm);
    return image;
}

// The box of the pixels darker than mid-grey inside `area`, in pixels.
QRect InkBox(const QImage &image, const QRect &area)
{
    // Joining a rectangle to a null one gives the rectangle itself, so the first dark pixel starts
    // the box and a null result means that there was no ink. The area has to lie inside the image.
    // Its right and bottom are the last pixels included, hence the loops run up to and including
    // them.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// A template whose one memo sits at 20 mm x 30 mm on the paper (no margins, no inner gaps).
Report MemoAt20By30(const QString &text, bool frame)
{
    ReportTemplate t;
    ReportPageSpec page;
    page.paperWidthMm = 100;
    page.paperHeightMm = 80;
    page.leftMarginMm = page.topMarginMm = page.rightMarginMm = page.bottomMarginMm = 0;
    // The memo is 40 mm x 15 mm, so its right edge lies at 60 mm and its bottom edge at 45 mm. It
    // is placed on the page itself and not in a band, so no band layout can move it.
    ReportObject memo = reporttest::Memo(QStringLiteral("M"), QRectF(MmToPx(20), MmToPx(30), MmToPx(40), MmToPx(15)), text);
    memo.gapX = memo.gapY = 0;
    memo.font.family = QStringLiteral("Arial");
    memo.font.height = -27;
    memo.frame.left = memo.frame.top = memo.frame.right = memo.frame.bottom = frame;
    page.objects << memo;
    t.pages << page;
    Report report;
    report.setReportTemplate(t);
    return report;
}

} // namespace

TEST(Renderer, FrameOfAMemoAt20By30LandsOnTheRightPixels)
{
    // The text is empty so that the frame is the only ink on the page.
    Report report = MemoAt20By30(QString(), true);
    ASSERT_EQ(report.prepare(), QString());
    const QImage image = Render(report.prepared().pages.first());
    const QRect ink = InkBox(image, image.rect());
    ASSERT_FALSE(ink.isNull());
    // The tolerance is 0.2 mm plus half a pixel, together about 0.33 mm or a little over one
    // pixel. That leaves room for the width of the line and for rounding.
    EXPECT_NEAR(ink.left() / kDotsPerMm, 20, 0.2 + 0.5 / kDotsPerMm);
    EXPECT_NEAR(ink.top() / kDotsPerMm, 30, 0.2 + 0.5 / kDotsPerMm);
    // The box ends at the last dark pixel, so one is added to get the outer edge of the ink.
    EXPECT_NEAR((ink.right() + 1) / kDotsPerMm, 60, 0.2 + 0.5 / kDotsPerMm);
    EXPECT_NEAR((ink.bottom() + 1) / kDotsPerMm, 45, 0.2 + 0.5 / kDotsPerMm);
}

TEST(Renderer, TextOfAMemoAt20By30StartsWhereTheFontPutsIt)
{
    Report report = MemoAt20By30(QStringLiteral("H"), false);
    ASSERT_EQ(report.prepare(), QString());
    const PreparedPage &page = report.prepared().pages.first();
    const auto *item = reporttest::FindText(page, QStringLiteral("H"));
    ASSERT_NE(item, nullptr);
    // With no margins and no gaps the text box has to start exactly where the memo does; the
    // tolerances below are for the painted glyph.
    EXPECT_EQ(item->rectMm.topLeft(), QPointF(20, 30));
    const QImage image = Render(page);
    const QRect ink = InkBox(image, image.rect());
    ASSERT_FALSE(ink.isNull());
    // Where the glyph's ink starts inside its box, from the font's own metrics.
    const QFontMetricsF metrics(LayoutFont(item->font));
    const QRectF glyph = metrics.boundingRect(QLatin1Char('H'));
    const double expectLeft = 20 + glyph.left() / kTextUnitsPerMm;
    // The metrics measure from the baseline, where the top of the glyph is negative. Adding the
    // ascent gives the distance from the top of the line to the ink: with an ascent of 90 units
    // and a glyph top of -70 the ink starts 20 units down.
    const double expectTop = 30 + (metrics.ascent() + glyph.top()) / kTextUnitsPerMm;
    EXPECT_NEAR(ink.left() / kDotsPerMm, expectLeft, 0.2 + 0.5 / kDotsPerMm);
    EXPECT_NEAR(ink.top() / kDotsPerMm, expectTop, 0.2 + 0.5 / kDotsPerMm);
    EXPECT_NEAR(ink.height() / kDotsPerMm, glyph.height() / kTextUnitsPerMm, 0.3);
}

TEST(Renderer, DrawsEveryPrimitive)
{
    // The page is put together by hand, so painting is tested without the layout in prepare.
    PreparedPage page;
    page.paperMm = QSizeF(60, 40);
    RectItem fill;
    fill.rectMm = QRectF(5, 5, 10, 10);
    fill.pen.style = Qt::NoPen;
    fill.fill = Qt::blue;
    page.items << fill;
    // The line is 1 mm thick, nearly four pixels, so the sample taken at its middle hits pure red
    // and not a blended edge.
    page.items << LineItem{QPointF(0, 30), QPointF(60, 30), Pen{Qt::red, 1.0, Qt::SolidLine}};
    ImageItem image;
    QImage green(4, 4, QImage::Format_RGB32);
    green.fill(Qt::green);
    image.image = green;
    image.rectMm = QRectF(40, 5, 10, 10);
    page.items << image;
    TextItem rotated;
    rotated.rectMm = QRectF(20, 5, 10, 20);
    rotated.text = QStringLiteral("竖排");
    rotated.rotation = 90;
    rotated.font = QFont(SubstituteFontFamily(QStringLiteral("宋体")));
    rotated.font.setPointSizeF(12);
    page.items << rotated;
    TextItem rich;
    rich.rectMm = QRectF(2, 32, 50, 8);
    rich.richText = true;
    rich.text = QStringLiteral("<b>粗体</b>");
    page.items << rich;

    const QImage out = Render(page);
    EXPECT_EQ(out.pixelColor(qRound(10 * kDotsPerMm), qRound(10 * kDotsPerMm)), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(qRound(45 * kDotsPerMm), qRound(10 * kDotsPerMm)), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(qRound(50 * kDotsPerMm), qRound(30 * kDotsPerMm)), QColor(Qt::red));
    // Red and blue also count as ink, their grey values being about 87 and 39, so the searched
    // areas must not touch the other items. The blue square ends at 15 mm and this area starts at
    // 20 mm.
    EXPECT_FALSE(InkBox(out, QRect(qRound(20 * kDotsPerMm), qRound(5 * kDotsPerMm), qRound(10 * kDotsPerMm), qRound(20 * kDotsPerMm))).isNull());
    // The red line reaches down to 30.5 mm and this area starts at 32 mm, so ink found here comes
    // from the rich text.
    EXPECT_FALSE(InkBox(out, QRect(qRound(2 * kDotsPerMm), qRound(32 * kDotsPerMm), qRound(30 * kDotsPerMm), qRound(7 * kDotsPerMm))).isNull());
}

TEST(Renderer, BarcodeCheckBoxAndPictureBecomePrimitives)
{
    ReportTemplate t;
    ReportPageSpec page;
    ReportObject barcode = reporttest::Memo(QStringLiteral("B"), QRectF(0, 0, 200, 60), QString());
    barcode.kind = ObjectKind::Barcode;
    // The barcode takes its value from an expression. The joined result ABC123 has to reach both
    // the bars and the text printed with them.
    barcode.expression = QStringLiteral("'ABC' + '123'");
    ReportObject check = reporttest::Memo(QStringLiteral("C"), QRectF(0, 100, 20, 20), QString());
    check.kind = ObjectKind::CheckBox;
    check.expression = QStringLiteral("2 > 1");
    page.objects << barcode << check;
    t.pages << page;
    Report report;
    report.setReportTemplate(t);
    ASSERT_EQ(report.prepare(), QString());
    int bars = 0, lines = 0;
    QStringList texts;
    for (const Item &item : report.prepared().pages.first().items) {
        if (const auto *r = std::get_if<RectItem>(&item); r && r->fill == QColor(Qt::black))
            ++bars;
        if (std::holds_alternative<LineItem>(item))
            ++lines;
        if (const auto *text = std::get_if<TextItem>(&item))
            texts << text->text;
    }
    const QList<int> modules = EncodeCode128(QStringLiteral("ABC123"));
    // The list alternates bar and space and begins and ends with a bar, so its length is odd. The
    // 31 elements of the code for 1234, for instance, give 16 bars.
    EXPECT_EQ(bars, (modules.size() + 1) / 2);
    EXPECT_EQ(lines, 2) << "a checked cross";
    EXPECT_EQ(texts, QStringList{QStringLiteral("ABC123")});
}

TEST(Barcode, Code128UsesSetCForDigitsAndEndsWithTheStopBar)
{
    // Start C (105), 12, 34, check (105 + 12 + 68) % 103 = 82, stop.
    const QList<int> digits = EncodeCode128(QStringLiteral("1234"));
    int total = 0;
    for (int m : digits)
        total += m;
    // Start, two digit pairs and check are four symbols of 11 modules, and the stop has 13, 57 in
    // all. Coding the digits one by one would take six symbols before the stop and make 79.
    EXPECT_EQ(total, 11 * 4 + 13);
    EXPECT_EQ(digits.mid(0, 6), (QList<int>{2, 1, 1, 2, 3, 2})); // start C
    // A symbol has six elements, so index 18 is the fourth symbol, after the start and the two
    // pairs.
    EXPECT_EQ(digits.mid(18, 6), (QList<int>{1, 2, 1, 2, 4, 1})); // check value 82
    EXPECT_TRUE(EncodeCode128(QString()).isEmpty());
}

TEST(Fonts, WindowsNamesMapToInstalledFonts)
{
    InstallFontSubstitutions();
    struct Row { const char *windows; const char *installed; };
    const Row rows[] = {{"宋体", "AR PL UMing CN"}, {"黑体", "Noto Sans CJK SC"}, {"楷体", "AR PL UKai CN"},
                        {"仿宋", "Noto Serif CJK SC"}, {"Tahoma", "Liberation Sans"}, {"Arial", "Liberation Sans"},
                        {"Times New Roman", "Liberation Serif"}};
    for (const Row &row : rows) {
        EXPECT_EQ(SubstituteFontFamily(QString::fromUtf8(row.windows)), QString::fromUtf8(row.installed)) << row.windows;
        // This asks which font is really picked when the Windows name is used directly. It depends
        // on the substitutions installed above and on the fonts being present on the machine.
        EXPECT_EQ(QFontInfo(QFont(QString::fromUtf8(row.windows))).family(), QString::fromUtf8(row.installed)) << row.windows;
    }
    // A name without a substitute comes back unchanged, not replaced by some default.
    EXPECT_EQ(SubstituteFontFamily(QStringLiteral("Some Unknown Face")), QStringLiteral("Some Unknown Face"));
}

TEST(Renderer, PicturesOfTheTemplateAreDecoded)
{
    QImage source(40, 20, QImage::Format_RGB32);
    source.fill(QColor(0, 0, 255));
    ReportTemplate t;
    ReportPageSpec page;
    for (const char *format : {"JPEG", "PNG"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        source.save(&buffer, format, 100);
        // The format's name serves as the object's name. The two pictures cover each other, which
        // does no harm because the items are inspected and not painted.
        ReportObject picture = reporttest::Memo(QString::fromLatin1(format), QRectF(0, 0, 80, 40), QString());
        picture.kind = ObjectKind::Picture;
        picture.imageData = bytes;
        page.objects << picture;
    }
    t.pages << page;
    Report report;
    report.setReportTemplate(t);
    ASSERT_EQ(report.prepare(), QString());
    int images = 0;
    for (const Item &item : report.prepared().pages.first().items) {
        if (const auto *image = std::get_if<ImageItem>(&item)) {
            // The decoded picture keeps its own 40 x 20 pixels; the 80 x 40 geometry of the object
            // must not resize it.
            EXPECT_EQ(image->image.size(), QSize(40, 20));
            const QColor c = image->image.pixelColor(20, 10);
            // JPEG is lossy, so the blue is checked with a margin.
            EXPECT_LT(c.red(), 10);
            EXPECT_GT(c.blue(), 245);
            ++images;
        }
    }
    EXPECT_EQ(images, 2);
}

TEST(RichText, RtfBecomesFormattedHtml)
{
    // The hex escapes are bytes of code page 936, two to a Chinese character, so they have to be
    // joined before decoding. The font size is in half points, 24 giving 12 pt, and colour 1 is
    // the first entry after the empty one that opens the colour table.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil \\'cb\\'ce\\'cc\\'e5;}}"
                           "{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\qc\\f0\\fs24 \\'c4\\'e3\\'ba\\'c3 "
                           "\\b bold\\b0\\par \\cf1\\i red\\i0  \\u8364?\\{x\\}}";
    const QString html = RtfToHtml(rtf);
    EXPECT_TRUE(html.contains(QStringLiteral("你好"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight:bold;")));
    EXPECT_TRUE(html.contains(QStringLiteral("color:#ff0000;")));
    EXPECT_TRUE(html.contains(QStringLiteral("font-size:12pt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("align=\"center\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("€{x}")));
    // The question mark after the euro code is the substitute for readers without Unicode, which
    // has to be skipped once the real character is taken.
    EXPECT_FALSE(html.contains(QStringLiteral("?")));
    EXPECT_FALSE(html.contains(QStringLiteral("fonttbl")));
    // Braces and backslashes are escaped because RTF uses them for its own syntax. The Chinese
    // character is U+5143, 20803 in decimal, followed by a question mark as its substitute.
    EXPECT_EQ(EscapeRtf(QStringLiteral("a{b}\\c元")), QStringLiteral("a\\{b\\}\\\\c\\u20803?"));
}

TEST(RichText, ExpressionsInsideTheDocumentAreFilledIn)
{
    ReportTemplate t;
    ReportPageSpec page;
    ReportObject rich = reporttest::Memo(QStringLiteral("R"), QRectF(0, 0, 300, 60), QString());
    rich.kind = ObjectKind::Rich;
    rich.rtf = "{\\rtf1\\ansi \\b [frxDBDataset1.\"name\"]\\b0}";
    page.objects << rich;
    t.pages << page;
    Report report;
    report.setReportTemplate(t);
    // The value holds braces on purpose. Put into the RTF unescaped they would be read as a group
    // and vanish from the text.
    report.setDataSet({QStringLiteral("frxDBDataset1"), {QStringLiteral("name")}, {{QStringLiteral("甲{乙}")}}});
    ASSERT_EQ(report.prepare(), QString());
    const QStringList texts = reporttest::Texts(report.prepared().pages.first());
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(QStringLiteral("甲{乙}"))) << texts.first().toStdString();
}
