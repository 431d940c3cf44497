/*
 * Turns formats into file extensions and back, and sends a prepared report to the PDF, spreadsheet
 * or picture writer. ExportReport tests for pages before it chooses, so a writer reached through
 * it has at least one page, and the writer's result goes back unchanged, empty on success. The
 * path's extension is not compared with the format, so a caller who wants them to agree asks
 * ExportFormatForPath first.
 */
#include "platform/report/Export.h"

#include <QFileInfo>

namespace report {

QString ExportFileExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Jpeg: return QStringLiteral(".jpg");
    case ExportFormat::Pdf: return QStringLiteral(".pdf");
    case ExportFormat::Png: return QStringLiteral(".png");
    case ExportFormat::Bmp: return QStringLiteral(".bmp");
    case ExportFormat::Gif: return QStringLiteral(".gif");
    case ExportFormat::Tiff: return QStringLiteral(".tif");
    case ExportFormat::Xls: return QStringLiteral(".xls");
    case ExportFormat::Xlsx: return QStringLiteral(".xlsx");
    }
    return QString();
}

std::optional<ExportFormat> ExportFormatForPath(const QString &path)
{
    // suffix() is what follows the last dot: "bill.v2.PDF" gives "pdf", and a name without a dot
    // gives an empty text and so no format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"jpg" || suffix == u"jpeg")
        return ExportFormat::Jpeg;
    if (suffix == u"pdf")
        return ExportFormat::Pdf;
    if (suffix == u"png")
        return ExportFormat::Png;
    if (suffix == u"bmp")
        return ExportFormat::Bmp;
    if (suffix == u"gif")
        return ExportFormat::Gif;
    if (suffix == u"tif" || suffix == u"tiff")
        return ExportFormat::Tiff;
    if (suffix == u"xls")
        return ExportFormat::Xls;
    if (suffix == u"xlsx")
        return ExportFormat::Xlsx;
    return std::nullopt;
}

bool IsPictureFormat(ExportFormat format)
{
    // Names the formats that are not pictures, so a value added to the enum counts as a picture
    // until it is listed here.
    return format != ExportFormat::Pdf && format != ExportFormat::Xls && format != ExportFormat::Xlsx;
}

QString ExportReport(const PreparedReport &report, ExportFormat format, const QString &path,
                     const ExportOptions &options)
{
    if (report.pages.isEmpty())
        return QStringLiteral("报表没有可导出的页面");
    if (format == ExportFormat::Pdf)
        return ExportPdf(report, path);
    if (format == ExportFormat::Xls || format == ExportFormat::Xlsx)
        return ExportSheet(report, format, path);
    return ExportPictures(report, format, path, options);
}

} // namespace report
