/*
 * Runs whole reports through prepare and checks texts, positions, page breaks and log messages.
 * Each test gives a Report its template and data sets, prepares it and reads the prepared pages;
 * prepare returns an empty string on success, even when single expressions fail, since those print
 * an error marker and are logged. One helper template with a single memo serves the expression
 * tests, and a slip with header, master, detail and footer bands serves the paging tests, whose
 * expected millimetres follow from its band heights.
 */
#include "ReportTestHelpers.h"

#include "platform/report/ReportEngine.h"
#include "platform/sys/Clock.h"

#include <gtest/gtest.h>

using namespace report;
using reporttest::MakeBand;
using reporttest::Memo;

namespace {

DataSet Header()
{
    // The first column holds the payee, and later tests change it through rows[0][0], so the order
    // of the columns matters. The last value is null to show how an empty field prints.
    return {QStringLiteral("frxDBDataset1"),
            {QStringLiteral("收款单位"), QStringLiteral("总金额"), QStringLiteral("付款日期"), QStringLiteral("备注")},
            {{QStringLiteral("某某公司"), 1234.56, QDate(2024, 3, 5), QVariant()}}};
}

DataSet Lines(int count)
{
    // The fields are named even when count is 0, so an empty data set still knows its columns.
    DataSet d{QStringLiteral("frxDBDataset2"), {QStringLiteral("名称"), QStringLiteral("金额")}, {}};
    for (int i = 1; i <= count; ++i)
        d.rows << QVariantList{QStringLiteral("项目%1").arg(i), i * 1.5};
    return d;
}

// One page with a master band over frxDBDataset1 holding one memo.
ReportTemplate SingleMemo(const QString &text, const DisplayFormat &format = DisplayFormat())
{
    ReportTemplate t;
    ReportPageSpec page;
    // The data set has a single row, so the band and its memo print once. Other tests reach this
    // band as the first of the first page and rely on that place.
    Band master = MakeBand(BandKind::MasterData, QStringLiteral("MasterData1"), 0, 40, QStringLiteral("frxDBDataset1"));
    ReportObject memo = Memo(QStringLiteral("Memo1"), QRectF(0, 0, 400, 30), text);
    memo.displayFormat = format;
    master.objects << memo;
    page.bands << master;
    t.pages << page;
    return t;
}

// The last three members have defaults, so a row that does not format its value needs only the
// text and the result.
struct ExpressionRow {
    const char *text;
    const char *expected;
    DisplayFormat::Kind kind = DisplayFormat::Kind::Text;
    const char *format = "";
    const char *separator = "";
};

class ExpressionTable : public ::testing::TestWithParam<ExpressionRow>
{
};

} // namespace

