/*
 * Checks number formatting against a table of patterns, values and expected texts, then the
 * handling of variants and the detection of caption formats. Each table row becomes a test of its
 * own through the parameterised fixture, so one wrong pattern does not hide the others.
 */
#include "platform/grid/DisplayFormat.h"

#include <QDate>
#include <gtest/gtest.h>

using grid::FormatDisplayValue;
using grid::FormatFloat;

// One table row. The texts are UTF-8, because some patterns hold Chinese literals, and are decoded
// in the test body.
struct FormatCase {
    const char *format;
    double value;
    const char *expected;
};

class FormatFloatTable : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatFloatTable, FormatsLikeTheStoredLayoutsExpect)
{
    const FormatCase c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
        << c.format << " " << c.value;
}

// Halves round away from zero as the number is written: 2.675 gives 2.68 although the nearest
// double lies just below it. A result that rounds to zero loses its sign, so -0.001 gives 0.00. A
// # drops a missing digit, so 0.5 under #.#### is .5 and 0 is empty. Sections after a semicolon
// serve negatives, then zeros; if the second is empty, -1.5 uses the first and keeps its minus.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatTable,
    ::testing::Values(
        FormatCase{"#,##0.00", 1234567.891, "1,234,567.89"}, FormatCase{"#,##0.00", 0, "0.00"},
        FormatCase{"#,##0.00", -1234.5, "-1,234.50"}, FormatCase{"#,##0.00", 999.999, "1,000.00"},
        FormatCase{"0.00", 2.675, "2.68"}, FormatCase{"0.00", 1.005, "1.01"}, FormatCase{"0.00", -2.675, "-2.68"},
        FormatCase{"0.00", -0.001, "0.00"}, FormatCase{"0.00", 123456789012.345, "123456789012.35"},
        FormatCase{"#.####", 0, ""}, FormatCase{"#.####", 0.5, ".5"}, FormatCase{"#.####", 12.34567, "12.3457"},
        FormatCase{"#.####", 3, "3"}, FormatCase{"#.####", -3.1, "-3.1"},
        FormatCase{"#,##.####", 1234.5, "1,234.5"}, FormatCase{"#,##.####", 0, ""},
        FormatCase{"#,##0", 1234567, "1,234,567"}, FormatCase{"#,##0", 999.5, "1,000"},
        FormatCase{"#,##0", 0.4, "0"}, FormatCase{"0", -0.4, "0"}, FormatCase{"0.0", 9.96, "10.0"},
        FormatCase{"000", 7, "007"}, FormatCase{"#,##0.0000", 0.00005, "0.0001"},
        FormatCase{"合计", 123, "合计"}, FormatCase{"小计", 0, "小计"}, FormatCase{"0.00元", 5, "5.00元"},
        FormatCase{"'#'0", 5, "#5"}, FormatCase{"\"共\"0\"条\"", 12, "共12条"},
        FormatCase{"0.00;(0.00)", -5, "(5.00)"}, FormatCase{"0.00;(0.00);零", 0, "零"},
        FormatCase{"0.00;;零", -1.5, "-1.50"}, FormatCase{"0.00E+00", 12345, "1.23E+04"},
        FormatCase{"0.0E-0", 0.00012, "1.2E-4"}, FormatCase{"", 1.5, "1.5"}, FormatCase{"", 0.1 + 0.2, "0.3"}));

TEST(FormatDisplayValue, FormatsNumbersDatesAndTexts)
{
    EXPECT_EQ(FormatDisplayValue(QVariant(), QStringLiteral("0.00")), QString());
    EXPECT_EQ(FormatDisplayValue(12.5, QStringLiteral("0.00")), QStringLiteral("12.50"));
    EXPECT_EQ(FormatDisplayValue(QStringLiteral("12.5"), QStringLiteral("#,##0.00")), QStringLiteral("12.50"));
    EXPECT_EQ(FormatDisplayValue(QStringLiteral("甲公司"), QStringLiteral("0.00")), QStringLiteral("甲公司"));
    EXPECT_EQ(FormatDisplayValue(7, QString()), QStringLiteral("7"));
    // Without a format, trailing zeros are dropped.
    EXPECT_EQ(FormatDisplayValue(2.50, QString()), QStringLiteral("2.5"));
    EXPECT_EQ(FormatDisplayValue(QDate(2024, 5, 15), QString()), QStringLiteral("2024-05-15"));
    EXPECT_EQ(FormatDisplayValue(QDateTime(QDate(2024, 5, 15), QTime(8, 5, 9)), QString()),
              QStringLiteral("2024-05-15 08:05:09"));
}

TEST(FormatFloat, CaptionFormatsHaveNoDigitPlaceholders)
{
    EXPECT_FALSE(grid::HasDigitPlaceholders(QStringLiteral("合计")));
    // Zeros inside quotes are literal text, so they do not count as digit placeholders.
    EXPECT_FALSE(grid::HasDigitPlaceholders(QStringLiteral("'0.00'")));
    EXPECT_TRUE(grid::HasDigitPlaceholders(QStringLiteral("#.####")));
    EXPECT_TRUE(grid::IsCaptionFormat(QStringLiteral("合计")));
    EXPECT_TRUE(grid::IsCaptionFormat(QStringLiteral("'0.00'")));
    EXPECT_FALSE(grid::IsCaptionFormat(QStringLiteral("#,##0.00")));
    EXPECT_FALSE(grid::IsCaptionFormat(QString()));
}
