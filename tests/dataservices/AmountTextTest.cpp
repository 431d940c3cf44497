/*
 * Pins down how amounts are rounded, written as text, spelled in Chinese capitals and split into
 * the single boxes of a printed form. Most checks are tables of cases fed to one parameterized
 * test each, so a new case is a new table row. Tests that depend on the published settings replace
 * them through a scope object, which puts the old ones back. The tables share their edge amounts:
 * halves that a double cannot hold exactly, negative values and amounts near the limit of 64-bit
 * cents.
 */
#include "core/data/AmountText.h"
#include "core/session/Globals.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Publishes settings for one test and restores the previous ones afterwards.
class SettingsScope
{
public:
    // The member is initialized before the body runs, so the old settings are copied before the
    // new ones replace them. Reversing that order would make the destructor restore the test's own
    // settings.
    explicit SettingsScope(const SystemSettings &settings) : m_saved(CurrentSettings()) { PublishSettings(settings); }
    ~SettingsScope() { PublishSettings(m_saved); }

private:
    SystemSettings m_saved;
};

// The expected text is UTF-8 and is converted before comparing. An empty string stands for an
// amount that has no capitals.
struct CapitalsCase {
    double amount;
    const char *capitals;
};

class AmountToCapitalsTest : public ::testing::TestWithParam<CapitalsCase> {};

TEST_P(AmountToCapitalsTest, WritesTheAmountInCapitals)
{
    EXPECT_EQ(AmountToCapitals(GetParam().amount), QString::fromUtf8(GetParam().capitals)) << GetParam().amount;
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, AmountToCapitalsTest,
    ::testing::Values(CapitalsCase{0, "零元整"}, CapitalsCase{0.05, "伍分"}, CapitalsCase{0.5, "伍角"},
                      CapitalsCase{1.05, "壹元零伍分"}, CapitalsCase{10, "壹拾元整"},
                      CapitalsCase{10.1, "壹拾元壹角"}, CapitalsCase{100.5, "壹佰元伍角"},
                      CapitalsCase{1001.01, "壹仟零壹元零壹分"}, CapitalsCase{100100, "壹拾万零壹佰元整"},
                      CapitalsCase{120000, "壹拾贰万元整"},
                      CapitalsCase{1234567.89, "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分"},
                      CapitalsCase{20000000.5, "贰仟万元伍角"}, CapitalsCase{100000000, "壹亿元整"},
                      CapitalsCase{100010000, "壹亿零壹万元整"}, CapitalsCase{1000000000, "壹拾亿元整"},
                      CapitalsCase{-12.5, "负壹拾贰元伍角"}, CapitalsCase{0.005, "壹分"},
                      CapitalsCase{0.004, "零元整"}, CapitalsCase{123.45, "壹佰贰拾叁元肆角伍分"},
                      CapitalsCase{100, "壹佰元整"}, CapitalsCase{1005, "壹仟零伍元整"},
                      CapitalsCase{10.05, "壹拾元零伍分"}, CapitalsCase{1e20, ""},
                      CapitalsCase{10000000000000000.0, "壹亿亿元整"},
                      CapitalsCase{1234567.345, "壹佰贰拾叁万肆仟伍佰陆拾柒元叁角伍分"},
                      CapitalsCase{1234567.355, "壹佰贰拾叁万肆仟伍佰陆拾柒元叁角陆分"},
                      CapitalsCase{99999999.995, "壹亿元整"},
                      // Seventeen digits, all held by the double: none is lost to rounding.
                      CapitalsCase{12345678901234568.0, "壹亿亿贰仟叁佰肆拾伍万亿陆仟柒佰捌拾玖亿零壹佰贰拾叁万肆仟伍佰陆拾捌元整"}));

struct RoundCase {
    int decimals;
    double value;
    double expected;
};

class RoundValueTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundValueTest, RoundsHalfAwayFromZero)
{
    // The comparison accepts a difference of up to four units in the last place of a double.
    EXPECT_DOUBLE_EQ(double(RoundValue(GetParam().decimals, GetParam().value)), GetParam().expected);
}

