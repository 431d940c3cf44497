#pragma once

#include "platform/report/PreparedReport.h"

#include <QHash>
#include <QTextLayout>
#include <memory>

// Laid-out texts kept for one painting run on one device. A print run repeats the same labels on
// every slip, and shaping a text is by far the dearest part of drawing it, so each distinct text is
// shaped once and its lines drawn again wherever it recurs. Drawing from the cache puts the same
// glyphs at the same places as QPainter::drawText with the item's flags.
namespace report {

class TextLayoutCache
{
public:
    // Draws item's text in boxUnits (in the painter's current coordinates) with the painter's current
    // font and pen, lineSpacing units added between its lines. Returns false, drawing nothing, for
    // texts the cache does not lay out itself.
    bool draw(QPainter &painter, const TextItem &item, const QRectF &boxUnits, qreal lineSpacing = 0);

private:
    struct Key {
        QFont font;
        QString text;
        QSizeF size;
        int flags = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qreal lineSpacing = 0;
        bool operator==(const Key &other) const
        {
            return flags == other.flags && direction == other.direction && size == other.size && lineSpacing == other.lineSpacing
                && text == other.text && font == other.font;
        }
    };
    friend size_t qHash(const Key &key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.text, key.font, key.size.width(), key.size.height(), key.flags);
    }

    // Offsets are from the box's top-left corner and added to it when drawing, so the sums are
    // the ones QPainter::drawText makes.
    struct Laid {
        std::unique_ptr<QTextLayout> layout;
        qreal width = 0;            // of the widest line
        qreal height = 0;           // of all lines
        qreal xOffset = 0;          // of the text block, for the clipping test
        qreal yOffset = 0;          // of the first line
        QList<qreal> lineX;         // of each line
    };

    static bool Cacheable(const TextItem &item);
    static std::unique_ptr<Laid> LayOut(const QFont &deviceFont, const QString &text, const QSizeF &size, int flags,
                                        Qt::LayoutDirection direction, qreal lineSpacing);

    // Bounded so a long run of all-different texts cannot grow it without end; the labels that
    // recur are laid out again once after each clearing.
    static constexpr int kMaxEntries = 4096;
    QHash<Key, std::shared_ptr<Laid>> m_entries;
};

} // namespace report
