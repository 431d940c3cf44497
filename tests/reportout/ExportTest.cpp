/*
 * Exports hand-made reports into temporary folders and checks the files with readers outside the
 * exporter: poppler's tools, the file command, Python workbook libraries and Qt's image reader. A
 * case builds its report with SampleReport, takes an empty string from the export as success, and
 * compares millimetres, page counts or cell order with the positions set in SamplePage, so
 * changing a coordinate there means changing expectations here. Checks shared by several formats
 * are parameterised and named by file extension. Exports that cannot succeed must give an error
 * text and leave no file.
 */
#include "OutputCheck.h"
#include "platform/report/Export.h"
#include "platform/report/PdfDocumentInfo.h"
#include "platform/ui/DialogScript.h"
#include "tests/support/ExternalTool.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainterPath>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using namespace reportout;

namespace {

// An inch is 25.4 mm, so a pixel at 96 dpi is about 0.2646 mm. Dividing millimetres by this gives
// pixels: 241 mm is 910.87 and 140 mm is 529.13, which round to the page size below.
constexpr double kMmPerPixel96 = 25.4 / 96;
// 241 mm x 140 mm at 96 dpi.
const QSize kPagePixels(911, 529);

// Every text of a workbook's first sheet as "row,column:text" lines, read by an outside reader.
QStringList SheetCells(const QString &path, ExportFormat format)
{
    // openpyxl counts rows and columns from 1, so the script subtracts 1 to give the zero-based
    // positions that xlrd uses below. Both scripts leave out empty cells.
    const QString xlsx = QStringLiteral(
        "import openpyxl,sys\n"
        "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "for row in ws.iter_rows():\n"
        "  for c in row:\n"
        "    if c.value is not None: print('%d,%d:%s'%(c.row-1,c.column-1,c.value))\n");
    const QString xls = QStringLiteral(
        "import xlrd,sys\n"
        "ws=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "for r in range(ws.nrows):\n"
        "  for c in range(ws.ncols):\n"
        "    v=ws.cell_value(r,c)\n"
        "    if v!='': print('%d,%d:%s'%(r,c,v))\n");
    const ToolRun run = RunPythonScript(format == ExportFormat::Xlsx ? xlsx : xls, {path});
    EXPECT_EQ(run.failure, QString()) << run.failure.toStdString();
    return QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Returns the column as x and the row as y, although the line has the row first: "3,1:HHHH"
// becomes QPoint(1, 3). The first match wins, and a text that is not found gives -1 for both.
QPoint CellOf(const QStringList &cells, const QString &text)
{
    for (const QString &cell : cells) {
        const QString position = cell.section(QLatin1Char(':'), 0, 0);
        if (cell.section(QLatin1Char(':'), 1) == text)
            return QPoint(position.section(QLatin1Char(','), 1).toInt(), position.section(QLatin1Char(','), 0, 0).toInt());
    }
    return QPoint(-1, -1);
}

// Test names by file type: "pdf", "xlsx"...
std::string FormatName(ExportFormat format)
{
    // Drops the leading dot, because googletest accepts only letters, digits and underscores in
    // the name of a parameterised case.
    return ExportFileExtension(format).mid(1).toStdString();
}

} // namespace

namespace report {
void PrintTo(ExportFormat format, std::ostream *os)
{
    *os << ExportFileExtension(format).toStdString();
}
} // namespace report

TEST(ReportExport, MemoAt20x30LandsInPlaceInPdfAndPicture)
{
    QTemporaryDir dir;
    const PreparedReport report = SampleReport(1);

    const QString pdf = dir.filePath(QStringLiteral("slip.pdf"));
    ASSERT_EQ(ExportReport(report, ExportFormat::Pdf, pdf), QString());
    const QRectF word = PdfWordBox(pdf, QStringLiteral("HHHH"));
    ASSERT_FALSE(word.isNull());
    // pdftotext reports the line box: the pen's start and the top of the font's ascent.
    EXPECT_NEAR(word.left(), 20.0, 0.2);
    EXPECT_NEAR(word.top(), 30.0, 0.2);

    const QString png = dir.filePath(QStringLiteral("slip.png"));
    ASSERT_EQ(ExportReport(report, ExportFormat::Png, png), QString());
    const QImage image(png);
    ASSERT_EQ(image.size(), kPagePixels);
    // 20 mm x 30 mm is about pixel (76, 113). The search starts a few pixels before it and ends at
    // row 160, well above the frame at 58 mm (row 219), so the memo is the only ink inside.
    const QRectF ink = InkBox(image, QRect(QPoint(70, 105), QPoint(300, 160)));
    // Where the glyphs' outlines put ink when the line box starts at 20 mm x 30 mm.
    QPainterPath outline;
    outline.addText(QPointF(0, 0), MeasureFont(), QStringLiteral("HHHH"));
    const QRectF glyphs = outline.boundingRect();
    // The outline below has its baseline at y = 0, so glyphs.top() is negative. The baseline lies
    // one ascent under the top of the line box, hence the ascent added to 30 mm.
    const double baselineMm = 30.0 + QFontMetricsF(MeasureFont()).ascent() * kMmPerPixel96;
    EXPECT_NEAR(ink.left() * kMmPerPixel96, 20.0 + glyphs.left() * kMmPerPixel96, 0.2);
    EXPECT_NEAR(ink.top() * kMmPerPixel96, baselineMm + glyphs.top() * kMmPerPixel96, 0.2);
}

TEST(ReportExport, PdfCarriesDocumentInformationAndEmbeddedFonts)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("two.pdf"));
    ASSERT_EQ(ExportReport(SampleReport(2), ExportFormat::Pdf, pdf), QString());

    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Author")), u"ZEB");
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Creator")), u"ZEB");
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Producer")), u"ZEB");
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Subject")), u"ZEB PDF export");
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("PDF version")), u"1.7");
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Pages")), u"2");
    EXPECT_TRUE(PdfInfoField(pdf, QStringLiteral("Page size")).startsWith(u"683")) << "241 mm wide";

    const QStringList fonts = ExternalToolText(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdffonts prints two heading lines before the fonts. Without this check a PDF with no fonts
    // would pass, as the loop would have nothing to look at.
    ASSERT_GT(fonts.size(), 2);
    // Of the three yes/no columns before the object number, the first tells whether the font is
    // embedded and must be yes; the other two may be either.
    for (const QString &line : fonts.mid(2))
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+"))))
            << "font not embedded: " << line.toStdString();

    const auto secondPage = PdfWords(pdf, 2);
    EXPECT_TRUE(std::any_of(secondPage.begin(), secondPage.end(), [](const PdfWord &w) { return w.text == u"第2页"; }));
}

