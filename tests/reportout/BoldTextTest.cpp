#include "OutputCheck.h"
#include "platform/report/Export.h"
#include "platform/report/ReportEngine.h"
#include "tests/support/ExternalTool.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using namespace reportout;

// Bold text looks the same in the preview's pictures and on paper: the 96-dpi picture export and
// the PDF rasterised at 96 dpi carry the same ink.
namespace {

// A memo of Chinese text in each face at 16 pt, bold and regular, one below the other.
PreparedReport BoldAndRegular(const QString &family)
{
    QString memos;
    int top = 0;
    for (const char *style : {"1", "0"}) {
        memos += QStringLiteral(R"(<TfrxMemoView Name="M%1" Left="20" Top="%2" Width="600" Height="40" Font.Name="%3" )"
                                R"(Font.Height="-21" Font.Style="%1" Text="付款单收款单位金额合计"/>)")
                     .arg(QLatin1String(style)).arg(top).arg(family);
        top += 60;
    }
    Report report;
    EXPECT_EQ(report.loadFromData(QStringLiteral("<TfrxReport><TfrxReportPage Name=\"P\" PaperWidth=\"200\" PaperHeight=\"60\" "
                                                 "LeftMargin=\"0\" TopMargin=\"0\"><TfrxReportTitle Name=\"T\" Width=\"700\" Height=\"120\">%1"
                                                 "</TfrxReportTitle></TfrxReportPage></TfrxReport>")
                                      .arg(memos)
                                      .toUtf8()),
              QString());
    EXPECT_EQ(report.prepare(), QString());
    return report.prepared();
}

// The darkness summed over a band of rows: 0 for white, 1 for a black pixel.
double Ink(const QImage &image, int top, int bottom)
{
    double ink = 0;
    for (int y = top; y < bottom && y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ink += 1.0 - qGray(image.pixel(x, y)) / 255.0;
    }
    return ink;
}

class BoldText : public ::testing::TestWithParam<QString> {};

} // namespace

TEST_P(BoldText, PictureAndPdfCarryTheSameInk)
{
    QTemporaryDir dir;
    const PreparedReport report = BoldAndRegular(GetParam());
    const QString png = dir.filePath(QStringLiteral("page.png"));
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    ASSERT_EQ(ExportReport(report, ExportFormat::Png, png), QString());
    ASSERT_EQ(ExportReport(report, ExportFormat::Pdf, pdf), QString());
    const ToolRun raster = RunExternalTool(QStringLiteral("pdftoppm"),
                                           {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                            pdf, dir.filePath(QStringLiteral("pdf"))});
    ASSERT_EQ(raster.failure, QString());
    const QImage picture(png);
    const QImage paper(dir.filePath(QStringLiteral("pdf.png")));
    ASSERT_FALSE(picture.isNull());
    ASSERT_FALSE(paper.isNull());
    picture.save(QDir(PictureFolder(dir.path())).filePath(QStringLiteral("bold-picture.png")));
    paper.save(QDir(PictureFolder(dir.path())).filePath(QStringLiteral("bold-pdf.png")));

    // Rows of the bold memo (0–40 px) and of the regular one (60–100 px).
    const double boldPicture = Ink(picture, 0, 45), boldPaper = Ink(paper, 0, 45);
    const double regularPicture = Ink(picture, 55, 105), regularPaper = Ink(paper, 55, 105);
    EXPECT_NEAR(boldPicture / boldPaper, 1.0, 0.1) << boldPicture << " vs " << boldPaper;
    EXPECT_NEAR(regularPicture / regularPaper, 1.0, 0.1) << regularPicture << " vs " << regularPaper;
    // And bold is bold in both.
    EXPECT_GT(boldPicture, regularPicture * 1.2);
    EXPECT_GT(boldPaper, regularPaper * 1.2);
}

INSTANTIATE_TEST_SUITE_P(Faces, BoldText, ::testing::Values(QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体")),
                         [](const ::testing::TestParamInfo<QString> &info) { return std::to_string(info.index); });

TEST(PdfPageSize, IsTheTemplatesPaperToAHundredthOfAMillimetre)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("slip.pdf"));
    ASSERT_EQ(ExportReport(SampleReport(2), ExportFormat::Pdf, pdf), QString());
    // "683.15 x 396.85 pts": 241 mm x 140 mm.
    const QStringList size = PdfInfoField(pdf, QStringLiteral("Page size")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_GE(size.size(), 3);
    EXPECT_NEAR(size.at(0).toDouble() * 25.4 / 72, 241.0, 0.01);
    EXPECT_NEAR(size.at(2).toDouble() * 25.4 / 72, 140.0, 0.01);
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Pages")), u"2");
    // The text stays where it was placed from the top-left corner.
    const QRectF memo = PdfWordBox(pdf, QStringLiteral("HHHH"));
    EXPECT_NEAR(memo.left(), 20.0, 0.2);
    EXPECT_NEAR(memo.top(), 30.0, 0.2);
}
