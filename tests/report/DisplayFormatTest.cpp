#include "platform/report/DisplayFormat.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// The number formats of templates round half away from zero on the decimal number a value stands
// for, as the screen does: 1.005 prints 1.01, not the 1.00 of the double's binary digits.
TEST(DisplayFormat, FixedPointFormatsRoundTheDecimalNumber)
{
    const struct {
        const char *format;
        double value;
        const char *expected;
    } cases[] = {
        {"%2.2f", 0.125, "0.13"},        {"%2.2f", 1.005, "1.01"},         {"%2.2f", 2.675, "2.68"},
        {"%2.2f", 0.285, "0.29"},        {"%2.2f", -2.675, "-2.68"},       {"%2.2f", -0.001, "0.00"},
        {"%2.2n", 1234567.345, "1,234,567.35"}, {"%2.2n", 9999999.995, "10,000,000.00"},
        {"%m", 1.005, "1.01"},           {"%.3f", 1.0005, "1.001"},        {"%.4n", 2.67505, "2.6751"},
        {"%5.0f", 2.5, "    3"},         {"%-6.1f|", -0.05, "-0.1  |"},
        {"%2.2f", 12345678901234568.0, "12345678901234568.00"},
    };
    for (const auto &c : cases) {
        DisplayFormat format;
        format.kind = DisplayFormat::Kind::Numeric;
        format.formatStr = QString::fromUtf8(c.format);
        EXPECT_EQ(ApplyDisplayFormat(format, c.value), QString::fromUtf8(c.expected)) << c.format << " " << c.value;
    }
    DisplayFormat comma;
    comma.kind = DisplayFormat::Kind::Numeric;
    comma.formatStr = QStringLiteral("%2.2f");
    comma.decimalSeparator = QStringLiteral(",");
    EXPECT_EQ(ApplyDisplayFormat(comma, 1.005), QStringLiteral("1,01"));
}

} // namespace
