/*
 * Runs the default payment templates with sample header and line data and checks the texts, pages
 * and exported files that result. Each rendering test registers the report functions, loads a
 * template, sets the data and prepares the report, then gathers the texts of the prepared pages
 * and searches them. One test reads the template's XML directly instead, to compare its field
 * names with the print field lists. The parameterised tests run once for a template with lines and
 * once for one without, and the last test fills several pages.
 */
#include "OutputCheck.h"
#include "core/print/PrintFields.h"
#include "core/print/ReportModule.h"
#include "platform/report/Export.h"
#include "platform/report/Expression.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using namespace reportout;

namespace {

// The header and line fields a template may rely on, in the print tables' order.
const QStringList kHeaderFields = PrintFieldAliases(PrintMasterFieldList());
const QStringList kLineFields = PrintFieldAliases(PrintDetailFieldList());

// Items are a variant, and get_if gives null for those that are not text, so lines and pictures
// are passed over. Each text item gives one entry, however many lines it wraps to.
QStringList PageTexts(const PreparedPage &page)
{
    QStringList texts;
    for (const Item &item : page.items) {
        if (const auto *text = std::get_if<TextItem>(&item))
            texts.append(text->text);
    }
    return texts;
}

// Finds the value inside a longer text, such as an amount behind its label. QStringList::contains,
// used elsewhere, asks for a whole entry that is equal.
bool AnyContains(const QStringList &texts, const QString &value)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.contains(value); });
}

struct TemplateCase {
    const char *file;
    int lines;
    QStringList lineValues;  // values of the lines that must show
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TemplateCase. Without it, failing cases would be listed as raw bytes instead of by file name.
void PrintTo(const TemplateCase &c, std::ostream *os)
{
    *os << c.file;
}

class DefaultTemplate : public ::testing::TestWithParam<TemplateCase> {};

} // namespace

