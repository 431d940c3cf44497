/*
 * Draws the icon in code at six sizes, so it needs no image file.
 */
#include "core/shell/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

QIcon ProgramIcon()
{
    // Drawn at the first call and shared afterwards. QPixmap needs a living QGuiApplication, so
    // that call must come after its construction.
    static const QIcon icon = [] {
        QIcon made;
        for (const int side : {16, 24, 32, 48, 64, 128}) {
            QPixmap tile(side, side);
            tile.fill(Qt::transparent);
            QPainter painter(&tile);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x1e, 0x5a, 0xa8));
            painter.drawRoundedRect(QRectF(0, 0, side, side), side / 6.0, side / 6.0);
            QFont font(QStringLiteral("黑体"));
            // Integer arithmetic: side 16 gives a 12 pixel glyph.
            font.setPixelSize(side * 3 / 4);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(tile.rect(), Qt::AlignCenter, QStringLiteral("付"));
            painter.end();
            made.addPixmap(tile);
        }
        return made;
    }();
    return icon;
}