// The double nearest to 2.675 lies slightly below it, so rounding the binary value directly would
// give 2.67 instead of the expected 2.68. Decimals of -1 leave the value as it is, while 9 falls
// back to two decimals, turning 1.234 into 1.23.
INSTANTIATE_TEST_SUITE_P(Values, RoundValueTest,
                         ::testing::Values(RoundCase{2, 2.675, 2.68}, RoundCase{2, -2.675, -2.68},
                                           RoundCase{0, 0.4, 0}, RoundCase{-1, 1.23456, 1.23456},
                                           RoundCase{9, 1.234, 1.23}, RoundCase{0, 2.5, 3},
                                           RoundCase{0, -2.5, -3}, RoundCase{6, 0.1234565, 0.123457},
                                           RoundCase{3, 1.0005, 1.001},
                                           // A 5 dropped rounds up at every size of the amount.
                                           RoundCase{2, 1.005, 1.01}, RoundCase{2, 10000.005, 10000.01},
                                           RoundCase{2, 1234567.345, 1234567.35},
                                           RoundCase{2, 1234567.355, 1234567.36},
                                           RoundCase{2, -1234567.345, -1234567.35},
                                           RoundCase{2, 99999999.995, 100000000},
                                           RoundCase{2, 999999999999.995, 1000000000000},
                                           RoundCase{2, 1234567.3449, 1234567.34},
                                           // Computed amounts round as the numbers they stand for.
                                           RoundCase{2, 1.15 * 3, 3.45}, RoundCase{2, 0.1 * 3, 0.3},
                                           RoundCase{2, 1e20, 1e20}, RoundCase{0, 1e-20, 0},
                                           RoundCase{2, 12345678901234568.0, 12345678901234568.0},
                                           RoundCase{3, 9999999.9995, 10000000}));

