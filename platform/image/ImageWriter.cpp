/*
 * Picks an encoder by format name. JPEG and GIF are handed to their own writers, which check the
 * picture and save it themselves. PNG, BMP and TIFF are encoded by QImageWriter into memory and
 * saved only after that succeeded.
 */
#include "platform/image/ImageFiles.h"
#include "platform/image/Opaque.h"
#include "platform/sys/SaveFile.h"

#include <QBuffer>
#include <QImageWriter>

namespace image {

QString WriteImage(const QImage &image, const QString &path, const QByteArray &format, int jpegQuality)
{
    const QByteArray kind = format.toLower();
    if (kind == "jpg" || kind == "jpeg")
        return WriteJpeg(image, path, jpegQuality);
    if (kind == "gif")
        return WriteGif(image, path);
    if (kind != "png" && kind != "bmp" && kind != "tif" && kind != "tiff")
        return QStringLiteral("不支持的图片格式：%1").arg(QString::fromLatin1(format));
    if (image.isNull())
        return QStringLiteral("图片为空");

    // Qt is asked for TIFF under one name, so "tif" becomes "tiff" before the look-up in the
    // supported formats.
    const QByteArray qtFormat = kind == "tif" ? QByteArray("tiff") : kind;
    if (!QImageWriter::supportedImageFormats().contains(qtFormat))
        return QStringLiteral("缺少 %1 图片格式的支持").arg(QString::fromLatin1(qtFormat.toUpper()));
    // The TIFF writer seeks back, so every format is encoded into memory first.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, qtFormat);
    // Only BMP is flattened here; PNG and TIFF get the picture as it is and so keep their
    // transparency.
    if (!writer.write(kind == "bmp" ? OpaqueRgb888(image) : image))
        return QStringLiteral("%1 编码失败：%2").arg(QString::fromLatin1(qtFormat.toUpper()), writer.errorString());
    buffer.close();
    return SaveFileAtomically(path, bytes);
}

} // namespace image
