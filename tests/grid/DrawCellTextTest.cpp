/*
 * Paints cell text into small off-screen images and inspects the pixels. One test draws each text
 * twice, with DrawCellText and with the painter's own drawText, and requires identical images. The
 * other checks that the columns beside the text rectangle stay white. Both use one helper, so
 * size, background, pen and rectangle are the same for each image.
 */
#include "platform/grid/DrawCellText.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A cell of 90 x 20 pixels painted with draw.
template <typename Draw>
QImage Painted(Draw draw)
{
    QImage image(90, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    // The rectangle covers x 2 to 87 of the 90 pixels, which leaves two columns on each side where
    // an overrun would show.
    draw(painter, QRect(2, 0, 86, 20));
    return image;
}

TEST(DrawCellText, ShowsWhatThePainterWouldShowCutWhereItMustBe)
{
    const struct {
        QString text;
        Qt::Alignment alignment;
    } cases[] = {
        {QStringLiteral("1,234.50"), Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("FK-20240305-0001"), Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("收款单位"), Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("北京某某科技发展有限公司第一分公司"), Qt::AlignLeft | Qt::AlignVCenter},  // cut
        {QStringLiteral("两\n行"), Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("上"), Qt::AlignLeft | Qt::AlignTop},
        {QStringLiteral("下"), Qt::AlignRight | Qt::AlignBottom},
        {QString(), Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QImage ours = Painted([&](QPainter &p, const QRect &r) { grid::DrawCellText(&p, r, c.alignment, c.text); });
        const QImage plain = Painted([&](QPainter &p, const QRect &r) {
            // The reference is shortened to the same 86 pixels, so a text that fits is compared
            // whole and a longer one with its ellipsis.
            p.drawText(r, int(c.alignment), QFontMetrics(p.font()).elidedText(c.text, Qt::ElideRight, r.width()));
        });
        EXPECT_EQ(ours, plain);
    }
}

TEST(DrawCellText, ALongTextEndsInAnEllipsisInsideTheCell)
{
    const QString text = QStringLiteral("北京某某科技发展有限公司第一分公司");
    const QImage image = Painted(
        [&](QPainter &p, const QRect &r) { grid::DrawCellText(&p, r, Qt::AlignLeft | Qt::AlignVCenter, text); });
    // Nothing is painted outside the cell's text rectangle.
    for (int y = 0; y < image.height(); ++y)
        for (int x : {0, 1, 88, 89})
            EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}

} // namespace
