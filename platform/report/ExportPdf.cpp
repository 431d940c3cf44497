#include "platform/report/Export.h"
#include "platform/report/PdfDocument.h"
#include "platform/report/PdfDocumentInfo.h"
#include "platform/sys/SaveFile.h"

namespace report {

QString ExportPdf(const PreparedReport &report, const QString &path)
{
    // The document is made in memory first: its information is appended afterwards, and the file
    // appears under its name only when it is complete.
    QString failure;
    const QByteArray document = PdfDocument(report, failure);
    if (document.isEmpty())
        return failure;
    const QByteArray pdf = WithDocumentInfo(document, {QStringLiteral("ZEB"), QStringLiteral("ZEB"),
                                                         QStringLiteral("ZEB"), QStringLiteral("ZEB PDF export")});
    if (pdf.isEmpty())
        return QStringLiteral("无法写入 PDF 文档信息");

    return SaveFileAtomically(path, pdf);
}

} // namespace report