// One picture format with two separate expectations: a part of what the file command says about
// the content, and the format name Qt's image reader reports.
struct PictureCase {
    ExportFormat format;
    const char *fileSays;
    const char *readerFormat;
};

void PrintTo(const PictureCase &c, std::ostream *os)
{
    *os << ExportFileExtension(c.format).toStdString();
}

class PictureExport : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureExport, WritesAPictureOtherReadersOpen)
{
    const PictureCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slip") + ExportFileExtension(c.format));
    ASSERT_EQ(ExportReport(SampleReport(1), c.format, path), QString());

    EXPECT_TRUE(ExternalToolText(QStringLiteral("file"), {QStringLiteral("-b"), path}).contains(QLatin1String(c.fileSays)));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray(c.readerFormat));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), kPagePixels);
    // The framed box's left edge at 18 mm is dark, the paper round it white.
    EXPECT_LT(qGray(image.pixel(qRound(18 / kMmPerPixel96), qRound(64 / kMmPerPixel96))), 128);
    // The limits of 128 and 230, rather than pure black and white, leave room for anti-aliasing
    // and JPEG loss.
    EXPECT_GT(qGray(image.pixel(5, 5)), 230);
}

INSTANTIATE_TEST_SUITE_P(AllPictureFormats, PictureExport,
                         ::testing::Values(PictureCase{ExportFormat::Jpeg, "JPEG image data", "jpeg"},
                                           PictureCase{ExportFormat::Png, "PNG image data", "png"},
                                           PictureCase{ExportFormat::Bmp, "PC bitmap", "bmp"},
                                           PictureCase{ExportFormat::Gif, "GIF image data", "gif"},
                                           PictureCase{ExportFormat::Tiff, "TIFF image data", "tiff"}),
                         [](const auto &info) { return FormatName(info.param.format); });

TEST(ReportExport, BatchPicturePutsAllPagesIntoOnePicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("batch.jpg"));
    ExportOptions options;
    options.onePicture = true;
    ASSERT_EQ(ExportReport(SampleReport(3), ExportFormat::Jpeg, path, options), QString());

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("batch.jpg")});
    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(kPagePixels.width(), 3 * kPagePixels.height()));
    // Each page's line at 80 mm appears once per page, one page height apart.
    for (int page = 0; page < 3; ++page) {
        // 80 mm is row 302 of a page, so the lines are expected near rows 302, 831 and 1360. The
        // darkest of three neighbouring rows counts, because rounding may put a thin line one row
        // off. Column 400 is about 106 mm, well within the line.
        const int y = page * kPagePixels.height() + qRound(80 / kMmPerPixel96);
        const int darkest = std::min({qGray(image.pixel(400, y - 1)), qGray(image.pixel(400, y)), qGray(image.pixel(400, y + 1))});
        EXPECT_LT(darkest, 128) << "page " << page + 1;
    }
}

TEST(ReportExport, PicturesWithoutBatchAreOneFilePerPage)
{
    QTemporaryDir dir;
    ASSERT_EQ(ExportReport(SampleReport(3), ExportFormat::Png, dir.filePath(QStringLiteral("bill.png"))), QString());
    // The listing is sorted by name, which is page order here. It has to be taken before one.png
    // goes into the same folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("bill_1.png"), QStringLiteral("bill_2.png"), QStringLiteral("bill_3.png")}));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("bill_3.png"))).size(), kPagePixels);

    // A report of one page keeps the name as given, with no page number added.
    ASSERT_EQ(ExportReport(SampleReport(1), ExportFormat::Png, dir.filePath(QStringLiteral("one.png"))), QString());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("one.png"))));
}

