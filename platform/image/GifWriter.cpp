/*
 * Encodes a picture as a GIF in memory and saves it only once the encoding is complete. The
 * picture is made opaque, reduced to an indexed image, and its colour table becomes the global
 * colour map. giflib then passes its output through appendToBuffer into a QByteArray, which goes
 * to SaveFileAtomically after the close has succeeded.
 */
#include "platform/image/ColorQuantizer.h"
#include "platform/image/ImageFiles.h"
#include "platform/image/Opaque.h"
#include "platform/sys/SaveFile.h"

#include <gif_lib.h>

namespace image {

namespace {

constexpr int maxGifSide = 65535;

// giflib takes a return value other than length as a failed write, so the full length is returned
// after the append.
int appendToBuffer(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

QString gifError(int code)
{
    const char *text = GifErrorString(code);
    return QStringLiteral("GIF 编码失败：%1").arg(QString::fromLatin1(text ? text : "unknown error"));
}

} // namespace

QString WriteGif(const QImage &image, const QString &path)
{
    if (image.isNull())
        return QStringLiteral("图片为空");
    if (image.width() > maxGifSide || image.height() > maxGifSide)
        return QStringLiteral("GIF 图片的宽和高最多 %1 像素").arg(maxGifSide);
    QImage indexed = ToIndexed256(OpaqueRgb888(image));

    // giflib wants a colour map of a power-of-two size, at least two entries.
    const QList<QRgb> table = indexed.colorTable();
    // Doubles until the table fits: 5 colours go 2, 4, 8, and a single colour stays at 2.
    int mapSize = 2;
    while (mapSize < table.size())
        mapSize *= 2;
    ColorMapObject *map = GifMakeMapObject(mapSize, nullptr);
    if (!map)
        return gifError(E_GIF_ERR_NOT_ENOUGH_MEM);
    for (int i = 0; i < mapSize; ++i) {
        const QRgb c = i < table.size() ? table.at(i) : qRgb(0, 0, 0);
        // Slots past the end of the table are black; with 5 colours and 8 slots these are 5 to 7.
        map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }

    QByteArray bytes;
    int error = 0;
    GifFileType *gif = EGifOpen(&bytes, appendToBuffer, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return gifError(error);
    }
    bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, indexed.scanLine(y), indexed.width()) == GIF_OK;
    // EGifCloseFile releases gif, so its error code has to be read before that call.
    const int writeError = gif->Error;
    GifFreeMapObject(map);
    int closeError = 0;
    // Closing still writes the end of the stream and can fail by itself; its code counts only when
    // no earlier step failed.
    if (EGifCloseFile(gif, &closeError) != GIF_OK && ok) {
        ok = false;
        error = closeError;
    } else if (!ok) {
        error = writeError;
    }
    if (!ok)
        return gifError(error);
    return SaveFileAtomically(path, bytes);
}

} // namespace image
