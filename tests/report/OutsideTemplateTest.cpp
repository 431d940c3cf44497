/*
 * Checks templates that rely on group bands, child bands, data set names with a space and mixed
 * text encodings. One data set and one grouped template serve the first two tests, which set them
 * in opposite orders: the data has to be there when prepare runs, not when the template is loaded.
 * Results are read back as the texts of the prepared page, top to bottom. The encoding test stays
 * at the level of loading and saving and prepares nothing.
 */
#include "ReportTestHelpers.h"

#include "platform/report/ReportEngine.h"

#include <gtest/gtest.h>

using namespace report;

// What templates made with other designers use beyond our own: group and child bands, data set
// names with spaces, other code pages.
namespace {

// Three groups of rows: 2 × 办公, 1 × 差旅, 3 × 招待.
DataSet Payments()
{
    // The rows of a category stand next to each other, so a change of the first column marks a new
    // group. The template refers to the data set by this name, space included.
    DataSet d{QStringLiteral("SQL Mestre"), {QStringLiteral("类别"), QStringLiteral("金额")}, {}};
    const QList<QPair<QString, int>> rows = {{"办公", 10}, {"办公", 20}, {"差旅", 30}, {"招待", 40}, {"招待", 50}, {"招待", 60}};
    for (const auto &r : rows)
        d.rows << QVariantList{r.first, r.second};
    return d;
}

QByteArray GroupedTemplate()
{
    // The master band carries two names, and the data is registered under the one in DataSetName,
    // so that one has to find the rows. The group condition writes its field in angle brackets
    // while the group memo writes it bare, which covers both forms. The two child bands name each
    // other as Child, a ring that would print without end if the chain were followed blindly.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport><TfrxReportPage Name="P" PaperWidth="210" PaperHeight="297">
  <TfrxPageHeader Name="PH" Top="10" Width="700" Height="20">
    <TfrxMemoView Name="Caption" Width="300" Height="20" Text="付款明细"/>
  </TfrxPageHeader>
  <TfrxGroupHeader Name="GH" Top="40" Width="700" Height="20" Condition="&lt;SQL Mestre.&quot;类别&quot;&gt;" Child="GHChild">
    <TfrxMemoView Name="GroupName" Width="300" Height="20" Text="组：[SQL Mestre.&quot;类别&quot;]"/>
  </TfrxGroupHeader>
  <TfrxMasterData Name="MD" Top="70" Width="700" Height="20" DataSet="frxDBDataset1" DataSetName="SQL Mestre">
    <TfrxMemoView Name="Amount" Width="300" Height="20" Text="[&lt;SQL Mestre.&quot;金额&quot;&gt;]"/>
  </TfrxMasterData>
  <TfrxGroupFooter Name="GF" Top="100" Width="700" Height="20">
    <TfrxMemoView Name="GroupEnd" Width="300" Height="20" Text="组尾"/>
  </TfrxGroupFooter>
  <TfrxChild Name="GHChild" Top="130" Width="700" Height="20" Child="Loop">
    <TfrxMemoView Name="ChildText" Width="300" Height="20" Text="子带"/>
  </TfrxChild>
  <TfrxChild Name="Loop" Top="160" Width="700" Height="20" Child="GHChild">
    <TfrxMemoView Name="LoopText" Width="300" Height="20" Text="再子带"/>
  </TfrxChild>
</TfrxReportPage></TfrxReport>
)").toUtf8();
}

} // namespace

TEST(OutsideTemplate, GroupHeaderFooterAndChildBandsPrintPerGroup)
{
    Report report;
    ASSERT_EQ(report.loadFromData(GroupedTemplate()), QString());
    report.setDataSet(Payments());
    QStringList logged;
    report.setLogger([&](const QString &m) { logged << m; });
    ASSERT_EQ(report.prepare(), QString());
    // The 19 bands of the report, one page header, four bands for each of three groups and six
    // rows, all fit on one page, so the text list below covers the whole output.
    ASSERT_EQ(report.prepared().pages.size(), 1);
    // Each group: its header, the header's child chain (which ends where it would come back to a
    // band of the chain), the rows, the footer.
    QStringList expected = {QStringLiteral("付款明细")};
    const QList<QPair<QString, QStringList>> groups = {{"办公", {"10", "20"}}, {"差旅", {"30"}}, {"招待", {"40", "50", "60"}}};
    // The child bands lie below the footer in the template, yet they are expected right after the
    // group header: the chain decides their place, not their Top.
    for (const auto &g : groups)
        expected << QStringLiteral("组：") + g.first << QStringLiteral("子带") << QStringLiteral("再子带") << g.second << QStringLiteral("组尾");
    EXPECT_EQ(reporttest::Texts(report.prepared().pages.first()), expected);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();

    // Bands follow one another down the page: the second group's header sits below the first
    // group's footer.
    const TextItem *firstFooter = reporttest::FindText(report.prepared().pages.first(), QStringLiteral("组尾"));
    const TextItem *secondHeader = reporttest::FindText(report.prepared().pages.first(), QStringLiteral("组：差旅"));
    // The list of texts would not show bands printed on top of one another, so the positions are
    // compared too.
    EXPECT_GT(secondHeader->rectMm.top(), firstFooter->rectMm.top());
}

