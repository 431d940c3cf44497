/*
 * Renders the pages of a report and saves them as picture files, either stacked in one picture or
 * as one numbered file per page. A null image means that no picture could be made, and
 * WhyNoPicture then works out the reason from the page sizes; otherwise the result of WritePicture
 * decides, empty meaning success.
 */
#include "platform/report/Export.h"
#include "platform/report/PageImage.h"
#include "platform/image/ImageFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace report {

namespace {

constexpr int kJpegQuality = 100;

QString WritePicture(const QImage &image, ExportFormat format, const QString &path)
{
    switch (format) {
    case ExportFormat::Jpeg: return image::WriteJpeg(image, path, kJpegQuality);
    case ExportFormat::Gif: return image::WriteGif(image, path);
    case ExportFormat::Png: return image::WriteImage(image, path, "png");
    case ExportFormat::Bmp: return image::WriteImage(image, path, "bmp");
    case ExportFormat::Tiff: return image::WriteImage(image, path, "tiff");
    default: return QStringLiteral("不是图片格式");
    }
}

// "folder/bill.png" and page 2 give "folder/bill_2.png".
QString NumberedPath(const QString &path, int pageNumber)
{
    const QFileInfo info(path);
    // completeBaseName() keeps everything before the last dot, so page 2 of "a.b.png" is
    // "a.b_2.png". Without an extension the dot is left out too: "bill" gives "bill_2".
    const QString name = info.completeBaseName() + QLatin1Char('_') + QString::number(pageNumber)
                         + (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    return info.dir().filePath(name);
}

QString PageTooLarge(const PreparedPage &page, int pageNumber, double dotsPerInch)
{
    return QStringLiteral("第 %1 页太大（%2 × %3 毫米），按 %4 dpi 超过图片每边最多 %5 像素，无法生成图片")
        .arg(pageNumber)
        .arg(page.paperMm.width(), 0, 'f', 1)
        .arg(page.paperMm.height(), 0, 'f', 1)
        .arg(dotsPerInch)
        .arg(kMaxPictureSide);
}

// Why pages first .. first + count - 1 do not fit one picture: one of them is too large by itself,
// or together they are too tall.
QString WhyNoPicture(const PreparedReport &report, int first, int count, double dotsPerInch)
{
    // A page that is too large alone is reported by its number, counted from 1. The total height
    // is blamed only when every page in the range fits by itself.
    for (int i = first; i < first + count; ++i) {
        const QSize size = PagePixelSize(report.pages.at(i), dotsPerInch);
        if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
            return PageTooLarge(report.pages.at(i), i + 1, dotsPerInch);
    }
    return QStringLiteral("页数太多，无法合成一张图片（%1 页合起来超过图片最多 %2 像素的高度）").arg(count).arg(kMaxPictureSide);
}

} // namespace

QString ExportPictures(const PreparedReport &report, ExportFormat format, const QString &path,
                       const ExportOptions &options)
{
    // A single page keeps the path as given, without "_1".
    if (options.onePicture || report.pages.size() == 1) {
        const QImage image = RenderPagesImage(report, 0, int(report.pages.size()), options.dotsPerInch);
        if (image.isNull())
            return WhyNoPicture(report, 0, int(report.pages.size()), options.dotsPerInch);
        return WritePicture(image, format, path);
    }
    // All pages or none: the pictures written before a failure are taken away again.
    QStringList written;
    for (int i = 0; i < report.pages.size(); ++i) {
        const QImage image = RenderPagesImage(report, i, 1, options.dotsPerInch);
        const QString pagePath = NumberedPath(path, i + 1);
        const QString failure = image.isNull() ? WhyNoPicture(report, i, 1, options.dotsPerInch) : WritePicture(image, format, pagePath);
        if (!failure.isEmpty()) {
            for (const QString &file : written)
                QFile::remove(file);
            return failure;
        }
        // Listed only after a successful write, so the clean-up above removes nothing but files
        // this call has written.
        written.append(pagePath);
    }
    return QString();
}

} // namespace report
