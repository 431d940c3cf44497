/*
 * Checks the number formatting functions against tables of pattern, value and expected text. One
 * parameterized test body serves all the tables, so a new pattern case is a new row. Plain tests
 * cover what a row cannot carry: another decimal separator, the detection of placeholders,
 * grouping of bare digits, scaled integers and plain number text. The rule behind many expected
 * values is that a double is rounded as the decimal number it stands for, half away from zero, and
 * not by its exact binary value.
 */
#include "platform/sys/FloatFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One row of a table. Both texts are UTF-8 literals that the test body converts, so a row owns
// nothing.
struct FormatCase {
    const char *pattern;
    // Rows may give an integer constant only where a double holds it exactly, as brace
    // initialization rejects a narrowing one. 6222021234567891 lies below 2^53 and passes; longer
    // values are written with .0.
    double value;
    const char *expected;
};

// googletest finds this by argument lookup, so it must stay in the namespace of FormatCase.
// Without it a failing row would be shown as the bytes of the struct.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << '"' << c.pattern << "\" " << c.value;
}

// Empty on purpose: it only ties the tables below to the test body, and each table names it.
class FormatFloatTable : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatFloatTable, FormatsLikeDelphisFormatFloat)
{
    const FormatCase c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.expected))
        << c.pattern << " " << c.value;
}