TEST_P(ExpressionTable, MemoShowsTheValue)
{
    const ExpressionRow &row = GetParam();
    // The clock is not handed to the report; it has to exist while prepare runs for Date and Time
    // to give the fixed day and time.
    FixedClock clock(QDateTime(QDate(2024, 6, 30), QTime(8, 9, 10)));
    Report report;
    DisplayFormat format;
    format.kind = row.kind;
    format.formatStr = QString::fromUtf8(row.format);
    format.decimalSeparator = QString::fromUtf8(row.separator);
    report.setReportTemplate(SingleMemo(QString::fromUtf8(row.text), format));
    report.setDataSet(Header());
    report.registerFunction(QStringLiteral("function AmtToCN(dAmt: Double): String;"), QStringLiteral("小写金额转大写"),
                            QStringLiteral("小写金额转大写的函数"),
                            [](const QVariantList &args) { return QVariant(QStringLiteral("大写") + args.value(0).toString()); });
    // Joining both arguments into one text shows that they arrive in order: 2 and 1234.56 give
    // 2|1234.56.
    report.registerFunction(QStringLiteral("function AmtToNum(iFlag: Integer,dMoney: Double): String;"), QString(), QString(),
                            [](const QVariantList &args) {
                                return QVariant(QStringLiteral("%1|%2").arg(args.value(0).toInt()).arg(args.value(1).toDouble()));
                            });
    QStringList logged;
    report.setLogger([&](const QString &m) { logged << m; });
    ASSERT_EQ(report.prepare(), QString());
    ASSERT_EQ(report.prepared().pages.size(), 1);
    const QStringList texts = reporttest::Texts(report.prepared().pages.first());
    const QString expected = QString::fromUtf8(row.expected);
    // A memo whose text comes out empty is expected to leave no text item at all, not an empty
    // one.
    if (expected.isEmpty())
        EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('|')).toStdString();
    else
        EXPECT_EQ(texts.value(0), expected);
    // Only a failing expression is logged.
    EXPECT_EQ(!logged.isEmpty(), expected.contains(QStringLiteral("#错误"))) << logged.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, ExpressionTable,
    ::testing::Values(
        ExpressionRow{"[frxDBDataset1.\"收款单位\"]", "某某公司"},
        ExpressionRow{"收款：[frxDBDataset1.\"收款单位\"]。", "收款：某某公司。"},
        ExpressionRow{"[<frxDBDataset1.\"总金额\"> * 2]", "2469.12"},
        ExpressionRow{"[frxdbdataset1.\"总金额\" >= 1000]", "True"},
        ExpressionRow{"[frxDBDataset1.\"备注\"]", ""},
        ExpressionRow{"[1 + 2 * 3]/[(1 + 2) * 3]/[10 / 4]/[7 div 2]/[7 mod 2]/[-3 + 1]", "7/9/2.5/3/1/-2"},
        ExpressionRow{"['a' + 'b' + 'It''s']", "abIt's"},
        ExpressionRow{"[1 < 2] [2 <= 1] ['b' > 'a'] [not (1 = 1) or (2 <> 2)] [(1 = 1) and (3 > 2)]", "True False True False True"},
        ExpressionRow{"['No.' + 5]", "No.5"},
        ExpressionRow{"[AmtToCN(<frxDBDataset1.\"总金额\">)]", "大写1234.56"},
        ExpressionRow{"[amttocn(1)]", "大写1"},
        ExpressionRow{"[AmtToNum(2, 1234.56)]", "2|1234.56"},
        ExpressionRow{"[NoSuchFunction(1)]", ""},
        ExpressionRow{"[FormatFloat('#,##0.00', 1234567.891)]", "1,234,567.89"},
        ExpressionRow{"[FormatFloat('0.0', -0.04)] [FormatFloat('#.##', 0.5)] [FormatFloat('0.00;(0.00)', -2)]", "0.0 .5 (2.00)"},
        ExpressionRow{"[FormatFloat('0.00', 2.675)] [FormatFloat('合计', 5)] [FormatFloat('0%', 0.5)]", "2.68 合计 1%"},
        ExpressionRow{"[FormatDateTime('yyyy-mm-dd', <frxDBDataset1.\"付款日期\">)]", "2024-03-05"},
        ExpressionRow{"[FormatDateTime('yyyy年m月d日 hh:nn', <frxDBDataset1.\"付款日期\">)]", "2024年3月5日 00:00"},
        ExpressionRow{"[Date] [Time]", "2024-06-30 08:09:10"},
        ExpressionRow{"[Page#]/[TotalPages#] [Line#]", "1/1 1"},
        ExpressionRow{"[frxDBDataset1.\"不存在\"]", "#错误"},
        ExpressionRow{"[nodataset.\"x\"]", "#错误"},
        ExpressionRow{"a[1 +]b", "a#错误b"},
        ExpressionRow{"[1 / 0]", "#错误"},
        ExpressionRow{"no [closing bracket", "no [closing bracket"},
        ExpressionRow{"[frxDBDataset1.\"总金额\"]", "1234.56", DisplayFormat::Kind::Numeric, "%2.2f"},
        ExpressionRow{"[frxDBDataset1.\"总金额\"]", "1234,56", DisplayFormat::Kind::Numeric, "%2.2f", ","},
        ExpressionRow{"[frxDBDataset1.\"总金额\"]", "1,234.56", DisplayFormat::Kind::Numeric, "#,##0.00"},
        ExpressionRow{"[frxDBDataset1.\"总金额\"]", "1234,6", DisplayFormat::Kind::Numeric, "0.0", ","},
        ExpressionRow{"[frxDBDataset1.\"总金额\"]", "1,234.6", DisplayFormat::Kind::Numeric, "%2.1n"},
        ExpressionRow{"[2.5]", "   3", DisplayFormat::Kind::Numeric, "%4.0f"},
        ExpressionRow{"[frxDBDataset1.\"付款日期\"]", "2024/03/05", DisplayFormat::Kind::DateTime, "yyyy/mm/dd"},
        ExpressionRow{"[frxDBDataset1.\"付款日期\"]", "İ2024-03-05", DisplayFormat::Kind::DateTime, "İyyyy-mm-dd"},
        ExpressionRow{"[FormatDateTime('ddİİİMM', <frxDBDataset1.\"付款日期\">)]", "05İİİ03"},
        ExpressionRow{"[frxDBDataset1.\"备注\"]", "", DisplayFormat::Kind::Numeric, "%2.2f"}));

