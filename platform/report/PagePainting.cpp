#include "platform/report/PagePainting.h"
#include "platform/report/TextLayoutCache.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace report {

void ApplyPaperOfPage(QPagedPaintDevice &device, const PreparedPage &page)
{
    // ExactMatch keeps the paper as the template states it; a fuzzy match would snap 241 x 140 mm
    // continuous paper to some nearby standard size and shift everything printed on it.
    const QPageSize size(page.paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QPageLayout layout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
}

bool PaintPages(QPagedPaintDevice &device, const PreparedReport &report, const QList<int> &pageIndexes)
{
    QList<int> pages;
    for (int index : pageIndexes) {
        if (index >= 0 && index < report.pages.size())
            pages.append(index);
    }
    if (pages.isEmpty())
        return true;

    ApplyPaperOfPage(device, report.pages.at(pages.first()));
    TextLayoutCache texts;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int i = 0; i < pages.size(); ++i) {
        const PreparedPage &page = report.pages.at(pages.at(i));
        if (i > 0) {
            ApplyPaperOfPage(device, page);
            device.newPage();
        }
        // Read per page: a printer may change its resolution with the paper. Dot-matrix printers
        // often resolve finer across than down the sheet, so the vertical axis gets its own scale.
        const double dotsPerMmX = device.logicalDpiX() / 25.4;
        const double dotsPerMmY = device.logicalDpiY() / 25.4;
        painter.save();
        if (dotsPerMmY != dotsPerMmX)
            painter.scale(1.0, dotsPerMmY / dotsPerMmX);
        RenderPage(painter, page, dotsPerMmX, texts);
        painter.restore();
    }
    return painter.end();
}

} // namespace report