TEST(RoundToText, UsesTheAmountDecimalsAndDropsTrailingZeros)
{
    SystemSettings settings;
    settings.AmountDecimals = 2;
    // The scope needs a name: an unnamed temporary would restore the old settings before the first
    // check.
    SettingsScope scope(settings);
    EXPECT_EQ(RoundToText(3.14159), QStringLiteral("3.14"));
    EXPECT_EQ(RoundToText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(RoundToText(7.0), QStringLiteral("7"));
    // The sum is slightly more than 0.3 as a double, and the two-decimal rounding removes that
    // tail.
    EXPECT_EQ(RoundToText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(RoundToText(12345678901234568.0), QStringLiteral("12345678901234568"));
}

// The boxes of ¥123.45 with the unit text: one character per box, the unit just left of the digits.
TEST(AmountDigitAtWide, PutsTheUnitTextLeftOfTheHighestDigit)
{
    SystemSettings settings;
    settings.AmountUnitText = QStringLiteral("¥");
    SettingsScope scope(settings);
    // Position 0 is the last cent digit and positions count leftwards. The decimal point takes no
    // box, so 123.45 fills boxes 0 to 4 and the unit lands in box 5.
    const QStringList expected = {"5", "4", "3", "2", "1", "¥", "", "", "", "", "", "", "", ""};
    for (int position = 0; position < 14; ++position)
        EXPECT_EQ(AmountDigitAtWide(position, 123.45), expected[position]) << position;
    // Positions outside 0 to 13 give empty text rather than an error.
    EXPECT_EQ(AmountDigitAtWide(14, 123.45), QString());
    EXPECT_EQ(AmountDigitAtWide(-1, 123.45), QString());
}

TEST(AmountDigitAtWide, LastBoxTakesEverythingFurtherLeft)
{
    SystemSettings settings;
    settings.AmountUnitText = QStringLiteral("RMB");
    SettingsScope scope(settings);
    // "RMB12345678901.00": 17 characters; box 13 holds the first 17 - 14 = 3.
    EXPECT_EQ(AmountDigitAtWide(12, 12345678901.0), QStringLiteral("1"));
    // The 14 characters to the right of this box's share are thirteen digits, in boxes 0 to 12,
    // and the decimal point.
    EXPECT_EQ(AmountDigitAtWide(13, 12345678901.0), QStringLiteral("RMB"));
}

struct DigitCase {
    int position;
    double amount;
    const char *box;
};

class AmountDigitAtTest : public ::testing::TestWithParam<DigitCase> {};

TEST_P(AmountDigitAtTest, GivesOneBox)
{
    EXPECT_EQ(AmountDigitAt(GetParam().position, GetParam().amount), QString::fromUtf8(GetParam().box));
}

// Here box 9 is the last and takes what remains: 12345678901.5 is 12345678901.50, boxes 0 to 8
// hold the nine digits 567890150, and 1234 is left over. A minus sign sits just left of the
// highest digit, so -12.5 has 1 in box 3 and the sign in box 4. The amount is rounded first, which
// puts 1 in box 0 for 0.005.
INSTANTIATE_TEST_SUITE_P(
    Boxes, AmountDigitAtTest,
    ::testing::Values(DigitCase{9, 12345678901.5, "1234"}, DigitCase{9, 123.45, ""},
                      DigitCase{0, 123.45, "5"}, DigitCase{1, 123.45, "4"}, DigitCase{2, 123.45, "3"},
                      DigitCase{3, 123.45, "2"}, DigitCase{4, 123.45, "1"}, DigitCase{5, 123.45, ""},
                      DigitCase{3, -12.5, "1"}, DigitCase{4, -12.5, "-"}, DigitCase{5, -12.5, ""},
                      DigitCase{8, 1234567.891, "1"}, DigitCase{6, 1234567.891, "3"},
                      DigitCase{9, 1234567.891, ""},
                      DigitCase{10, 123.45, ""}, DigitCase{0, 0.005, "1"}));

struct CapitalDigitCase {
    const char *text;
    const char *capital;
};

class DigitToCapitalTest : public ::testing::TestWithParam<CapitalDigitCase> {};

TEST_P(DigitToCapitalTest, MapsOneDigit)
{
    EXPECT_EQ(DigitToCapital(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().capital));
}

// Text that is neither a single digit nor a minus sign gives 零, including empty text and "12", so
// the result cannot tell bad input from a real zero.
INSTANTIATE_TEST_SUITE_P(Digits, DigitToCapitalTest,
                         ::testing::Values(CapitalDigitCase{"0", "零"}, CapitalDigitCase{"1", "壹"},
                                           CapitalDigitCase{"2", "贰"}, CapitalDigitCase{"3", "叁"},
                                           CapitalDigitCase{"4", "肆"}, CapitalDigitCase{"5", "伍"},
                                           CapitalDigitCase{"6", "陆"}, CapitalDigitCase{"7", "柒"},
                                           CapitalDigitCase{"8", "捌"}, CapitalDigitCase{"9", "玖"},
                                           CapitalDigitCase{"-", "负"}, CapitalDigitCase{"", "零"},
                                           CapitalDigitCase{"x", "零"}, CapitalDigitCase{"12", "零"}));

// An amount whose cents no longer fit a 64-bit integer used to run into an undefined conversion;
// it now has no text, no capitals and no boxes, and rounding leaves it as it is.
TEST(AmountOverflow, GivesEmptyTextInsteadOfGarbage)
{
    // The largest signed 64-bit integer is about 9.22e18. As cents, 9.3e16 is 9.3e18 and too
    // large, while the 9.2e16 checked after the loop is 9.2e18 and still fits.
    for (const double amount : {1e17, -1e17, 9.3e16, 1e19, 1e300}) {
        EXPECT_EQ(AmountText(amount), QString()) << amount;
        EXPECT_EQ(AmountToCapitals(amount), QString()) << amount;
        for (int position = 0; position <= 13; ++position) {
            EXPECT_EQ(AmountDigitAt(position, amount), QString());
            EXPECT_EQ(AmountDigitAtWide(position, amount), QString());
        }
        EXPECT_EQ(double(RoundValue(2, amount)), amount);
    }
    // Neither NaN nor infinity has a number of cents, so both must give empty text as well.
    EXPECT_EQ(AmountText(std::numeric_limits<double>::quiet_NaN()), QString());
    EXPECT_EQ(AmountText(std::numeric_limits<double>::infinity()), QString());
    EXPECT_EQ(AmountText(9.2e16), QStringLiteral("92000000000000000.00"));
}

TEST(AmountText, FormatsTwoDecimals)
{
    EXPECT_EQ(AmountText(0), QStringLiteral("0.00"));
    // A negative amount that rounds to zero must lose its sign, or "-0.00" would appear.
    EXPECT_EQ(AmountText(-0.004), QStringLiteral("0.00"));
    EXPECT_EQ(AmountText(-12.5), QStringLiteral("-12.50"));
    EXPECT_EQ(AmountText(1234567.891), QStringLiteral("1234567.89"));
}

TEST(ShowAmountInCapitals, ReadsTheSourceWithoutThousandsSeparators)
{
    // Qt widgets can be created only while a QApplication exists, so the test program has to
    // provide one.
    QLineEdit source;
    QLabel target;
    source.setText(QStringLiteral("1,234,567.89"));
    ShowAmountInCapitals(&source, &target);
    EXPECT_EQ(target.text(), QStringLiteral("壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分"));
    // The label still holds the capitals from the first call, so this also shows that unreadable
    // text is treated as zero and replaces the old result instead of leaving it.
    source.setText(QStringLiteral("abc"));
    ShowAmountInCapitals(&source, &target);
    EXPECT_EQ(target.text(), QStringLiteral("零元整"));
}

} // namespace
