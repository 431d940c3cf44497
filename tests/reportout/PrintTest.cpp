/*
 * Prints sample and shipped reports through QPrinter and reads the resulting PDF back with
 * external tools, checking page size, positions, text and page order. Two routes are covered: a
 * printer set to PDF output writes a file directly, while a system printer hands a finished
 * document with its options to a queue, which QueueRecorder stands in for. The routes differ in
 * copies: a file repeats its pages, a queued job carries the number as an option. The last tests
 * cover a refused job and a machine without a printer.
 */
#include "OutputCheck.h"
#include "platform/report/Export.h"
#include "platform/report/PrintReport.h"
#include "platform/ui/DialogScript.h"
#include "tests/support/ExternalTool.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using namespace reportout;

namespace {

// Collects the words that begin with 第 from page 1 to the given page, so the list shows the order
// in which report pages were printed, such as 第3页 before 第2页. A page without such a word adds
// nothing, which makes the list shorter than expected.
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

// Puts the bytes of a queued job into a file, since the PDF helpers take a path. The QFile closes
// on return, so the content is flushed before the caller reads it.
QString SavedDocument(const QByteArray &document, const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(document);
    return path;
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
    // PDF sizes are in points of 1/72 inch: 241 mm / 25.4 * 72 is 683.15, and 140 mm gives 396.85.
    EXPECT_TRUE(PdfInfoField(pdf, QStringLiteral("Page size")).startsWith(u"683")) << "241 mm x 140 mm";
    const QRectF memo = PdfWordBox(pdf, QStringLiteral("HHHH"));
    EXPECT_NEAR(memo.left(), 20.0, 0.2);
    EXPECT_NEAR(memo.top(), 30.0, 0.2);
}

// One shipped template and the texts that must each be found in the output of pdftotext.
struct SearchableCase {
    const char *file;
    QStringList texts;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the struct; without it a failing case is shown as raw bytes.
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

// Both templates must give the amount in words, here 12345.60; only the first is also checked for
// the label 金额.
INSTANTIATE_TEST_SUITE_P(ShippedSlips, PrintedPdf,
                         ::testing::Values(SearchableCase{"Sample_Payment_Y.fr3", {"金额", "人民币（大写）：壹万贰仟叁佰肆拾伍元陆角"}},
                                           SearchableCase{"Sample_Payment_N.fr3", {"人民币（大写）：壹万贰仟叁佰肆拾伍元陆角"}}));

// The printing system gets the job as a PDF document of its own, which reads as printed, with the
// printer's settings; the service makes the copies.
TEST_P(PrintedPdf, ReachesAPrinterOfTheSystemReadingAsPrinted)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    SetUpAsSystemPrinter(printer, QStringLiteral("slips"));
    printer.setDocName(QStringLiteral("付款单"));
    printer.setCopyCount(2);
    printer.setCollateCopies(true);
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    // The recorder must be alive before PrintReport runs, as it takes the job in place of the
    // printing service and keeps the document's bytes.
    QueueRecorder queue;
    ASSERT_TRUE(PrintReport(printer, PreparedShippedSlip(GetParam().file, 5)));

    ASSERT_EQ(queue.jobs.size(), 1);
    const QueueRecorder::Taken &taken = queue.jobs.first();
    EXPECT_EQ(taken.job.printer, u"slips");
    EXPECT_EQ(taken.job.title, u"付款单");
    const QList<QPair<QByteArray, QByteArray>> options{
        {"media", "Custom.241x140mm"}, {"copies", "2"}, {"Collate", "True"}, {"sides", "one-sided"}};
    // The lists are compared whole, so an extra option or another order of the same options fails
    // too.
    EXPECT_EQ(taken.job.options, options);
    // The file named in the job is already gone when PrintReport returns, so the text is checked
    // on the bytes the recorder kept.
    EXPECT_FALSE(QFile::exists(taken.job.file)) << "the document goes with the job";

