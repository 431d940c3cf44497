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
    const QString name = info.completeBaseName() + QLatin1Char('_') + QString::number(pageNumber)
                         + (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    return info.dir().filePath(name);
}

} // namespace

QString ExportPictures(const PreparedReport &report, ExportFormat format, const QString &path,
                       const ExportOptions &options)
{
    if (options.onePicture || report.pages.size() == 1) {
        const QImage image = RenderPagesImage(report, 0, int(report.pages.size()), options.dotsPerInch);
        if (image.isNull())
            return QStringLiteral("页数太多，无法合成一张图片");
        return WritePicture(image, format, path);
    }
    // All pages or none: the pictures written before a failure are taken away again.
    QStringList written;
    for (int i = 0; i < report.pages.size(); ++i) {
        const QImage image = RenderPagesImage(report, i, 1, options.dotsPerInch);
        const QString pagePath = NumberedPath(path, i + 1);
        const QString failure = image.isNull() ? QStringLiteral("页面太大，无法生成图片") : WritePicture(image, format, pagePath);
        if (!failure.isEmpty()) {
            for (const QString &file : written)
                QFile::remove(file);
            return failure;
        }
        written.append(pagePath);
    }
    return QString();
}

} // namespace report
