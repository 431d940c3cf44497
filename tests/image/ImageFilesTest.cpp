/*
 * Writes pictures through the image functions and judges the files mostly by outside witnesses,
 * Qt's own decoders and the file command, so that a mistake shared by writer and reader cannot
 * cancel out. The reading direction is tested the other way round, with JPEG data made by Qt or
 * directly by libjpeg. Writers return a text that is empty on success; readers return a null
 * picture and fill an error text on failure. Lossless results are compared exactly, lossy ones by
 * mean difference, and the failing cases also check what is left on disk.
 */
#include "platform/image/ImageFiles.h"
#include "tests/support/ExternalTool.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <jpeglib.h>

namespace {

// A picture like an exported slip: white paper, black and coloured text, lines and a gradient
// (antialiasing and the gradient give far more than 256 colours).
QImage slipPicture()
{
    // RGB32 has no alpha, so a lossless round trip converted back to this format can be compared
    // with ==.
    QImage picture(320, 200, QImage::Format_RGB32);
    // 3780 dots per metre * 0.0254 = 96.01 dots per inch, which the JPEG test expects to find in
    // the file as density 96x96.
    picture.setDotsPerMeterX(3780);  // 96 dpi
    picture.setDotsPerMeterY(3780);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 320, 0);
    gradient.setColorAt(0, QColor(200, 30, 30));
    gradient.setColorAt(1, QColor(30, 60, 220));
    painter.fillRect(0, 150, 320, 50, gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGreen, 3));
    painter.drawEllipse(QPoint(60, 70), 40, 40);
    painter.setPen(Qt::black);
    // Qt takes another font where this one is not installed. The tests still hold, since they
    // compare against the picture drawn in the same run and not against a stored one.
    painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 18));
    painter.drawText(QRect(110, 40, 200, 60), QStringLiteral("付款单 1,234.50"));
    painter.fillRect(QRect(10, 120, 50, 20), QColor(250, 200, 0));
    return picture;
}

// Mean absolute difference per channel over all pixels.
double meanDifference(const QImage &a, const QImage &b)
{
    // Both sides go to one format first, so that a palette or grey picture can be compared with a
    // colour one channel by channel. Alpha takes no part.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // 1e9 lies far above the limits used by the callers, so a wrong size fails their comparison
    // instead of reading pixels outside the smaller picture.
    if (x.size() != y.size())
        return 1e9;
    double total = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            total += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    }
    // The divisor counts channels, not pixels: for 320 x 200 it is 192000, so one pixel that is
    // off by 30 in red adds only about 0.00016. A few bad pixels therefore do not show here.
    // Callers check for a null picture first, because an empty one would divide zero by zero.
    return total / (3.0 * x.width() * x.height());
}

// The -b switch leaves the file name out of the answer, so the text begins with the format and
// callers can test it with startsWith.
QString fileDescription(const QString &path)
{
    return ExternalToolText(QStringLiteral("file"), {QStringLiteral("-b"), path});
}

// A failed read yields a null picture, which fails both the callers' isNull checks and a
// comparison with the source.
QImage readWithQt(const QString &path, const QByteArray &format)
{
    QImageReader reader(path, format);
    return reader.read();
}

// Quality 100 keeps the loss small enough for a mean limit of 2.0. The Chinese file name also
// makes the path go through non-ASCII handling in the writer and in the file command.
TEST(Jpeg, WrittenPictureDecodesByQtAndFileKnowsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("付款单.jpg"));
    const QImage picture = slipPicture();
    ASSERT_TRUE(image::WriteJpeg(picture, path, 100).isEmpty());
    EXPECT_TRUE(fileDescription(path).startsWith(QStringLiteral("JPEG image data, JFIF standard")));
    EXPECT_TRUE(fileDescription(path).contains(QStringLiteral("density 96x96")));
    const QImage back = readWithQt(path, "jpeg");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), picture.size());
    EXPECT_LT(meanDifference(back, picture), 2.0);
    // The corner around this pixel is plain white for more than a 16 x 16 block, so no
    // neighbouring detail can bleed into it and the value must be exact.
    EXPECT_EQ(back.pixel(5, 5), qRgb(255, 255, 255));
}

TEST(Jpeg, LowerQualityGivesASmallerFile)
{
    QTemporaryDir dir;
    const QString best = dir.filePath(QStringLiteral("best.jpg"));
    const QString small = dir.filePath(QStringLiteral("small.jpg"));
    ASSERT_TRUE(image::WriteJpeg(slipPicture(), best, 100).isEmpty());
    ASSERT_TRUE(image::WriteJpeg(slipPicture(), small, 30).isEmpty());
    EXPECT_LT(QFileInfo(small).size(), QFileInfo(best).size());
}