TEST_P(DefaultTemplate, UsesOnlyThePrintFieldAliases)
{
    QFile file(TemplatePath(GetParam().file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    // The quotes around field names appear as &#34; in the raw XML. The lazy (.*?) stops at the
    // first closing one; a greedy match would run on to the last on the line and take two fields
    // for one.
    const QRegularExpression field(QStringLiteral("(frxDBDataset[12])\\.&#34;(.*?)&#34;"));
    int fields = 0;
    for (auto it = field.globalMatch(xml); it.hasNext(); ++fields) {
        const auto match = it.next();
        // The first data set is the slip's header and the second its lines, and a name from one
        // list is not accepted for the other.
        const QStringList &allowed = match.captured(1) == u"frxDBDataset1" ? kHeaderFields : kLineFields;
        EXPECT_TRUE(allowed.contains(match.captured(2))) << match.captured(0).toStdString();
    }
    // Keeps the test from passing when the pattern matches nothing. Repeated uses of a field count
    // each time.
    EXPECT_GT(fields, 25);
    // The tests below set the heading through an object of this name.
    EXPECT_TRUE(xml.contains(QStringLiteral("Name=\"Title\"")));
}

TEST_P(DefaultTemplate, RendersASlipWithEveryFieldFilled)
{
    const TemplateCase c = GetParam();
    Report report;
    RegisterReportFunctions(report);
    ASSERT_EQ(report.load(TemplatePath(c.file)), QString());
    // Square brackets mark an expression in a memo, so the company name contains a pair to show
    // that literal text is printed as it stands and not evaluated.
    ASSERT_TRUE(report.setLiteralText(QStringLiteral("Title"), QStringLiteral("上海[东方]实业有限公司付款单")));
    SetPrintDataSets(report, HeaderTable(true), LineTable(c.lines));
    ASSERT_EQ(report.prepare(), QString());

    const PreparedReport &prepared = report.prepared();
    ASSERT_EQ(prepared.pages.size(), 1);
    EXPECT_EQ(prepared.pages[0].paperMm, QSizeF(241, 140));
    const QStringList texts = PageTexts(prepared.pages[0]);
    EXPECT_FALSE(AnyContains(texts, kErrorMarker)) << texts.join(QLatin1Char('|')).toStdString();
    // A reference that was not replaced would leave the data set's name in the printed text.
    EXPECT_FALSE(AnyContains(texts, QStringLiteral("frxDBDataset")));
    EXPECT_TRUE(texts.contains(QStringLiteral("上海[东方]实业有限公司付款单")));

    const QStringList headerValues = {"FK20240506001", "上海浦江建材有限公司", "中国工商银行上海分行",
                                      "6222 0210 0102 3456 789", "银行转账", "五月份材料款", "壹万贰仟叁佰肆拾伍元陆角",
                                      "12,345.60", "2024", "05", "06", "张主管", "李会计", "赵付款", "钱业务", "王开单", "¥"};
    for (const QString &value : headerValues)
        EXPECT_TRUE(AnyContains(texts, value)) << value.toStdString();
    for (const QString &value : c.lineValues)
        EXPECT_TRUE(AnyContains(texts, value)) << value.toStdString();
    // These are the form's fixed labels: the digit columns of the amount and the signature places.
    // They have to survive next to the filled-in values.
    for (const char *box : {"亿", "千", "百", "十", "万", "元", "角", "分", "主管", "会计", "付款人", "业务员", "开单人"})
        EXPECT_TRUE(AnyContains(texts, QString::fromUtf8(box))) << box;

    QTemporaryDir dir;
    const QDir folder(reportout::PictureFolder(dir.path()));
    const QString base = QString::fromUtf8(c.file).replace(QStringLiteral(".fr3"), QString());
    EXPECT_EQ(ExportReport(prepared, ExportFormat::Png, folder.filePath(base + QStringLiteral(".png"))), QString());
    const QString pdf = folder.filePath(base + QStringLiteral(".pdf"));
    ASSERT_EQ(ExportReport(prepared, ExportFormat::Pdf, pdf), QString());
    QStringList pdfWords;
    // Reads the words back out of the PDF, which works only if the text was written as text with
    // usable character codes and not as shapes.
    for (const reportout::PdfWord &word : reportout::PdfWords(pdf))
        pdfWords.append(word.text);
    EXPECT_TRUE(pdfWords.contains(QStringLiteral("上海浦江建材有限公司"))) << pdfWords.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ExportReport(prepared, ExportFormat::Xlsx, folder.filePath(base + QStringLiteral(".xlsx"))), QString());
}

// With no values in the header and no lines, there must still be a page with its title, and
// expressions over missing values may not print the error marker.
TEST_P(DefaultTemplate, PreviewsAnEmptySlipWithItsTitle)
{
    Report report;
    RegisterReportFunctions(report);
    ASSERT_EQ(report.load(TemplatePath(GetParam().file)), QString());
    ASSERT_TRUE(report.setLiteralText(QStringLiteral("Title"), QStringLiteral("测试公司付款单")));
    SetPrintDataSets(report, HeaderTable(false), LineTable(0));
    ASSERT_EQ(report.prepare(), QString());
    ASSERT_GE(report.prepared().pages.size(), 1);
    const QStringList texts = PageTexts(report.prepared().pages[0]);
    EXPECT_TRUE(texts.contains(QStringLiteral("测试公司付款单")));
    EXPECT_FALSE(AnyContains(texts, kErrorMarker)) << texts.join(QLatin1Char('|')).toStdString();
}

// The amounts fit together: 2469.12 is the header's 12,345.60 divided by five lines, and 823.04 is
// a third of it.
INSTANTIATE_TEST_SUITE_P(
    WithAndWithoutLines, DefaultTemplate,
    ::testing::Values(TemplateCase{"Sample_Payment_Y.fr3", 5,
                                   {"SP001", "付款项目1", "付款项目5", "说明3", "2469.12", "823.04", "批"}},
                      TemplateCase{"Sample_Payment_N.fr3", 1, {"付款项目1", "说明1"}}));

TEST(DefaultTemplates, ManyLinesContinueOnNewPagesUnderRepeatedColumnHeads)
{
    Report report;
    RegisterReportFunctions(report);
    ASSERT_EQ(report.load(TemplatePath("Sample_Payment_Y.fr3")), QString());
    SetPrintDataSets(report, HeaderTable(true), LineTable(30));
    ASSERT_EQ(report.prepare(), QString());

    const PreparedReport &prepared = report.prepared();
    ASSERT_GE(prepared.pages.size(), 2);
    QStringList all;
    for (const PreparedPage &page : prepared.pages) {
        const QStringList texts = PageTexts(page);
        // Column heads are required only where lines are printed, since a last page may hold
        // nothing but the totals.
        if (AnyContains(texts, QStringLiteral("付款项目"))) {
            EXPECT_TRUE(texts.contains(QStringLiteral("编号")) && texts.contains(QStringLiteral("金额")));
        }
        all += texts;
    }
    for (int line = 1; line <= 30; ++line)
        EXPECT_EQ(all.count(QStringLiteral("付款项目%1").arg(line)), 1) << line;
    EXPECT_TRUE(PageTexts(prepared.pages.last()).contains(QStringLiteral("人民币（大写）：壹万贰仟叁佰肆拾伍元陆角")))
        << PageTexts(prepared.pages.last()).join(u'|').toStdString();

    QTemporaryDir dir;
    ExportOptions batch;
    // Puts all pages into one picture, one below the other. A page is 140 / 25.4 * 96 = 529.1
    // pixels high, rounded to 529 for each page, so two pages give 1058.
    batch.onePicture = true;
    const QString picture = QDir(reportout::PictureFolder(dir.path())).filePath(QStringLiteral("Sample_Payment_Y_30.png"));
    ASSERT_EQ(ExportReport(prepared, ExportFormat::Png, picture, batch), QString());
    EXPECT_EQ(QImage(picture).height(), 529 * prepared.pages.size());
}