TEST(ReportEngine, LiteralTitleIsNotEvaluated)
{
    Report report;
    ReportTemplate t = SingleMemo(QStringLiteral("[frxDBDataset1.\"收款单位\"]"));
    ReportObject title = Memo(QStringLiteral("Title"), QRectF(0, 100, 300, 30), QStringLiteral("设计时的标题"));
    // The title starts hidden, yet its new text is expected on the page, so setting a literal text
    // also has to make the object visible.
    title.visible = false;
    t.pages[0].objects << title;
    report.setReportTemplate(t);
    report.setDataSet(Header());
    // The brackets in the company name would make an expression of an ordinary text. As a literal
    // it has to print as it stands, while the other memo is still evaluated.
    EXPECT_TRUE(report.setLiteralText(QStringLiteral("Title"), QStringLiteral("公司[北京]付款单")));
    // An unknown object name is reported by the return value, so a caller can tell that nothing
    // was set.
    EXPECT_FALSE(report.setLiteralText(QStringLiteral("NoSuchObject"), QStringLiteral("x")));
    ASSERT_EQ(report.prepare(), QString());
    const QStringList texts = reporttest::Texts(report.prepared().pages.first());
    EXPECT_TRUE(texts.contains(QStringLiteral("公司[北京]付款单")));
    EXPECT_TRUE(texts.contains(QStringLiteral("某某公司")));
}

TEST(ReportEngine, EmptyDataSetStillPrintsTheHeaderAndTheFieldsAreKnown)
{
    Report report;
    ReportTemplate t = SingleMemo(QStringLiteral("[frxDBDataset1.\"收款单位\"]"));
    Band detail = MakeBand(BandKind::DetailData, QStringLiteral("DetailData1"), 50, 20, QStringLiteral("frxDBDataset2"));
    detail.objects << Memo(QStringLiteral("Line"), QRectF(0, 0, 100, 20), QStringLiteral("[frxDBDataset2.\"名称\"]"));
    t.pages[0].bands << detail;
    Band title = MakeBand(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 0, 20);
    // The title reads a field of a data set without rows. That has to give an empty text and no
    // error, because the field is known even though there is no row to take it from.
    title.objects << Memo(QStringLiteral("T"), QRectF(0, 0, 100, 20), QStringLiteral("明细：[frxDBDataset2.\"名称\"]"));
    t.pages[0].bands << title;
    report.setReportTemplate(t);
    report.setDataSet(Header());
    report.setDataSet(Lines(0));
    QStringList logged;
    report.setLogger([&](const QString &m) { logged << m; });
    ASSERT_EQ(report.prepare(), QString());
    ASSERT_EQ(report.prepared().pages.size(), 1);
    // The title band is added last but prints first, and the detail band prints nothing for its
    // empty data set.
    EXPECT_EQ(reporttest::Texts(report.prepared().pages.first()), (QStringList{QStringLiteral("明细："), QStringLiteral("某某公司")}));
    EXPECT_TRUE(logged.isEmpty());
}

