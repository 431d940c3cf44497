/*
 * Converts between QImage and JPEG data with libjpeg. Writing flattens the picture, compresses it
 * into a memory buffer and saves the result; reading loads the whole file and decodes it from
 * memory. Both directions go through a function that holds the setjmp, while the message and the
 * resulting data live in its caller, so they outlast a jump. A failure comes back as false with
 * the reason in ErrorManager, which the public functions turn into text.
 */
#include "platform/image/ImageFiles.h"
#include "platform/image/Opaque.h"
#include "platform/sys/SaveFile.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

// libjpeg reports fatal errors through a callback that must not return; it jumps back to the
// caller's setjmp. The functions holding a setjmp create no C++ objects between setjmp and the
// library calls, so nothing is skipped by the jump.
namespace image {

namespace {

constexpr int maxJpegSide = 65500;
// 268435456 pixels; a picture of 16384 x 16384 is exactly at the limit and still passes.
constexpr qint64 maxDecodedPixels = qint64(1) << 28;

// base must stay the first member: libjpeg only knows a pointer to it, and onFatalError casts that
// pointer back to the whole structure.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Formats the message before jumping, because the details it is made from belong to the libjpeg
// object that is destroyed after the jump.
void onFatalError(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (such as a truncated file, decoded as far as it goes) are not printed.
void onMessage(j_common_ptr, int) {}

// jpeg_std_error fills in every callback, so the two replacements have to be set after it. It
// returns the address of base, which ends up in the err field of the libjpeg object.
void installErrorManager(ErrorManager &manager, jpeg_error_mgr *&slot)
{
    slot = jpeg_std_error(&manager.base);
    manager.base.error_exit = onFatalError;
    manager.base.emit_message = onMessage;
    manager.message[0] = '\0';
}

struct MemoryOutput {
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
};

// Takes 24-bit RGB rows only, as input_components and in_color_space fix the layout. On success
// output holds a buffer allocated by libjpeg, which the caller has to free.
bool compress(const QImage &rgb, int quality, MemoryOutput &output, ErrorManager &errors)
{
    jpeg_compress_struct info;
    installErrorManager(errors, info.err);
    // setjmp returns 0 when first called and 1 after onFatalError has jumped. It comes before
    // jpeg_create_compress, since that call can already report an error.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &output.buffer, &output.size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Must follow jpeg_set_defaults, which would otherwise overwrite the quality.
    jpeg_set_quality(&info, quality, TRUE);
    info.density_unit = 1;  // dots per inch
    // Qt counts dots per metre, JFIF dots per inch: 11811 * 0.0254 is 299.9994, stored as 300. The
    // bounds keep the value inside the 16-bit field and above zero.
    info.X_density = UINT16(qBound(1, qRound(rgb.dotsPerMeterX() * 0.0254), 65535));
    info.Y_density = UINT16(qBound(1, qRound(rgb.dotsPerMeterY() * 0.0254), 65535));
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// image belongs to the caller, so a jump out of the row loop skips no destructor. It may then be
// partly filled, and ReadJpeg returns a null image instead of it.
bool decompress(const QByteArray &data, QImage &image, ErrorManager &errors)
{
    jpeg_decompress_struct info;
    installErrorManager(errors, info.err);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = info.num_components == 4;
    // libjpeg converts colour files to RGB itself, but offers no RGB output for four-component
    // files; those come out as CMYK and are converted in the row loop.
    info.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size is known after jpeg_start_decompress; the product is formed in 64 bits so
    // that it cannot overflow before the comparison.
    if (qint64(info.output_width) * info.output_height > maxDecodedPixels) {
        std::snprintf(errors.message, sizeof errors.message, "picture too large");
        jpeg_destroy_decompress(&info);
        return false;
    }
    image = QImage(int(info.output_width), int(info.output_height),
                   grey ? QImage::Format_Grayscale8 : cmyk ? QImage::Format_RGB32 : QImage::Format_RGB888);
    if (image.isNull()) {
        std::snprintf(errors.message, sizeof errors.message, "out of memory");
        jpeg_destroy_decompress(&info);
        return false;
    }
    const bool inverted = info.saw_Adobe_marker;  // Adobe writes CMYK inverted
    // From the library's own pool, so a jump out of a damaged file frees it too.
    JSAMPROW cmykRow = cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                        info.output_width * 4, 1)[0]
                            : nullptr;
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the row number is taken before the
        // call.
        const int y = int(info.output_scanline);
        JSAMPROW row = cmyk ? cmykRow : image.scanLine(y);
        jpeg_read_scanlines(&info, &row, 1);
        if (!cmyk)
            continue;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            int c = row[x * 4], m = row[x * 4 + 1], ye = row[x * 4 + 2], k = row[x * 4 + 3];
            if (!inverted) {
                // From here on 255 means no ink in either kind of file, which lets one formula
                // serve both.
                c = 255 - c; m = 255 - m; ye = 255 - ye; k = 255 - k;
            }
            // Each colour is darkened by black: c = 128 with k = 255 stays 128, and with k = 127
            // becomes 63. With k = 0 the pixel is black.
            out[x] = qRgb(c * k / 255, m * k / 255, ye * k / 255);
        }
    }
    // Unit 1 is dots per inch, unit 2 dots per centimetre; 300 dpi becomes 11811 dots per metre.
    // Under other units the densities give no absolute size, so the image keeps its default
    // resolution.
    if (info.density_unit == 1 || info.density_unit == 2) {
        const double perMeter = info.density_unit == 1 ? 1 / 0.0254 : 100;
        image.setDotsPerMeterX(qRound(info.X_density * perMeter));
        image.setDotsPerMeterY(qRound(info.Y_density * perMeter));
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QString WriteJpeg(const QImage &image, const QString &path, int quality)
{
    if (image.isNull())
        return QStringLiteral("图片为空");
    if (image.width() > maxJpegSide || image.height() > maxJpegSide)
        return QStringLiteral("JPEG 图片的宽和高最多 %1 像素").arg(maxJpegSide);
    const QImage rgb = OpaqueRgb888(image);
    MemoryOutput output;
    ErrorManager errors;
    const bool done = compress(rgb, qBound(1, quality, 100), output, errors);
    // The data is copied before the buffer from libjpeg is freed.
    const QByteArray bytes = done ? QByteArray(reinterpret_cast<const char *>(output.buffer), qsizetype(output.size)) : QByteArray();
    std::free(output.buffer);
    if (!done)
        return QStringLiteral("JPEG 编码失败：%1").arg(QString::fromLocal8Bit(errors.message));
    return SaveFileAtomically(path, bytes);
}

// error is written only on failure; after a success it keeps its former content.
QImage ReadJpeg(const QByteArray &data, QString *error)
{
    QImage image;
    ErrorManager errors;
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("JPEG 数据为空");
        return {};
    }
    if (!decompress(data, image, errors)) {
        if (error)
            *error = QStringLiteral("JPEG 解码失败：%1").arg(QString::fromLocal8Bit(errors.message));
        return {};
    }
    return image;
}

QImage ReadJpeg(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开文件“%1”：%2").arg(path, file.errorString());
        return {};
    }
    return ReadJpeg(file.readAll(), error);
}

} // namespace image