class SheetExport : public ::testing::TestWithParam<ExportFormat> {};

TEST_P(SheetExport, PlacesTextsInCellsByTheirPositions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slip") + ExportFileExtension(GetParam()));
    ASSERT_EQ(ExportReport(SampleReport(2), GetParam(), path), QString());

    const QStringList cells = SheetCells(path, GetParam());
    // HHHH stands on both pages, and CellOf gives the one on the first, which the row comparisons
    // below rely on. The amount is found only if its cell holds the text with its comma, not a
    // number.
    const QPoint memo = CellOf(cells, QStringLiteral("HHHH"));
    const QPoint payee = CellOf(cells, QStringLiteral("收款单位：上海某某贸易有限公司"));
    const QPoint amount = CellOf(cells, QStringLiteral("1,234.56"));
    const QPoint page1 = CellOf(cells, QStringLiteral("第1页"));
    const QPoint page2 = CellOf(cells, QStringLiteral("第2页"));
    // A text that was not found has row -1 and could satisfy some comparisons below by accident,
    // so it stops the test here and prints the cells.
    for (const QPoint &p : {memo, payee, amount, page1, page2})
        ASSERT_GE(p.y(), 0) << cells.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(memo.x(), payee.x()) << "both start at 20 mm";
    EXPECT_LT(memo.y(), payee.y());
    EXPECT_EQ(payee.y(), amount.y()) << "same top, same row";
    EXPECT_GT(amount.x(), payee.x());
    EXPECT_LT(payee.y(), page1.y());
    EXPECT_LT(page1.y(), page2.y()) << "the second page follows the first";
}

INSTANTIATE_TEST_SUITE_P(BothWorkbooks, SheetExport, ::testing::Values(ExportFormat::Xls, ExportFormat::Xlsx),
                         [](const auto &info) { return FormatName(info.param); });

TEST(ReportExport, ReplacesAnExistingFileWithoutAsking)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.pdf"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not a report");
    old.close();

    DialogScript script;
    ASSERT_EQ(ExportReport(SampleReport(1), ExportFormat::Pdf, path), QString());
    EXPECT_TRUE(script.texts().isEmpty());
    // The old content was no PDF, so a page count of 1 shows that the file was really replaced.
    EXPECT_EQ(PdfInfoField(path, QStringLiteral("Pages")), u"1");
}

class FailingExport : public ::testing::TestWithParam<ExportFormat> {};

TEST_P(FailingExport, ReportsAFolderThatDoesNotExistAndWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/slip") + ExportFileExtension(GetParam()));
    EXPECT_NE(ExportReport(SampleReport(1), GetParam(), path), QString());
    EXPECT_FALSE(QFileInfo::exists(path));
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, FailingExport,
                         ::testing::Values(ExportFormat::Jpeg, ExportFormat::Pdf, ExportFormat::Png, ExportFormat::Bmp,
                                           ExportFormat::Gif, ExportFormat::Tiff, ExportFormat::Xls, ExportFormat::Xlsx),
                         [](const auto &info) { return FormatName(info.param); });

TEST(ReportExport, AReportWithoutPagesIsNotExported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.pdf"));
    EXPECT_NE(ExportReport(PreparedReport(), ExportFormat::Pdf, path), QString());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(ReportExport, FormatFollowsTheFileExtension)
{
    // Matching ignores case and takes the long spellings .jpeg and .tiff, although the extension
    // written for TIFF is .tif. An unknown extension gives no format rather than a default.
    EXPECT_EQ(ExportFormatForPath(QStringLiteral("/x/A.JPEG")), ExportFormat::Jpeg);
    EXPECT_EQ(ExportFormatForPath(QStringLiteral("a.tiff")), ExportFormat::Tiff);
    EXPECT_EQ(ExportFormatForPath(QStringLiteral("a.XLSX")), ExportFormat::Xlsx);
    EXPECT_EQ(ExportFormatForPath(QStringLiteral("a.txt")), std::nullopt);
    // The export type list's order: an index of that list is the format.
    EXPECT_EQ(ExportFileExtension(ExportFormat(0)), u".jpg");
    EXPECT_EQ(ExportFileExtension(ExportFormat(5)), u".tif");
    EXPECT_EQ(ExportFileExtension(ExportFormat(7)), u".xlsx");
}

TEST(PdfDocumentInfo, RefusesWhatIsNoFinishedPdf)
{
    const PdfDocumentInfo info{QStringLiteral("ZEB"), QStringLiteral("ZEB"), QStringLiteral("ZEB"), QStringLiteral("S")};
    // The first input has no PDF header. The second has one and a complete object, but no
    // cross-reference table or trailer. Both must give an empty array, not a half-patched file.
    EXPECT_TRUE(WithDocumentInfo(QByteArray("hello"), info).isEmpty());
    EXPECT_TRUE(WithDocumentInfo(QByteArray("%PDF-1.4\n1 0 obj\n<<>>\nendobj\n"), info).isEmpty());
}