// Preparing keeps what it read of texts and data sets for the next run: each run still shows the
// template and the data sets as they are by then.
TEST(ReportEngine, EachPrepareFollowsTheTemplateAndDataSetsAsTheyAreThen)
{
    Report report;
    report.setReportTemplate(SingleMemo(QStringLiteral("[frxDBDataset1.\"收款单位\"]")));
    report.setDataSet(Header());
    QStringList logged;
    report.setLogger([&](const QString &m) { logged << m; });
    // Prepares afresh and returns the first text, or an empty string when there is no page. The
    // steps below share one report, so whatever an earlier run kept is still there to go wrong.
    const auto shown = [&] {
        EXPECT_EQ(report.prepare(), QString());
        return report.prepared().pages.isEmpty() ? QString() : reporttest::Texts(report.prepared().pages.first()).value(0);
    };
    EXPECT_EQ(shown(), QStringLiteral("某某公司"));

    // The same data set with its fields in another order and another row.
    report.setDataSet({QStringLiteral("frxDBDataset1"), {QStringLiteral("备注"), QStringLiteral("收款单位")},
                       {{QStringLiteral("说明"), QStringLiteral("另一公司")}}});
    // The field has moved from the first column to the second. A column number kept from the run
    // before would show the remark here.
    EXPECT_EQ(shown(), QStringLiteral("另一公司"));
    // Renamed in other letters and without the field.
    report.setDataSet({QStringLiteral("FRXDBDATASET1"), {QStringLiteral("备注")}, {{QStringLiteral("说明")}}});
    // Data set names match without regard to case, so this one takes the place of the earlier set.
    // The field is gone, and the memo must show the marker and not an old value.
    EXPECT_EQ(shown(), QStringLiteral("#错误"));
    report.removeDataSet(QStringLiteral("frxdbdataset1"));
    EXPECT_EQ(shown(), QString()); // the band has no rows to print
    report.setDataSet(Header());
    EXPECT_EQ(shown(), QStringLiteral("某某公司"));

    // The memo's text and brackets changed in place.
    ReportObject *memo = report.findObject(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    memo->text = QStringLiteral("金额 [frxDBDataset1.\"总金额\"]");
    EXPECT_EQ(shown(), QStringLiteral("金额 1234.56"));
    // The two brackets are given as one string with a comma between them. From here on the square
    // ones are plain text, so [x] prints as written.
    memo->brackets = QStringLiteral("<,>");
    memo->text = QStringLiteral("[x] <frxDBDataset1.\"收款单位\">");
    EXPECT_EQ(shown(), QStringLiteral("[x] 某某公司"));
    EXPECT_EQ(logged.size(), 2) << logged.join(QLatin1Char('\n')).toStdString(); // the missing field, the missing data set
}

// An expression fails at the first thing it cannot take, reading left to right: an unknown name
// before text that is no expression, text that is no expression after a value taken.
TEST(ReportEngine, AnExpressionReportsItsFirstFault)
{
    Report report;
    // The three expressions share a memo but fail separately, with one marker and one log entry
    // each, in the order of the text. The first holds two faults: splitting it fully into tokens
    // before evaluating would complain about the question mark, while reading from the left meets
    // the unknown name first.
    report.setReportTemplate(SingleMemo(QStringLiteral("[nosuch + ?] [1 + ?] [frxDBDataset1.\"不存在\"]")));
    report.setDataSet(Header());
    QStringList logged;
    report.setLogger([&](const QString &m) { logged << m; });
    ASSERT_EQ(report.prepare(), QString());
    EXPECT_EQ(reporttest::Texts(report.prepared().pages.first()).value(0), QStringLiteral("#错误 #错误 #错误"));
    ASSERT_EQ(logged.size(), 3) << logged.join(QLatin1Char('\n')).toStdString();
    // Only the end of the message is compared, so the test does not depend on what the engine puts
    // in front of the expression.
    EXPECT_TRUE(logged.at(0).endsWith(QStringLiteral("[nosuch + ?]：未知的变量“nosuch”"))) << logged.at(0).toStdString();
    EXPECT_TRUE(logged.at(1).endsWith(QStringLiteral("[1 + ?]：无法识别的字符“?”"))) << logged.at(1).toStdString();
    EXPECT_TRUE(logged.at(2).endsWith(QStringLiteral("[frxDBDataset1.\"不存在\"]：未知的字段 frxDBDataset1.\"不存在\"")))
        << logged.at(2).toStdString();
}

namespace {

// A slip: page header with page numbers, a master band, the detail lines, a page footer.
ReportTemplate Slip()
{
    // The heights are round numbers so that page breaks can be worked out by hand: 10 mm for the
    // page header, 20 for the master, 5 for a detail line and 10 for the page footer.
    ReportTemplate t;
    ReportPageSpec page; // A4 portrait, 10 mm margins
    Band header = MakeBand(BandKind::PageHeader, QStringLiteral("PageHeader1"), 0, MmToPx(10));
    header.objects << Memo(QStringLiteral("H"), QRectF(0, 0, 400, MmToPx(10)),
                           QStringLiteral("页眉 [frxDBDataset1.\"收款单位\"] [Page#]/[TotalPages#]"));
    Band master = MakeBand(BandKind::MasterData, QStringLiteral("MasterData1"), MmToPx(20), MmToPx(20), QStringLiteral("frxDBDataset1"));
    master.objects << Memo(QStringLiteral("M"), QRectF(0, 0, 400, 30), QStringLiteral("收款单位：[frxDBDataset1.\"收款单位\"]"));
    Band detail = MakeBand(BandKind::DetailData, QStringLiteral("DetailData1"), MmToPx(50), MmToPx(5), QStringLiteral("frxDBDataset2"));
    detail.objects << Memo(QStringLiteral("D"), QRectF(0, 0, 400, MmToPx(5)), QStringLiteral("[Line#] [frxDBDataset2.\"名称\"]"));
    Band footer = MakeBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), MmToPx(80), MmToPx(10));
    footer.objects << Memo(QStringLiteral("F"), QRectF(0, 0, 400, MmToPx(10)), QStringLiteral("第[Page#]页"));
    page.bands << footer << detail << master << header; // the file's order does not matter
    t.pages << page;
    return t;
}

