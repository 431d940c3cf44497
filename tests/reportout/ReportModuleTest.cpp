/*
 * Checks the conversion functions that report templates can call, first directly by name, then
 * through their registration in a Report, and finally from a template prepared by the data module.
 * It also pins how the two print tables become the data sets frxDBDataset1 and frxDBDataset2. In
 * the full run the template is loaded, the tables are filled, the data sets are set and only then
 * is the report prepared, since the data sets are copies of the tables.
 */
#include "core/datamodule/Clt_DM2.h"
#include "core/print/ReportModule.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace report;

// One call by function name with its parameters. An invalid QVariant as the expected value stands
// for a name that is not known.
struct FunctionCase {
    const char *name;
    QVariantList params;
    QVariant expected;
};

// Shows a failing case as a call, for example AmtToNum(2,1234.56), by turning the parameters into
// strings.
void PrintTo(const FunctionCase &c, std::ostream *os)
{
    *os << c.name << "(" << QVariant(c.params).toStringList().join(u',').toStdString() << ")";
}

class ReportFunction : public ::testing::TestWithParam<FunctionCase> {};

TEST_P(ReportFunction, GivesTheAmountConversions)
{
    const FunctionCase c = GetParam();
    EXPECT_EQ(frxReport1UserFunction(QString::fromUtf8(c.name), c.params), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    DeclaredAndOtherSpellings, ReportFunction,
    ::testing::Values(FunctionCase{"AmtToCN", {1234567.89}, QStringLiteral("壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分")},
                      FunctionCase{"amttocn", {QStringLiteral("100100")}, QStringLiteral("壹拾万零壹佰元整")},
                      FunctionCase{"NumToCN", {QStringLiteral("7")}, QStringLiteral("柒")},
                      FunctionCase{"NUMTOCN", {QStringLiteral("-")}, QStringLiteral("负")},
                      FunctionCase{"AmtToNum", {2, 1234.56}, QStringLiteral("4")},
                      FunctionCase{"amttonum", {0, 1234.56}, QStringLiteral("6")},
                      FunctionCase{"AmtToNum", {9, 12345678901.5}, QStringLiteral("1234")},
                      FunctionCase{"AmtToNum", {9, 123.45}, QStringLiteral("")},
                      FunctionCase{"AmtToWords", {1.0}, QVariant()}));

TEST(ReportModule, RegistersTheThreeFunctionsWithTheirDescriptions)
{
    Report report;
    RegisterReportFunctions(report);
    const QList<RegisteredFunction> &functions = report.functions();
    // The count is asserted before the list is indexed; the expected lists below run in parallel,
    // so the order of registration is checked as well.
    ASSERT_EQ(functions.size(), 3);

    const QStringList declarations = {QStringLiteral("function AmtToCN(dAmt: Double): String;"),
                                      QStringLiteral("function NumToCN(sTmp: String): String;"),
                                      QStringLiteral("function AmtToNum(iFlag: Integer,dMoney: Double): String;")};
    const QStringList categories = {QStringLiteral("小写金额转大写"), QStringLiteral("数字转大写"), QStringLiteral("金额转数字")};
    const QStringList descriptions = {QStringLiteral("小写金额转大写的函数"), QStringLiteral("数字转大写的函数"),
                                      QStringLiteral("金额转数字的函数")};
    const QStringList names = {QStringLiteral("AmtToCN"), QStringLiteral("NumToCN"), QStringLiteral("AmtToNum")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(functions[i].declaration, declarations[i]);
        EXPECT_EQ(functions[i].category, categories[i]);
        EXPECT_EQ(functions[i].description, descriptions[i]);
        EXPECT_EQ(functions[i].name, names[i]);
    }
    // Calling through the registered entries shows that each of these two callbacks is tied to its
    // own function; 0.5 gives 伍角 with no part for whole yuan.
    EXPECT_EQ(functions[2].callback({2, 1234.56}), QVariant(QStringLiteral("4")));
    EXPECT_EQ(functions[0].callback({0.5}), QVariant(QStringLiteral("伍角")));
}

TEST(ReportModule, PrintDataSetsCarryTheFieldsEvenWithoutRows)
{
    // The header has fields but no rows, as its field names must come from the table's definition
    // and not from loaded data.
    db::MemTable header;
    header.addField(QStringLiteral("单据编号"));
    header.addField(QStringLiteral("总金额"), db::FieldType::Float);
    db::MemTable lines;
    lines.addField(QStringLiteral("名称"));
    lines.loadRows({{QStringLiteral("办公用品")}, {QStringLiteral("差旅费")}});

    Report report;
    SetPrintDataSets(report, header, lines);
    const DataSet *first = report.dataSet(QStringLiteral("frxDBDataset1"));
    const DataSet *second = report.dataSet(QStringLiteral("frxDBDataset2"));
    // Both pointers are dereferenced below, so a data set missing under its name has to end the
    // test here.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->fields, (QStringList{QStringLiteral("单据编号"), QStringLiteral("总金额")}));
    EXPECT_TRUE(first->rows.isEmpty());
    ASSERT_EQ(second->rows.size(), 2);
    EXPECT_EQ(second->rows[1].value(0).toString(), u"差旅费");

    // A copy: later changes of the table do not reach a report being prepared.
    lines.setValue(0, QStringLiteral("名称"), QStringLiteral("改过"));
    EXPECT_EQ(report.dataSet(QStringLiteral("frxDBDataset2"))->rows[0].value(0).toString(), u"办公用品");
}

TEST(ReportModule, TheDataModulesReportPrintsItsPrintTablesWithTheFunctions)
{
    // Declared before the module so that it is destroyed after it.
    TempProgramFolder folder;
    TClt_DM1 module;
    // RegisterReportFunctions is not called in this test: a newly made module already has the
    // three functions in its report.
    ASSERT_EQ(module.frxReport1.functions().size(), 3);

    // A template calling the functions in lower case, over the header's amount.
    const QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport>
  <TfrxReportPage Name="Page1" PaperWidth="241" PaperHeight="140" LeftMargin="0" RightMargin="0" TopMargin="0" BottomMargin="0">
    <TfrxReportTitle Name="ReportTitle1" Height="100" Top="0" Width="900">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="400" Height="20" Text="[amttocn(&#60;frxDBDataset1.&#34;总金额&#34;&#62;)]"/>
      <TfrxMemoView Name="Memo2" Left="0" Top="30" Width="400" Height="20" Text="[amttonum(2,&#60;frxDBDataset1.&#34;总金额&#34;&#62;)]|[NUMTOCN('7')]"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>)";
    // The XML reader turns the character references into angle brackets and quotes, so the first
    // memo holds [amttocn(<frxDBDataset1."总金额">)]. Written plainly, they would break the
    // attribute.
    ASSERT_EQ(module.frxReport1.loadFromData(xml), QString());
    module.FDM_PrintData1.addField(QStringLiteral("总金额"), db::FieldType::Float);
    module.FDM_PrintData1.loadRows({{1234.56}});
    module.FDM_PrintData2.addField(QStringLiteral("名称"));
    // The rows must be loaded before this call, because it copies them; the second table has a
    // field but no rows.
    SetPrintDataSets(module.frxReport1, module.FDM_PrintData1, module.FDM_PrintData2);
    ASSERT_EQ(module.frxReport1.prepare(), QString());

    QStringList texts;
    // QList::value gives an empty page when none was prepared, so the checks below fail with a
    // message and nothing is read out of range.
    for (const Item &item : module.frxReport1.prepared().pages.value(0).items) {
        if (const auto *text = std::get_if<TextItem>(&item))
            texts.append(text->text);
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("壹仟贰佰叁拾肆元伍角陆分"))) << texts.join(u'|').toStdString();
    // The second memo joins two expressions around a plain bar: digit 2 of 1234.56 is 4, and 7
    // becomes 柒.
    EXPECT_TRUE(texts.contains(QStringLiteral("4|柒"))) << texts.join(u'|').toStdString();
}