TEST(OutsideTemplate, DataSetNameWithASpaceInBothForms)
{
    Report report;
    report.setDataSet(Payments());
    ReportTemplate t;
    ASSERT_EQ(LoadTemplateFromData(GroupedTemplate(), t), QString());
    report.setReportTemplate(t);
    ASSERT_EQ(report.prepare(), QString());
    const QStringList texts = reporttest::Texts(report.prepared().pages.first());
    // This text comes from the bare form of the reference, the amount 60 from the form in angle
    // brackets.
    EXPECT_TRUE(texts.contains(QStringLiteral("组：差旅")));
    EXPECT_TRUE(texts.contains(QStringLiteral("60")));
    // A comparison that looks like a reference stays a comparison.
    DataSet one{QStringLiteral("d"), {QStringLiteral("a"), QStringLiteral("b")}, {{1, 2}}};
    Report plain;
    plain.setDataSet(one);
    // The part from the first less-than sign after the field to the greater-than sign could be
    // taken for a reference in angle brackets. Read as comparisons with a = 1, it is 1 < 2 and 3 >
    // 1, which is True, so the function returns its second argument, yes.
    ASSERT_EQ(plain.loadFromData(R"(<TfrxReport><TfrxReportPage Name="P"><TfrxReportTitle Name="T" Width="700" Height="20">)"
                                 R"(<TfrxMemoView Name="M" Width="300" Height="20" Text="[IIF(&lt;d.&quot;a&quot;&gt; &lt; 2 and 3 &gt; 1, 'yes', 'no')]"/>)"
                                 R"(</TfrxReportTitle></TfrxReportPage></TfrxReport>)"),
              QString());
    // The function is registered after the template is loaded and before prepare, so loading must
    // not insist on knowing it.
    plain.registerFunction(QStringLiteral("function IIF(c: Boolean; a, b: Variant): Variant;"), QString(), QString(),
                           [](const QVariantList &args) { return args.value(0).toBool() ? args.value(1) : args.value(2); });
    ASSERT_EQ(plain.prepare(), QString());
    EXPECT_EQ(reporttest::Texts(plain.prepared().pages.first()), QStringList{QStringLiteral("yes")});
}

TEST(OutsideTemplate, CodePageBytesInsideUtf8AndDeclaredCodePages)
{
    // "Мастер" in code page 1251 inside an otherwise UTF-8 file.
    QByteArray mixed = "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"P\">"
                       "<TfrxReportTitle Name=\"T\" Width=\"700\" Height=\"20\">"
                       "<TfrxMemoView Name=\"M\" Width=\"300\" Height=\"20\" Text=\"\xCC\xE0\xF1\xF2\xE5\xF0 付款\"/>"
                       "</TfrxReportTitle></TfrxReportPage></TfrxReport>";
    ReportTemplate t;
    // The byte CC opens a two-byte sequence in UTF-8, but E0 cannot continue it, so the run is not
    // valid UTF-8. The Chinese text in the same attribute is, so the fallback has to apply to the
    // bad bytes alone and not to the whole file.
    ASSERT_EQ(LoadTemplateFromData(mixed, t), QString());
    EXPECT_EQ(t.findObject(QStringLiteral("M"))->text, QStringLiteral("Мастер 付款"));

    QByteArray declared = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><TfrxReport><TfrxReportPage Name=\"P\">"
                          "<TfrxReportTitle Name=\"T\" Width=\"700\" Height=\"20\">"
                          "<TfrxMemoView Name=\"M\" Width=\"300\" Height=\"20\" Text=\"\xCC\xE0\xF1\xF2\xE5\xF0\"/>"
                          "</TfrxReportTitle></TfrxReportPage></TfrxReport>";
    // The same template object is loaded a second time, and the new contents have to replace the
    // old memo of the same name.
    ASSERT_EQ(LoadTemplateFromData(declared, t), QString());
    EXPECT_EQ(t.findObject(QStringLiteral("M"))->text, QStringLiteral("Мастер"));
    // Saved, the template is UTF-8 throughout.
    EXPECT_TRUE(TemplateToData(t).contains(QStringLiteral("Мастер").toUtf8()));

    // The bytes stay as they were and just the declared name changes. Loading has to report the
    // unknown encoding by name instead of guessing one.
    declared.replace("windows-1251", "x-no-such-code-page");
    const QString error = LoadTemplateFromData(declared, t);
    EXPECT_TRUE(error.contains(QStringLiteral("x-no-such-code-page"))) << error.toStdString();
}
