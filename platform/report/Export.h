#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>
#include <optional>

// Writes a prepared report to a file. Every format draws the same pages as the preview and the
// printer; existing files are replaced without a question.
namespace report {

// In the order the export type list offers them, so an index of that list converts directly.
enum class ExportFormat { Jpeg, Pdf, Png, Bmp, Gif, Tiff, Xls, Xlsx };

struct ExportOptions {
    // Picture formats: all pages stacked into one picture (batch export) instead of one file per page.
    bool onePicture = false;
    // Picture formats: resolution of the pictures.
    int dotsPerInch = 96;
};

// ".jpg", ".pdf", ".png", ".bmp", ".gif", ".tif", ".xls", ".xlsx".
QString ExportFileExtension(ExportFormat format);
// The format a file name asks for by its extension (any letter case; ".jpeg" and ".tiff" too).
std::optional<ExportFormat> ExportFormatForPath(const QString &path);
bool IsPictureFormat(ExportFormat format);

// Writes report as format to path. A picture format writes one file per page when the report has
// several pages and onePicture is off: path's base name followed by "_" and the page number.
// Returns an empty text on success, otherwise the reason; a failed export leaves no partial file.
[[nodiscard]] QString ExportReport(const PreparedReport &report, ExportFormat format, const QString &path,
                     const ExportOptions &options = {});

// The separate writers behind ExportReport.
[[nodiscard]] QString ExportPdf(const PreparedReport &report, const QString &path);
[[nodiscard]] QString ExportPictures(const PreparedReport &report, ExportFormat format, const QString &path,
                       const ExportOptions &options);
[[nodiscard]] QString ExportSheet(const PreparedReport &report, ExportFormat format, const QString &path);

} // namespace report
