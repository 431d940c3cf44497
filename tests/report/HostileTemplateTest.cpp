/*
 * Feeds the report engine templates, expressions and printf formats with extreme contents and
 * checks that they end in an error text or a defined value. Several tests wrap an XML fragment in
 * a minimal report, load it and prepare it; an empty string from either call means success, so a
 * test also pins down which step has to refuse. The expression table builds its template in memory
 * and reads back the text of the first page, while the format table calls the formatter directly.
 * Two tests go on to a PNG export, since sizes that prepare accepts can still be too much for a
 * picture.
 */
#include "ReportTestHelpers.h"

#include "platform/report/DisplayFormat.h"
#include "platform/report/Export.h"
#include "platform/report/Expression.h"
#include "platform/report/ReportEngine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace report;

// A template file is user input: whatever it holds ends in a message or a sane result, never a
// crash, a hang or all the memory.
namespace {

class NoScope : public ExpressionScope
{
public:
    QVariant field(const QString &, const QString &, bool *found) const override
    {
        *found = false;
        return QVariant();
    }
    QVariant variable(const QString &, bool *found) const override
    {
        *found = false;
        return QVariant();
    }
    QVariant call(const QString &, const QVariantList &) const override { return QVariant(); }
};

// The attributes are pasted straight after the page's Name attribute, so a caller has to begin
// them with a space. Both values go into one arg() call, which fills the places in a single pass:
// a percent sign and digit inside the content is left as it is.
QByteArray Wrap(const QString &pageContent, const QString &pageAttributes = QString())
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"P\"%1>%2</TfrxReportPage></TfrxReport>")
        .arg(pageAttributes, pageContent)
        .toUtf8();
}

// The text a one-memo template shows for `text`.
QString Shown(const QString &text, const DisplayFormat &format = DisplayFormat())
{
    ReportTemplate t;
    ReportPageSpec page;
    Band title = reporttest::MakeBand(BandKind::ReportTitle, QStringLiteral("T"), 0, 40);
    ReportObject memo = reporttest::Memo(QStringLiteral("M"), QRectF(0, 0, 400, 30), text);
    memo.displayFormat = format;
    title.objects << memo;
    page.bands << title;
    t.pages << page;
    Report report;
    report.setReportTemplate(t);
    // This is EXPECT and not ASSERT because a function that returns a value cannot use the fatal
    // form. If prepare fails, the two value(0) calls yield an empty page and an empty text, so the
    // caller's comparison fails without an index out of range.
    EXPECT_EQ(report.prepare(), QString());
    return reporttest::Texts(report.prepared().pages.value(0)).value(0);
}

} // namespace

TEST(HostileTemplate, DeepNestingIsALoadError)
{
    // Every opened element is closed again, so the XML is well formed and the nesting itself is
    // what the load has to object to. At seven bytes a level the data is only about 119000 bytes.
    const int depth = 17000;
    QByteArray xml = "<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"P\">";
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    xml += "</TfrxReportPage></TfrxReport>";
    ReportTemplate t;
    const QString error = LoadTemplateFromData(xml, t);
    // The message has to speak of nesting, and the failed load must leave no pages behind in the
    // template.
    EXPECT_TRUE(error.contains(QStringLiteral("嵌套"))) << error.toStdString();
    EXPECT_TRUE(t.pages.isEmpty());
}

// The name becomes the last part of the test's name, so it must be unique in the table and hold
// nothing but letters, digits and underscores.
struct ExpressionCase {
    const char *name;
    QString expression;
    QString shown;  // what the memo shows
};