TEST(Jpeg, TransparencyIsLaidOnWhite)
{
    // JPEG cannot store alpha. Qt::transparent is black with zero alpha, so a writer that merely
    // dropped the alpha would give a black picture here.
    QImage clear(40, 40, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clear.jpg"));
    ASSERT_TRUE(image::WriteJpeg(clear, path).isEmpty());
    const QImage back = image::ReadJpeg(path);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.pixel(20, 20), qRgb(255, 255, 255));
}

TEST(Jpeg, ReadsColourAndGreyFilesWrittenByQt)
{
    const QImage colour = slipPicture();
    // The grey source becomes a JPEG with a single component, a different decoding path from the
    // colour one; the result must still report itself as grey.
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    for (const QImage &source : {colour, grey}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&buffer, "jpeg").write(source));
        QString error;
        // A QByteArray argument is taken as the file's content, a QString argument as its path.
        const QImage back = image::ReadJpeg(bytes, &error);
        ASSERT_FALSE(back.isNull()) << error.toStdString();
        EXPECT_EQ(back.size(), source.size());
        EXPECT_EQ(back.isGrayscale(), source.isGrayscale());
        // Qt writes with its default quality here, which loses more than the 100 used above, hence
        // the wider limit.
        EXPECT_LT(meanDifference(back, source), 4.0);
    }
}

// A CMYK file as print software writes it: Adobe marker, inverted ink values; left half red,
// right half blue.
QByteArray adobeCmykJpeg(int width, int height)
{
    // The error manager must be in place before jpeg_create_compress, which already reports its
    // own failures through it. Both structures have to outlive every call that uses them.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // With a null buffer and size zero jpeg_mem_dest allocates the memory itself, and enlarges it
    // as needed; the caller has to free it at the end.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    // The colour space has to be set before jpeg_set_defaults, which derives the stored colour
    // space from it. For CMYK that choice also switches on the Adobe marker.
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 4);
    for (int x = 0; x < width; ++x) {
        // The left half has ink 0, 255, 255, 0 and is stored as 255, 0, 0, 255; the right half has
        // ink 255, 255, 0, 0 and is stored as 0, 0, 255, 255.
        const bool red = x < width / 2;
        // ink: red = magenta + yellow, blue = cyan + magenta; stored as 255 - ink
        const int ink[4] = {red ? 0 : 255, 255, red ? 255 : 0, 0};
        for (int ch = 0; ch < 4; ++ch)
            row[size_t(x) * 4 + size_t(ch)] = JSAMPLE(255 - ink[ch]);
    }
    // jpeg_write_scanlines advances next_scanline, which ends the loop. All lines are alike, so
    // one row buffer serves the whole picture.
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    // Finishing flushes the last data and sets the final buffer and size, so the bytes may be
    // copied only afterwards. Destroying the compressor leaves the output buffer alone; it is
    // released after QByteArray has made its own copy.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

TEST(Jpeg, ReadsAdobeCmykFiles)
{
    QString error;
    // A reader that missed the inversion would take the stored 255 in the fourth channel as full
    // black ink and return a black picture, failing the red and blue limits.
    const QImage back = image::ReadJpeg(adobeCmykJpeg(32, 16), &error);
    ASSERT_FALSE(back.isNull()) << error.toStdString();
    EXPECT_EQ(back.size(), QSize(32, 16));
    // The samples at x = 4 and x = 28 stay well away from the colour edge at x = 16, where lossy
    // coding may mix both sides.
    const QColor left = back.pixelColor(4, 8);
    const QColor right = back.pixelColor(28, 8);
    EXPECT_GT(left.red(), 240);
    EXPECT_LT(left.green(), 15);
    EXPECT_LT(left.blue(), 15);
    EXPECT_LT(right.red(), 15);
    EXPECT_LT(right.green(), 15);
    EXPECT_GT(right.blue(), 240);
}

