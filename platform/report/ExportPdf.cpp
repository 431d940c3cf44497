#include "platform/report/Export.h"
#include "platform/report/PagePainting.h"
#include "platform/report/PdfDocumentInfo.h"
#include "platform/report/PdfPageBoxes.h"
#include "platform/report/PdfTextMap.h"
#include "platform/sys/SaveFile.h"

#include <QBuffer>
#include <QPdfWriter>
#include <numeric>

namespace report {

QString ExportPdf(const PreparedReport &report, const QString &path)
{
    // The document is made in memory first: its information is appended afterwards, and the file
    // appears under its name only when it is complete.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setCreator(QStringLiteral("ZEB"));
        writer.setResolution(1200);
        QList<int> pages(report.pages.size());
        std::iota(pages.begin(), pages.end(), 0);
        if (!PaintPages(writer, report, pages))
            return QStringLiteral("无法生成 PDF 文档");
    }
    buffer.close();

    QList<QSizeF> paper;
    for (const PreparedPage &page : report.pages)
        paper << page.paperMm;
    QByteArray exact = WithExactPageSizes(buffer.data(), paper);
    if (exact.isEmpty())
        return QStringLiteral("无法写入 PDF 页面大小");
    // Copying or searching text in the file finds the characters that were printed.
    const QByteArray searchable = WithDrawnTextMaps(exact, report);
    if (searchable.isEmpty())
        return QStringLiteral("无法写入 PDF 文字");
    const QByteArray pdf = WithDocumentInfo(searchable, {QStringLiteral("ZEB"), QStringLiteral("ZEB"),
                                                            QStringLiteral("ZEB"), QStringLiteral("ZEB PDF export")});
    if (pdf.isEmpty())
        return QStringLiteral("无法写入 PDF 文档信息");

    return SaveFileAtomically(path, pdf);
}

} // namespace report
