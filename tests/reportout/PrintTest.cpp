#include "OutputCheck.h"
#include "platform/report/PrintReport.h"
#include "platform/ui/DialogScript.h"
#include "tests/support/ExternalTool.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using namespace reportout;

namespace {

QStringList PageTexts(const QString &pdf, int pages)
{
    QStringList numbers;
    for (int page = 1; page <= pages; ++page) {
        for (const PdfWord &w : PdfWords(pdf, page)) {
            if (w.text.startsWith(u"第"))
                numbers.append(w.text);
        }
    }
    return numbers;
}

} // namespace

TEST(PrintReport, PrintsFullPageOnPaperOfThePageSize)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // A margin the printer was set up with must not move what is printed.
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    ASSERT_TRUE(PrintReport(printer, SampleReport(2)));

    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Pages")), u"2");
    EXPECT_TRUE(PdfInfoField(pdf, QStringLiteral("Page size")).startsWith(u"683")) << "241 mm x 140 mm";
    const QRectF memo = PdfWordBox(pdf, QStringLiteral("HHHH"));
    EXPECT_NEAR(memo.left(), 20.0, 0.2);
    EXPECT_NEAR(memo.top(), 30.0, 0.2);
}

struct SearchableCase {
    const char *file;
    QStringList texts;
};

void PrintTo(const SearchableCase &c, std::ostream *os)
{
    *os << c.file;
}

class PrintedPdf : public ::testing::TestWithParam<SearchableCase> {};

// A face draws 金 and 人 with the glyphs of their radicals; the printed file still reads 金 and 人.
TEST_P(PrintedPdf, ReadsAsPrinted)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(PrintReport(printer, PreparedShippedSlip(GetParam().file, 5)));
    const QString text = ExternalToolText(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const QString &expected : GetParam().texts)
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in\n" << text.toStdString();
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Pages")), u"1");
}

INSTANTIATE_TEST_SUITE_P(ShippedSlips, PrintedPdf,
                         ::testing::Values(SearchableCase{"Sample_Payment_Y.fr3", {"金额", "人民币（大写）：壹万贰仟叁佰肆拾伍元陆角"}},
                                           SearchableCase{"Sample_Payment_N.fr3", {"人民币（大写）：壹万贰仟叁佰肆拾伍元陆角"}}));

struct RangeCase {
    int fromPage;
    int toPage;
    int copies;
    bool collate;
    QStringList expected;
};

void PrintTo(const RangeCase &c, std::ostream *os)
{
    *os << "pages " << c.fromPage << "-" << c.toPage << " x" << c.copies << (c.collate ? " collated" : "");
}

class PrintRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PrintRange, PrintsTheChosenPagesAndCopies)
{
    const RangeCase c = GetParam();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("range.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    if (c.fromPage > 0)
        printer.setFromTo(c.fromPage, c.toPage);
    printer.setCopyCount(c.copies);
    printer.setCollateCopies(c.collate);
    ASSERT_TRUE(PrintReport(printer, SampleReport(3)));
    EXPECT_EQ(PageTexts(pdf, int(c.expected.size())), c.expected);
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Pages")).toInt(), c.expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    RangesAndCopies, PrintRange,
    ::testing::Values(RangeCase{0, 0, 1, true, {"第1页", "第2页", "第3页"}},
                      RangeCase{2, 3, 1, true, {"第2页", "第3页"}},
                      RangeCase{1, 2, 2, true, {"第1页", "第2页", "第1页", "第2页"}},
                      RangeCase{3, 3, 2, false, {"第3页", "第3页"}}));

TEST(PrintReport, DirectPrintWithoutAnyPrinterSaysSo)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed here";
    DialogScript script;
    EXPECT_FALSE(PrintReportDirect(SampleReport(1)));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("未安装打印机！")});
}