// Returns -1 for a text that is not on the page. No expected position is negative, so a missing
// text fails the comparison instead of following a null pointer.
double TopOf(const PreparedPage &page, const QString &text)
{
    const TextItem *t = reporttest::FindText(page, text);
    return t ? t->rectMm.top() : -1;
}

} // namespace

TEST(ReportEngine, SixtyLinesOverflowToASecondPageThatRepeatsThePageHeader)
{
    Report report;
    report.setReportTemplate(Slip());
    report.setDataSet(Header());
    report.setDataSet(Lines(60));
    ASSERT_EQ(report.prepare(), QString());
    const QList<PreparedPage> &pages = report.prepared().pages;
    ASSERT_EQ(pages.size(), 2);

    // Page 1: 297 - 10 - 10 (footer) = 277 mm usable; header 10 and master 20 leave 237 mm: 47 lines.
    const double gap = 1 / kPixelsPerMm;
    // The text sits one design pixel below the top of its band, which is the gap added here. The
    // page total is already right on the first page, so it has to be filled in from the finished
    // count of pages.
    EXPECT_NEAR(TopOf(pages[0], QStringLiteral("页眉 某某公司 1/2")), 10 + gap, 1e-6);
    EXPECT_NEAR(TopOf(pages[1], QStringLiteral("页眉 某某公司 2/2")), 10 + gap, 1e-6);
    // The footer keeps its place at the bottom on both pages, though the lines on the second end
    // far above it.
    EXPECT_NEAR(TopOf(pages[0], QStringLiteral("第1页")), 277 + gap, 1e-6);
    EXPECT_NEAR(TopOf(pages[1], QStringLiteral("第2页")), 277 + gap, 1e-6);
    EXPECT_NEAR(TopOf(pages[0], QStringLiteral("1 项目1")), 40 + gap, 1e-6);
    EXPECT_NEAR(TopOf(pages[0], QStringLiteral("47 项目47")), 40 + 46 * 5 + gap, 1e-6);
    // The master band is not repeated, so the first line here follows the page header directly, at
    // 10 + 10 = 20 mm.
    EXPECT_NEAR(TopOf(pages[1], QStringLiteral("48 项目48")), 20 + gap, 1e-6);

    QStringList lines;
    for (const PreparedPage &page : pages) {
        EXPECT_EQ(page.paperMm, QSizeF(210, 297));
        for (const QString &text : reporttest::Texts(page)) {
            if (text.contains(QStringLiteral("项目")))
                lines << text;
        }
    }
    ASSERT_EQ(lines.size(), 60);
    // Taken together, the pages hold each line once and in order, so the break neither loses nor
    // repeats a row.
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(lines.at(i), QStringLiteral("%1 项目%1").arg(i + 1));
}

