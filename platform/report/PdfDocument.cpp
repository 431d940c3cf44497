/*
 * Paints the whole report into memory through QPdfWriter, then passes the finished bytes through
 * two steps, first exact page sizes and then text maps. A failing stage ends the work with an
 * empty array and its own reason.
 */
#include "platform/report/PdfDocument.h"
#include "platform/report/PagePainting.h"
#include "platform/report/PdfPageBoxes.h"
#include "platform/report/PdfTextMap.h"

#include <QBuffer>
#include <QPdfWriter>
#include <numeric>

namespace report {

QByteArray PdfDocument(const PreparedReport &report, QString &failure)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer before the buffer is closed and read.
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setCreator(QStringLiteral("ZEB"));
        // PaintPages scales by this: 1200 / 25.4 is about 47.2 dots per mm.
        writer.setResolution(1200);
        QList<int> pages(report.pages.size());
        std::iota(pages.begin(), pages.end(), 0);
        if (!PaintPages(writer, report, pages)) {
            failure = QStringLiteral("无法生成 PDF 文档");
            return QByteArray();
        }
    }
    buffer.close();

    // One size per page, in the order painted.
    QList<QSizeF> paper;
    for (const PreparedPage &page : report.pages)
        paper << page.paperMm;
    const QByteArray exact = WithExactPageSizes(buffer.data(), paper);
    if (exact.isEmpty()) {
        failure = QStringLiteral("无法写入 PDF 页面大小");
        return QByteArray();
    }
    const QByteArray searchable = WithDrawnTextMaps(exact, report);
    if (searchable.isEmpty())
        failure = QStringLiteral("无法写入 PDF 文字");
    return searchable;
}

} // namespace report