TEST(Jpeg, DamagedOrMissingInputGivesANullPictureAndAReason)
{
    QByteArray valid;
    QBuffer buffer(&valid);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "jpeg").write(slipPicture()));
    // The third input keeps the two bytes of the JPEG start marker and continues with rubbish, so
    // it gets past a check of the first bytes and fails only while the headers are parsed.
    const QByteArray inputs[] = {QByteArray(), QByteArray("not a picture at all"), valid.left(2) + QByteArray(100, 'x')};
    for (const QByteArray &input : inputs) {
        QString error;
        EXPECT_TRUE(image::ReadJpeg(input, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
    QString error;
    EXPECT_TRUE(image::ReadJpeg(QStringLiteral("/nonexistent/picture.jpg"), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

// Three colours fit easily into a GIF palette of at most 256 entries, so nothing may be
// approximated and the comparison is exact.
TEST(Gif, FewColoursSurviveExactly)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 20, 20, QColor(12, 34, 56));
    painter.fillRect(30, 10, 20, 30, QColor(250, 128, 3));
    painter.end();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("few.gif"));
    ASSERT_TRUE(image::WriteGif(picture, path).isEmpty());
    EXPECT_TRUE(fileDescription(path).startsWith(QStringLiteral("GIF image data")));
    const QImage back = readWithQt(path, "gif");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture);
}

TEST(Gif, ManyColoursAreQuantizedClosely)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slip.gif"));
    const QImage picture = slipPicture();
    ASSERT_TRUE(image::WriteGif(picture, path).isEmpty());
    const QImage back = readWithQt(path, "gif");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), picture.size());
    EXPECT_LT(meanDifference(back, picture), 2.0);
    // The mask removes the alpha byte and leaves only the colour, which must still be pure white
    // after the palette has been reduced.
    EXPECT_EQ(back.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    // Every pixel lands near its colour, not only on average.
    const QImage a = back.convertToFormat(QImage::Format_RGB32);
    // Takes the largest error of any single channel. The mean alone would miss stray pixels: 64 of
    // them off by 200 in every channel raise it by just 0.2.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = picture.pixel(x, y);
            worst = std::max({worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
        }
    EXPECT_LE(worst, 40);
}

TEST(WriteImage, QtFormatsRoundTrip)
{
    QTemporaryDir dir;
    const QImage picture = slipPicture();
    // The format text goes to the writer and also becomes the file extension; upper case and the
    // short "tif" must work too. The second column is the name Qt's reader knows.
    const struct {
        QByteArray format;
        QByteArray reader;
        const char *description;
    } table[] = {
        {"PNG", "png", "PNG image data"},
        {"bmp", "bmp", "PC bitmap"},
        {"tif", "tiff", "TIFF image data"},
        {"TIFF", "tiff", "TIFF image data"},
    };
    for (const auto &row : table) {
        const QString path = dir.filePath(QStringLiteral("page.") + QString::fromLatin1(row.format));
        const QString failure = image::WriteImage(picture, path, row.format);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_TRUE(fileDescription(path).startsWith(QLatin1String(row.description))) << row.format.constData();
        const QImage back = readWithQt(path, row.reader);
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture) << row.format.constData();
    }
}

TEST(WriteImage, DispatchesJpegAndGifAndRefusesUnknownFormats)
{
    QTemporaryDir dir;
    ASSERT_TRUE(image::WriteImage(slipPicture(), dir.filePath(QStringLiteral("a.jpeg")), "JPEG").isEmpty());
    EXPECT_TRUE(fileDescription(dir.filePath(QStringLiteral("a.jpeg"))).startsWith(QStringLiteral("JPEG")));
    ASSERT_TRUE(image::WriteImage(slipPicture(), dir.filePath(QStringLiteral("a.gif")), "gif").isEmpty());
    EXPECT_TRUE(fileDescription(dir.filePath(QStringLiteral("a.gif"))).startsWith(QStringLiteral("GIF")));
    // An unknown format and a null picture both have to return a reason, and neither may leave a
    // file behind.
    EXPECT_FALSE(image::WriteImage(slipPicture(), dir.filePath(QStringLiteral("a.xyz")), "xyz").isEmpty());
    EXPECT_FALSE(image::WriteImage(QImage(), dir.filePath(QStringLiteral("empty.png")), "png").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a.xyz"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("empty.png"))));
}

TEST(WriteImage, UnwritableFolderIsReportedAndNothingIsLeft)
{
    QTemporaryDir dir;
    // A plain file where the folder should be refuses new entries, even to the superuser.
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const QByteArray format : {"jpg", "gif", "png", "bmp", "tiff"}) {
        // The first folder is an existing plain file, the second does not exist and must not be
        // created by the writer.
        for (const QString &folder : {blocker, dir.filePath(QStringLiteral("missing"))}) {
            const QString path = folder + QStringLiteral("/page.") + QString::fromLatin1(format);
            EXPECT_FALSE(image::WriteImage(slipPicture(), path, format).isEmpty()) << format.constData();
            EXPECT_FALSE(QFileInfo::exists(path));
        }
    }
    // Hidden entries are listed as well, so a temporary file left by a failed write would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("not-a-folder")});
}

TEST(WriteImage, TooLargeForTheFormatFailsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tall.gif"));
    {
        // The inner block closes the file, so its content is on disk before the writers run.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // 70000 rows exceed both the 16-bit height of a GIF, at most 65535, and libjpeg's limit of
    // 65500. The pixels stay unset because the size alone has to cause the failure.
    const QImage tall(1, 70000, QImage::Format_RGB32);
    EXPECT_FALSE(image::WriteGif(tall, path).isEmpty());
    EXPECT_FALSE(image::WriteJpeg(tall, path).isEmpty());
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

} // namespace