class HostileExpression : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(HostileExpression, EndsInAValueOrTheErrorMarker)
{
    // The square brackets turn the memo's text into an expression; without them it would print as
    // plain text.
    EXPECT_EQ(Shown(QLatin1Char('[') + GetParam().expression + QLatin1Char(']')), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileExpression,
    ::testing::Values(
        ExpressionCase{"DeepParentheses", QString(4000, QLatin1Char('(')) + QLatin1Char('1') + QString(4000, QLatin1Char(')')), kErrorMarker},
        ExpressionCase{"NestedParenthesesWithinLimit", QString(20, QLatin1Char('(')) + QLatin1Char('1') + QString(20, QLatin1Char(')')), "1"},
        ExpressionCase{"ManyUnaryMinus", QString(100000, QLatin1Char('-')) + QLatin1Char('5'), "5"},
        ExpressionCase{"OddUnaryMinus", QString(100001, QLatin1Char('-')) + QLatin1Char('5'), "-5"},
        ExpressionCase{"ManyNots", QStringLiteral("not ").repeated(50001) + QStringLiteral("True"), "False"},
        ExpressionCase{"MinModMinusOne", "-9223372036854775808 mod -1", "0"},
        ExpressionCase{"MinDivMinusOne", "-9223372036854775808 div -1", "9.22337203685478e+18"},
        ExpressionCase{"HugeDiv", "1e300 div 7", "1.42857142857143e+299"},
        ExpressionCase{"HugeMod", "1e300 mod 7", QString::number(std::fmod(1e300, 7.0), 'g', 15)},
        ExpressionCase{"OrdinaryDiv", "17 div -5", "-3"},
        ExpressionCase{"OrdinaryMod", "-17 mod 5", "-2"},
        ExpressionCase{"DivByZero", "1 div 0", kErrorMarker}),
    [](const ::testing::TestParamInfo<ExpressionCase> &info) { return std::string(info.param.name); });

// The value is a QVariant so that one table can hold integers and doubles, including NaN and
// infinity, under integer formats.
struct FormatCase {
    const char *name;
    const char *format;
    QVariant value;
    QString shown;
};

class HostileFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(HostileFormat, IsCappedAndDefined)
{
    EXPECT_EQ(FormatPrintf(QString::fromLatin1(GetParam().format), GetParam().value), GetParam().shown);
}

// Width and integer precision both stop at 1000 characters: 998 spaces and 42, or 999 zeros and 7.
// A width too long for an int ends at the same cap and does not wrap round. NaN and infinity print
// as words even under an integer format, and 1e20, which is beyond 64 bits, still prints all its
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFormat,
    ::testing::Values(
        FormatCase{"HugeWidth", "%999999999d", 42, QString(998, QLatin1Char(' ')) + QStringLiteral("42")},
        FormatCase{"WidthBeyondInt", "%99999999999999999999d", 42, QString(998, QLatin1Char(' ')) + QStringLiteral("42")},
        FormatCase{"HugePrecision", "%.999999999d", 7, QString(999, QLatin1Char('0')) + QStringLiteral("7")},
        FormatCase{"HugeFloatPrecision", "%.999999999e", 1.5, QStringLiteral("1.50000000000000000E+00")},
        FormatCase{"NanAsInteger", "%d", std::numeric_limits<double>::quiet_NaN(), "NAN"},
        FormatCase{"InfinityAsHex", "%x", -std::numeric_limits<double>::infinity(), "-INF"},
        FormatCase{"BeyondSixtyFourBits", "%d", 1e20, "100000000000000000000"},
        FormatCase{"OrdinaryPadding", "%-5d|", 42, "42   |"},
        FormatCase{"OrdinaryHex", "%x", 255, "FF"}),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

TEST(HostileTemplate, RowCountBeyondWhatPrintsIsRefused)
{
    Report report;
    // 2147483647 is the largest int, so the count itself can be read and loading succeeds. The
    // refusal belongs to prepare, which has to name the number and the band and leave no pages.
    ASSERT_EQ(report.loadFromData(Wrap(R"(<TfrxMasterData Name="Rows" Top="10" Width="700" Height="20" RowCount="2147483647">)"
                                       R"(<TfrxMemoView Name="M" Width="50" Height="20" Text="x"/></TfrxMasterData>)")),
              QString());
    const QString error = report.prepare();
    EXPECT_TRUE(error.contains(QStringLiteral("2147483647"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Rows")));
    EXPECT_TRUE(report.prepared().pages.isEmpty());
}

TEST(HostileTemplate, ZeroHeightBandStopsWithAMessage)
{
    // Rows of height 0 use up no space on the page, so a million of them would not reach its end
    // by themselves. Prepare has to stop with a message that names the band.
    Report report;
    ASSERT_EQ(report.loadFromData(Wrap(R"(<TfrxMasterData Name="Flat" Top="10" Width="700" Height="0" RowCount="1000000">)"
                                       R"(<TfrxMemoView Name="M" Width="50" Height="20" Text="[Line#]"/></TfrxMasterData>)")),
              QString());
    const QString error = report.prepare();
    EXPECT_TRUE(error.contains(QStringLiteral("Flat"))) << error.toStdString();
    EXPECT_TRUE(report.prepared().pages.isEmpty());
}

TEST(HostileTemplate, HugeNumbersInTheReaderStayDefined)
{
    ReportTemplate t;
    // Converting a double such as 1e25 to int is undefined in C++, so the reader has to limit
    // these values before it stores them.
    ASSERT_EQ(LoadTemplateFromData(Wrap(R"(<TfrxReportTitle Name="T" Width="700" Height="40">)"
                                        R"(<TfrxMemoView Name="M" Left="1e308" Width="nan" Height="20" Font.Height="1e25" Font.Charset="1e25" )"
                                        R"(Font.Style="1e25" Frame.Typ="1e25" Rotation="-1e25" Text="x"/></TfrxReportTitle>)"),
                                   t),
              QString());
    const ReportObject *memo = t.findObject(QStringLiteral("M"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->font.charset, std::numeric_limits<int>::max());
    // The rotation of -1e25 has to come out as an angle from 0 to 359 and not as a negative
    // remainder.
    EXPECT_GE(memo->rotation, 0);
    EXPECT_LT(memo->rotation, 360);
    Report report;
    report.setReportTemplate(t);
    EXPECT_EQ(report.prepare(), QString());
    // Exporting takes the odd geometry through painting as well. The directory and whatever is in
    // it disappear when the variable goes out of scope.
    QTemporaryDir dir;
    EXPECT_EQ(ExportReport(report.prepared(), ExportFormat::Png, dir.filePath(QStringLiteral("x.png")), ExportOptions()), QString());
}

TEST(HostileTemplate, PageTooLargeForAPictureSaysWhichAndWhy)
{
    Report report;
    ASSERT_EQ(report.loadFromData(Wrap(R"(<TfrxReportTitle Name="T" Width="700" Height="40"/>)",
                                       QStringLiteral(" PaperWidth=\"210\" PaperHeight=\"90000\""))),
              QString());
    // Prepare accepts the page, 90000 mm or 90 metres high, because laying it out needs no pixels.
    // At 96 dots per inch a picture of it would be about 340157 pixels tall, so the export is the
    // step that refuses.
    ASSERT_EQ(report.prepare(), QString());
    QTemporaryDir dir;
    const QString error = ExportReport(report.prepared(), ExportFormat::Png, dir.filePath(QStringLiteral("x.png")), ExportOptions());
    EXPECT_TRUE(error.contains(QStringLiteral("第 1 页太大"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("90000.0"))) << error.toStdString();
    // A refused export must not leave an empty or partial file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.png"))));
}

TEST(HostileTemplate, DotMatrixPageIsRefusedWithTheReason)
{
    const QByteArray xml = "<?xml version=\"1.0\"?><TfrxReport><TfrxDMPPage Name=\"Page1\" PaperWidth=\"210\">"
                           "<TfrxMasterData Name=\"M\"><TfrxDMPMemoView Name=\"A\" Text=\"x\"/></TfrxMasterData></TfrxDMPPage></TfrxReport>";
    Report report;
    EXPECT_EQ(report.loadFromData(xml), kDotMatrixRefusal);

    // Beside an ordinary page it is kept for saving but the report does not print half of itself.
    QByteArray mixed = xml;
    // The second page is inserted by replacing the closing tag of the report, so the dot-matrix
    // page stays first. The same Report object is loaded again after its refusal, which must not
    // get in the way.
    mixed.replace("</TfrxReport>", "<TfrxReportPage Name=\"Page2\"/></TfrxReport>");
    ASSERT_EQ(report.loadFromData(mixed), QString());
    EXPECT_EQ(report.prepare(), kDotMatrixRefusal);
    // The dot-matrix memo has to survive loading and the failed prepare, or saving the report
    // would lose it.
    EXPECT_TRUE(TemplateToData(report.reportTemplate()).contains("<TfrxDMPMemoView"));
}