    const QString pdf = SavedDocument(taken.document, dir.filePath(QStringLiteral("queued.pdf")));
    const QString text = ExternalToolText(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const QString &expected : GetParam().texts)
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in\n" << text.toStdString();
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Pages")), u"1");
    EXPECT_TRUE(PdfInfoField(pdf, QStringLiteral("Page size")).startsWith(u"683.15 x 396.85")) << "241 mm x 140 mm";
    // Drawn where a printed file has it, margins or not.
    const QRectF code = PdfWordBox(pdf, QStringLiteral("FK20240506001"));
    // The same slip printed to a file by a printer without the 15 mm margins gives the reference
    // position for the bill number.
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter file(QPrinter::HighResolution);
    file.setOutputFormat(QPrinter::PdfFormat);
    file.setOutputFileName(printed);
    ASSERT_TRUE(PrintReport(file, PreparedShippedSlip(GetParam().file, 5)));
    const QRectF expected = PdfWordBox(printed, QStringLiteral("FK20240506001"));
    // If the word were missing from both files, two null rectangles would agree and the comparison
    // below would pass for nothing.
    ASSERT_FALSE(expected.isNull());
    EXPECT_NEAR(code.left(), expected.left(), 0.01);
    EXPECT_NEAR(code.top(), expected.top(), 0.01);
}

// Pages 2 to 3, last page first, with three copies must give a document of two pages, 3 then 2.
// Six pages would mean the copies were made here and again by the service.
TEST(PrintReport, OnASystemPrinterSendsTheChosenPagesOnce)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpAsSystemPrinter(printer, QStringLiteral("slips"));
    printer.setFromTo(2, 3);
    printer.setPageOrder(QPrinter::LastPageFirst);
    printer.setCopyCount(3);
    printer.setCollateCopies(false);
    QueueRecorder queue;
    ASSERT_TRUE(PrintReport(printer, SampleReport(3)));
    ASSERT_EQ(queue.jobs.size(), 1);
    const auto &options = queue.jobs.first().job.options;
    EXPECT_TRUE(options.contains(QPair<QByteArray, QByteArray>("copies", "3")));
    EXPECT_FALSE(options.contains(QPair<QByteArray, QByteArray>("Collate", "True")));

    QTemporaryDir dir;
    const QString pdf = SavedDocument(queue.jobs.first().document, dir.filePath(QStringLiteral("queued.pdf")));
    EXPECT_EQ(PageTexts(pdf, 2), (QStringList{QStringLiteral("第3页"), QStringLiteral("第2页")}));
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Pages")), u"2");
}

// A job the printing service refuses is a failed print, never a printed one.
TEST(PrintReport, AJobTheSystemRefusesIsNotPrinted)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpAsSystemPrinter(printer, QStringLiteral("slips"));
    {
        // The inner block limits the recorder's life: once it is destroyed, the SubmitPrintJob
        // call below reaches the real service. The text passed here is the refusal the recorder
        // answers with.
        QueueRecorder queue(QStringLiteral("The printer or class does not exist."));
        EXPECT_FALSE(PrintReport(printer, SampleReport(1)));
        // The job was handed over once and not tried again after the refusal.
        EXPECT_EQ(queue.jobs.size(), 1);
    }
    // The service itself: no printer of that name, or no service running here at all.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("slip.pdf"));
    // A real PDF is made first, so that a missing document cannot be the reason for the refusal.
    // An empty string means success, for the export and for SubmitPrintJob alike.
    ASSERT_EQ(ExportReport(SampleReport(1), ExportFormat::Pdf, pdf), QString());
    EXPECT_NE(SubmitPrintJob({QStringLiteral("paylumo-no-such-printer"), QStringLiteral("付款单"), pdf, {}}), QString());
}

// A print range with its copies and the page labels expected in printing order. A fromPage of 0
// means that no range is set on the printer.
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
    // Without this call the printer keeps its default range, which prints the whole report.
    if (c.fromPage > 0)
        printer.setFromTo(c.fromPage, c.toPage);
    printer.setCopyCount(c.copies);
    printer.setCollateCopies(c.collate);
    ASSERT_TRUE(PrintReport(printer, SampleReport(3)));
    // PageTexts looks only at as many pages as are expected, so surplus pages are caught by the
    // page count that follows.
    EXPECT_EQ(PageTexts(pdf, int(c.expected.size())), c.expected);
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Pages")).toInt(), c.expected.size());
}

// In a file the copies are real pages: pages 1 to 2 twice, collated, give 1, 2, 1, 2. The last
// case has a single page, where collating makes no difference to the order.
INSTANTIATE_TEST_SUITE_P(
    RangesAndCopies, PrintRange,
    ::testing::Values(RangeCase{0, 0, 1, true, {"第1页", "第2页", "第3页"}},
                      RangeCase{2, 3, 1, true, {"第2页", "第3页"}},
                      RangeCase{1, 2, 2, true, {"第1页", "第2页", "第1页", "第2页"}},
                      RangeCase{3, 3, 2, false, {"第3页", "第3页"}}));

// Skipped where a printer is installed, because the call could then print on real paper.
// DialogScript must exist before the call, so that the message is recorded and does not wait for a
// user.
TEST(PrintReport, DirectPrintWithoutAnyPrinterSaysSo)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed here";
    DialogScript script;
    EXPECT_FALSE(PrintReportDirect(SampleReport(1)));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("未安装打印机！")});
}