TEST(ReportEngine, EachPageTellsWhereItsBandsWerePlaced)
{
    Report report;
    ReportTemplate t = Slip();
    // A second copy of the page makes the data print twice, two pages each time, for four pages in
    // all.
    t.pages << Slip().pages.first();
    report.setReportTemplate(t);
    report.setDataSet(Header());
    report.setDataSet(Lines(60));
    ASSERT_EQ(report.prepare(), QString());
    const QList<PreparedPage> &pages = report.prepared().pages;
    ASSERT_EQ(pages.size(), 4);
    // Band indexes of the file's order: footer 0, detail 1, master 2, header 3.
    auto placements = [](const PreparedPage &page, int band) {
        QList<double> tops;
        for (const BandPlacement &b : page.bands) {
            if (b.band == band)
                tops << b.topMm;
        }
        return tops;
    };
    for (int p = 0; p < 4; ++p) {
        // Prepared pages 0 and 1 come from template page 0, pages 2 and 3 from page 1, which the
        // integer division gives.
        EXPECT_EQ(pages[p].templatePage, p / 2);
        // These are the tops of the bands and not of their texts, so the one-pixel gap of the
        // memos does not appear.
        EXPECT_EQ(placements(pages[p], 3), QList<double>{10}) << "page header, page " << p + 1;
        EXPECT_EQ(placements(pages[p], 0), QList<double>{277}) << "page footer, page " << p + 1;
    }
    EXPECT_EQ(placements(pages[0], 2), QList<double>{20});
    const QList<double> lines = placements(pages[0], 1);
    ASSERT_EQ(lines.size(), 47);
    EXPECT_NEAR(lines.first(), 40, 1e-9);
    EXPECT_NEAR(lines.last(), 40 + 46 * 5, 1e-9);
    // The 47 lines of the first page leave 13 of the 60 for the second.
    EXPECT_EQ(placements(pages[1], 1).size(), 13);
    // No band of the slip stretches, so the printed heights equal the designed ones. The index
    // b.band refers to the band list of template page 0, which is right for the first prepared
    // page.
    for (const BandPlacement &b : pages[0].bands)
        EXPECT_NEAR(b.heightMm, PxToMm(t.pages[0].bands[b.band].geometry.height()), 1e-9);
}

TEST(ReportEngine, AppendKeepsTheBillsPagesInOrder)
{
    Report report;
    report.setReportTemplate(Slip());
    const QStringList payees = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
    const QList<int> lineCounts = {3, 55, 1};
    for (int i = 0; i < payees.size(); ++i) {
        DataSet header = Header();
        header.rows[0][0] = payees.at(i);
        report.setDataSet(header);
        report.setDataSet(Lines(lineCounts.at(i)));
        // The first run starts a new result and the later ones add to it, so the three bills end
        // up in one document.
        ASSERT_EQ(report.prepare(i > 0), QString());
    }
    QStringList headers;
    for (const PreparedPage &page : report.prepared().pages)
        headers << reporttest::Texts(page).filter(QStringLiteral("页眉")).value(0);
    // The page numbers and totals count within a run: the second bill, with 47 + 8 lines, reads
    // 1/2 and 2/2 and not a number out of four.
    EXPECT_EQ(headers, (QStringList{QStringLiteral("页眉 甲 1/1"), QStringLiteral("页眉 乙 1/2"), QStringLiteral("页眉 乙 2/2"),
                                    QStringLiteral("页眉 丙 1/1")}));

    // Preparing without append starts over.
    ASSERT_EQ(report.prepare(false), QString());
    // The data sets of the last bill are still set, and its single line fits on one page.
    EXPECT_EQ(report.prepared().pages.size(), 1);
}