// Rounding: 2.675 is stored slightly below itself and still gives 2.68; 999.5 carries into a new
// group, 1,000. Sign: -0.001 under 0.00 rounds to zero and loses its minus. Placeholders: # drops
// a zero that 0 would write, so 0 under #.#### is empty text and 0.5 is .5. Sections: the second
// serves negatives without a minus and the third zero; an empty second section falls back to the
// first, so -1.5 gives -1.50. Quoted characters are literals, even # itself.
INSTANTIATE_TEST_SUITE_P(
    StoredLayoutPatterns, FormatFloatTable,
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

// Report templates' FormatFloat function and memo pictures.
INSTANTIATE_TEST_SUITE_P(
    ReportPatterns, FormatFloatTable,
    ::testing::Values(FormatCase{"#,##0.00", 1234567.891, "1,234,567.89"}, FormatCase{"0.0", -0.04, "0.0"},
                      FormatCase{"#.##", 0.5, ".5"}, FormatCase{"0.00;(0.00)", -2, "(2.00)"},
                      FormatCase{"¥#,##0.00", -1234.5, "-¥1,234.50"}, FormatCase{"0.00;(0.00)", -0.001, "(0.00)"},
                      FormatCase{"0.00%", 0.125, "0.13%"}, FormatCase{"0.0000000000000000", 0.1, "0.1000000000000000"},
                      FormatCase{"0.00", 1e15 + 0.3, "1000000000000000.00"}, FormatCase{"0.00", 0.015, "0.02"}));

// The examples Delphi's own documentation gives, for 1234, -1234, 0.5 and 0.
INSTANTIATE_TEST_SUITE_P(
    DelphiDocumentation, FormatFloatTable,
    ::testing::Values(
        FormatCase{"", 1234, "1234"}, FormatCase{"", -1234, "-1234"}, FormatCase{"", 0.5, "0.5"}, FormatCase{"", 0, "0"},
        FormatCase{"0", 1234, "1234"}, FormatCase{"0", -1234, "-1234"}, FormatCase{"0", 0.5, "1"}, FormatCase{"0", 0, "0"},
        FormatCase{"0.00", 1234, "1234.00"}, FormatCase{"0.00", -1234, "-1234.00"}, FormatCase{"0.00", 0.5, "0.50"},
        FormatCase{"0.00", 0, "0.00"}, FormatCase{"#.##", 1234, "1234"}, FormatCase{"#.##", -1234, "-1234"},
        FormatCase{"#.##", 0.5, ".5"}, FormatCase{"#.##", 0, ""}, FormatCase{"#,##0.00", 1234, "1,234.00"},
        FormatCase{"#,##0.00", -1234, "-1,234.00"}, FormatCase{"#,##0.00", 0.5, "0.50"},
        FormatCase{"#,##0.00;(#,##0.00)", 1234, "1,234.00"}, FormatCase{"#,##0.00;(#,##0.00)", -1234, "(1,234.00)"},
        FormatCase{"#,##0.00;(#,##0.00)", 0.5, "0.50"}, FormatCase{"#,##0.00;(#,##0.00)", 0, "0.00"},
        FormatCase{"#,##0.00;;Zero", -1234, "-1,234.00"}, FormatCase{"#,##0.00;;Zero", 0, "Zero"},
        FormatCase{"0.000E+00", 1234, "1.234E+03"}, FormatCase{"0.000E+00", -1234, "-1.234E+03"},
        FormatCase{"0.000E+00", 0.5, "5.000E-01"}, FormatCase{"0.000E+00", 0, "0.000E+00"},
        FormatCase{"#.###E-0", 1234, "1.234E3"}, FormatCase{"#.###E-0", -1234, "-1.234E3"},
        FormatCase{"#.###E-0", 0.5, "5E-1"}, FormatCase{"#.###E-0", 0, "0E0"}));

// Literals between placeholders sit between the digits those placeholders take.
INSTANTIATE_TEST_SUITE_P(
    LiteralsBetweenPlaceholders, FormatFloatTable,
    ::testing::Values(FormatCase{"00-00", 1234, "12-34"}, FormatCase{"0000-0000", 12345678, "1234-5678"},
                      FormatCase{"#-#", 12, "1-2"}, FormatCase{"(000) 000", 123456, "(123) 456"},
                      FormatCase{"00-00", 5, "00-05"}, FormatCase{"0-0", 1234, "123-4"},
                      FormatCase{"0.0-0", 1.23, "1.2-3"}, FormatCase{"00-00", -1234, "-12-34"},
                      FormatCase{"'No.'00-00", 1234, "No.12-34"}));

// Whole numbers of sixteen digits (bank accounts typed as numbers) keep every digit.
INSTANTIATE_TEST_SUITE_P(
    LongWholeNumbers, FormatFloatTable,
    ::testing::Values(FormatCase{"0000 0000 0000 0000", 6222021234567891, "6222 0212 3456 7891"},
                      FormatCase{"#,##0.00", -6222021234567891, "-6,222,021,234,567,891.00"},
                      FormatCase{"0.00E+00", 6222021234567891, "6.22E+15"}));

// An integer part of more than fifteen digits is kept whole as the double holds it: a double that
// size carries no fraction digit anybody typed, so it rounds to the nearest whole number.
INSTANTIATE_TEST_SUITE_P(
    LongIntegerParts, FormatFloatTable,
    ::testing::Values(FormatCase{"0.00", 12345678901234568.0, "12345678901234568.00"},
                      FormatCase{"#,##0", -12345678901234568.0, "-12,345,678,901,234,568"},
                      FormatCase{"#,##0", 1234567890123456.5, "1,234,567,890,123,457"},
                      FormatCase{"0.00", 999999999999999.9, "1000000000000000.00"},
                      FormatCase{"0.00E+00", 12345678901234568.0, "1.23E+16"}));

// The separator argument replaces the decimal point alone.
TEST(FormatFloat, WritesTheGivenDecimalSeparator)
{
    // The thousands separator stays a comma, so with a decimal comma both look alike: 1,234,50.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, u','), QStringLiteral("1,234,50"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00E+00"), 12345, u','), QStringLiteral("1,23E+04"));
    // No fraction digit is left to write, so the separator goes too.
    EXPECT_EQ(FormatFloat(QStringLiteral("#.##"), 3, u','), QStringLiteral("3"));
    // An empty pattern writes the number in its general form, and that form follows the argument
    // as well.
    EXPECT_EQ(FormatFloat(QString(), 2.5, u','), QStringLiteral("2,5"));
}

// A pattern without placeholders is a caption that shows its own text whatever the value, as the
// 合计 row above does for 123.
TEST(FormatFloat, CaptionFormatsHaveNoDigitPlaceholders)
{
    EXPECT_FALSE(HasDigitPlaceholders(QStringLiteral("合计")));
    // The zeros stand inside quotes, so they are literal text and do not count.
    EXPECT_FALSE(HasDigitPlaceholders(QStringLiteral("'0.00'")));
    EXPECT_TRUE(HasDigitPlaceholders(QStringLiteral("#.####")));
}

// Works on a text of digits and not on a number. Seven digits leave 7 - 6 = 1 digit in front:
// 1,234,567. Three digits or fewer, and empty text, come back unchanged.
TEST(FormatFloat, GroupsThousandsFromTheRight)
{
    EXPECT_EQ(GroupThousands(QString()), QString());
    EXPECT_EQ(GroupThousands(QStringLiteral("123")), QStringLiteral("123"));
    EXPECT_EQ(GroupThousands(QStringLiteral("1234")), QStringLiteral("1,234"));
    EXPECT_EQ(GroupThousands(QStringLiteral("1234567")), QStringLiteral("1,234,567"));
}

// Rounded on the number the value stands for, at every size; nothing where no 64-bit integer holds it.
TEST(RoundedScaled, RoundsHalfAwayFromZeroOnTheDecimalDigits)
{
    // The result is value times 10^decimals as an integer. 1.15 * 3 is held as slightly less than
    // 3.45 and must still give 345. 123 at 15 decimals is 1.23e17 and fits; at 17 it is 1.23e19,
    // above the 64-bit limit of about 9.22e18, so there is no result. 1e15 + 0.3 has sixteen
    // integer digits, so its fraction is dropped before scaling and the result ends in zeros.
    const struct {
        double value;
        int decimals;
        // Empty means that no integer can hold the result, which differs from 0: 1e-20 is a valid
        // value that rounds to 0.
        std::optional<qint64> scaled;
    } cases[] = {
        {2.675, 2, 268},           {-2.675, 2, -268},       {1.005, 2, 101},
        {1234567.345, 2, 123456735}, {1234567.355, 2, 123456736}, {1.15 * 3, 2, 345},
        {0.4, 0, 0},               {9.5, 0, 10},            {1e-20, 0, 0},
        {123.0, 15, 123000000000000000}, {123.0, 17, std::nullopt}, {1e20, 2, std::nullopt}, {std::nan(""), 2, std::nullopt},
        {0.125, 2, 13},            {0.285, 2, 29},          {1.005, 3, 1005},
        {9999999.995, 2, 1000000000}, {1234567.345, 3, 1234567345},
        // An integer part of more than fifteen digits keeps every digit the double holds.
        {12345678901234568.0, 2, 1234567890123456800}, {-12345678901234568.0, 0, -12345678901234568},
        {1e15 + 0.3, 2, 100000000000000000}, {1234567890123456.5, 0, 1234567890123457},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundedScaled(c.value, c.decimals), c.scaled) << c.value << " at " << c.decimals;
}

// Fifteen significant digits; an integer part of more digits whole, written without an exponent.
TEST(PlainNumberText, KeepsEveryDigitOfTheIntegerPart)
{
    // The sum is held as 0.30000000000000004; fifteen significant digits leave 0.3.
    EXPECT_EQ(PlainNumberText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(PlainNumberText(1234567.345), QStringLiteral("1234567.345"));
    // Seventeen digits: a plain limit of fifteen would round off the last two.
    EXPECT_EQ(PlainNumberText(12345678901234568.0), QStringLiteral("12345678901234568"));
    EXPECT_EQ(PlainNumberText(-6222021234567891.0), QStringLiteral("-6222021234567891"));
    // Writing whole numbers in full has an end: 1e20, beyond the 64-bit integers, gets an
    // exponent.
    EXPECT_EQ(PlainNumberText(1e20), QStringLiteral("1E20"));
}

} // namespace
