#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Picture files for exports and templates. Every writer returns an empty text on success,
// otherwise the reason; the file is written under a temporary name and renamed, so a failure
// never leaves a partial file (an existing file stays as it was). JPEG, GIF and BMP lay
// transparent parts on white; PNG and TIFF keep them.
namespace image {

// JPEG through libjpeg; quality 1..100. The picture's resolution goes into the JFIF header.
[[nodiscard]] QString WriteJpeg(const QImage &image, const QString &path, int quality = 100);
// Decodes a JPEG through libjpeg (greyscale, colour and CMYK files). A null image on failure,
// with the reason in error when given.
QImage ReadJpeg(const QString &path, QString *error = nullptr);
QImage ReadJpeg(const QByteArray &data, QString *error = nullptr);
// GIF through giflib: exact colours when the picture has at most 256, otherwise a median-cut
// palette of 256 colours without dithering.
[[nodiscard]] QString WriteGif(const QImage &image, const QString &path);
// By format name (any case): "jpg"/"jpeg" and "gif" through the writers above, "png", "bmp",
// "tif"/"tiff" through Qt's image writers.
[[nodiscard]] QString WriteImage(const QImage &image, const QString &path, const QByteArray &format, int jpegQuality = 100);

} // namespace image