TEST(ReportEngine, StretchedBandGrowsWithItsText)
{
    ReportTemplate t = SingleMemo(QStringLiteral("[frxDBDataset1.\"收款单位\"]"));
    Band &master = t.pages[0].bands[0];
    // Both settings are needed for the case: the memo has to grow to the height of its text, and
    // the band has to grow with the memo.
    master.stretched = true;
    master.objects[0].stretchMode = StretchMode::ActualHeight;
    // The memo is narrowed to 20 mm so that the long payee name breaks into many lines and needs
    // more than the 40 pixels of the band.
    master.objects[0].geometry = QRectF(0, 0, MmToPx(20), MmToPx(5));
    Band summary = MakeBand(BandKind::ReportSummary, QStringLiteral("S"), 200, 20);
    summary.objects << Memo(QStringLiteral("End"), QRectF(0, 0, 100, 20), QStringLiteral("END"));
    t.pages[0].bands << summary;

    Report report;
    report.setReportTemplate(t);
    DataSet header = Header();
    header.rows[0][0] = QStringLiteral("很长的收款单位名称需要换成好几行才能放得下");
    report.setDataSet(header);
    ASSERT_EQ(report.prepare(), QString());
    const PreparedPage &page = report.prepared().pages.first();
    const double end = TopOf(page, QStringLiteral("END"));
    // An unstretched band would end at 10 mm plus its designed height, and the summary would start
    // there. The extra 5 mm is far more than the gap of one pixel, so the test passes only if the
    // band really grew.
    EXPECT_GT(end, 10 + PxToMm(40) + 5) << "the summary moves down below the grown band";
}

TEST(ReportEngine, HeaderAndFooterBandsFrameTheirDataBand)
{
    ReportTemplate t = Slip();
    // Header and footer name no data set, so their places tie them to the detail band: at 45 mm
    // and 60 mm they lie just before and after its 50 mm.
    Band header = MakeBand(BandKind::Header, QStringLiteral("Header1"), MmToPx(45), MmToPx(5));
    header.reprintOnNewPage = true;
    header.objects << Memo(QStringLiteral("HH"), QRectF(0, 0, 300, 18), QStringLiteral("名称栏"));
    Band footer = MakeBand(BandKind::Footer, QStringLiteral("Footer1"), MmToPx(60), MmToPx(5));
    footer.objects << Memo(QStringLiteral("FF"), QRectF(0, 0, 300, 18), QStringLiteral("合计"));
    t.pages[0].bands << footer << header;
    Report report;
    report.setReportTemplate(t);
    report.setDataSet(Header());
    report.setDataSet(Lines(60));
    ASSERT_EQ(report.prepare(), QString());
    const QList<PreparedPage> &pages = report.prepared().pages;
    ASSERT_EQ(pages.size(), 2);
    const double gap = 1 / kPixelsPerMm;
    EXPECT_NEAR(TopOf(pages[0], QStringLiteral("名称栏")), 40 + gap, 1e-6);
    // The lines start 5 mm lower than without the header band, at 45 mm, because it takes its own
    // height after the master band.
    EXPECT_NEAR(TopOf(pages[0], QStringLiteral("1 项目1")), 45 + gap, 1e-6);
    // The second page repeats the band at 20 mm, right under the page header, because
    // reprintOnNewPage is set.
    EXPECT_NEAR(TopOf(pages[1], QStringLiteral("名称栏")), 20 + gap, 1e-6) << "reprinted under the page header";
    // The footer band closes the data and not the page, so it appears once, after the last line,
    // and is absent where the lines merely break off.
    EXPECT_EQ(reporttest::Texts(pages[0]).count(QStringLiteral("合计")), 0);
    EXPECT_EQ(reporttest::Texts(pages[1]).count(QStringLiteral("合计")), 1);
    EXPECT_GT(TopOf(pages[1], QStringLiteral("合计")), TopOf(pages[1], QStringLiteral("60 项目60")));
}
