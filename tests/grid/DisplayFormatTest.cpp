/*
 * Checks how a cell value and a display format combine into the shown text, and which formats
 * count as captions. Both tests call free functions with literal arguments and share no state.
 */
#include "platform/grid/DisplayFormat.h"

#include <QDate>
#include <gtest/gtest.h>

using grid::FormatDisplayValue;

TEST(FormatDisplayValue, FormatsNumbersDatesAndTexts)
{
    EXPECT_EQ(FormatDisplayValue(QVariant(), QStringLiteral("0.00")), QString());
    EXPECT_EQ(FormatDisplayValue(12.5, QStringLiteral("0.00")), QStringLiteral("12.50"));
    // Text that reads as a number takes the format like a number, while other text passes through
    // as it is, whatever the format.
    EXPECT_EQ(FormatDisplayValue(QStringLiteral("12.5"), QStringLiteral("#,##0.00")), QStringLiteral("12.50"));
    EXPECT_EQ(FormatDisplayValue(QStringLiteral("甲公司"), QStringLiteral("0.00")), QStringLiteral("甲公司"));
    EXPECT_EQ(FormatDisplayValue(7, QString()), QStringLiteral("7"));
    EXPECT_EQ(FormatDisplayValue(2.50, QString()), QStringLiteral("2.5"));
    EXPECT_EQ(FormatDisplayValue(QDate(2024, 5, 15), QString()), QStringLiteral("2024-05-15"));
    EXPECT_EQ(FormatDisplayValue(QDateTime(QDate(2024, 5, 15), QTime(8, 5, 9)), QString()),
              QStringLiteral("2024-05-15 08:05:09"));
}

TEST(DisplayFormat, CaptionFormatsShowOnlyTheirText)
{
    EXPECT_TRUE(grid::IsCaptionFormat(QStringLiteral("合计")));
    EXPECT_TRUE(grid::IsCaptionFormat(QStringLiteral("'0.00'")));
    EXPECT_FALSE(grid::IsCaptionFormat(QStringLiteral("#,##0.00")));
    // An empty format is not a caption.
    EXPECT_FALSE(grid::IsCaptionFormat(QString()));
}
