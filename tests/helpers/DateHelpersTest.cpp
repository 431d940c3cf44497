/*
 * Compares the date helpers with tables of inputs and expected texts, where an empty expected text
 * means that the input is refused. One part reads the birthday out of an identity card number, the
 * other turns a QVariant into text under a numeric mode. Where the result can depend on the
 * current time, a FixedClock is put in place before the helper is called.
 */
#include "core/common/DateHelpers.h"
#include "platform/sys/Clock.h"

#include <gtest/gtest.h>

TEST(DateHelpers, BirthdayFromIdCard)
{
    // The two-digit year of a 15-character number is read as 19yy: 110105 800101 123 gives
    // 1980-01-01. The last two entries have a valid length, so they must be refused for the
    // non-digit inside the date.
    const struct {
        const char *idCard;
        const char *birthday;
    } cases[] = {
        {"110105800101123", "1980-01-01"},    // 15 characters: yyMMdd at 7-12
        {"110105198001011234", "1980-01-01"}, // 18 characters: yyyyMMdd at 7-14
        {"11010519800101123X", "1980-01-01"}, // check character X
        {"110105200002291234", "2000-02-29"},
        {"110105190002291234", ""},           // 1900 was no leap year
        {"110105801301123", ""},              // month 13
        {"110105198013011234", ""},
        {"110105198001321234", ""},           // day 32
        {"1101051980010112", ""},             // 16 characters
        {"11010519800101123", ""},            // 17 characters
        {"", ""},
        {"110105 80101123", ""},              // a gap inside the date
        {"1101051980-1011234", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetBirthdayFromIdCard(QString::fromUtf8(c.idCard)), QString::fromUtf8(c.birthday)) << c.idCard;
}

TEST(DateHelpers, VariantToDateTextAcceptsDatesSerialsAndCommonTexts)
{
    const QDateTime afternoon(QDate(2023, 7, 27), QTime(15, 30, 45));
    // Numbers count days from 1899-12-30, so 1 is 1899-12-31. The fraction is the time of day and
    // runs forward even for negative values: -1.25 is one day back, 1899-12-29, plus a quarter of
    // a day, 06:00.
    const struct {
        QVariant value;
        const char *dateText;     // mode 0
        const char *dateTimeText; // mode 1
    } cases[] = {
        {QVariant(QDate(2023, 7, 27)), "2023-07-27", "2023-07-27 00:00:00"},
        {QVariant(afternoon), "2023-07-27", "2023-07-27 15:30:45"},
        {QVariant(45134), "2023-07-27", "2023-07-27 00:00:00"},
        {QVariant(45134.75), "2023-07-27", "2023-07-27 18:00:00"},
        {QVariant(qlonglong(1)), "1899-12-31", "1899-12-31 00:00:00"},
        {QVariant(-1.25), "1899-12-29", "1899-12-29 06:00:00"},
        {QVariant(QStringLiteral("45134")), "2023-07-27", "2023-07-27 00:00:00"},
        {QVariant(QStringLiteral("2023-07-27")), "2023-07-27", "2023-07-27 00:00:00"},
        {QVariant(QStringLiteral(" 2023-07-27 15:30:45 ")), "2023-07-27", "2023-07-27 15:30:45"},
        {QVariant(QStringLiteral("2023/7/5")), "2023-07-05", "2023-07-05 00:00:00"},
        {QVariant(QStringLiteral("2023.7.5 8:05")), "2023-07-05", "2023-07-05 08:05:00"},
        {QVariant(QStringLiteral("2023-07-27T15:30:45.123")), "2023-07-27", "2023-07-27 15:30:45"},
        {QVariant(QStringLiteral("2023年7月27日")), "2023-07-27", "2023-07-27 00:00:00"},
        {QVariant(QStringLiteral("2023-02-30")), "", ""},
        {QVariant(QStringLiteral("2023-07-27 25:00")), "", ""},
        {QVariant(QStringLiteral("明天")), "", ""},
        {QVariant(QStringLiteral("")), "", ""},
        {QVariant(), "", ""},
        {QVariant(QDate()), "", ""},
        {QVariant(1e12), "", ""},
        {QVariant(true), "", ""},
    };
    // Both modes refuse the same inputs: a bad time such as 25:00 voids the date in mode 0 as
    // well, and true is not taken for the number 1.
    for (const auto &c : cases) {
        EXPECT_EQ(VariantToDateText(0, c.value), QString::fromUtf8(c.dateText)) << qPrintable(c.value.toString());
        EXPECT_EQ(VariantToDateText(1, c.value), QString::fromUtf8(c.dateTimeText)) << qPrintable(c.value.toString());
    }
}

TEST(DateHelpers, VariantToDateTextModes)
{
    // The clock stands in 2024 and the value in 2023, so a result wrongly taken from the clock
    // would show.
    FixedClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0)));
    const QVariant value(QDateTime(QDate(2023, 7, 27), QTime(15, 30, 45)));
    for (int mode : {0, 2, 3})
        EXPECT_EQ(VariantToDateText(mode, value), QStringLiteral("2023-07-27")) << mode;
    // -1 and 9 give the date with its time, just as mode 1 does.
    for (int mode : {1, 4, -1, 9})
        EXPECT_EQ(VariantToDateText(mode, value), QStringLiteral("2023-07-27 15:30:45")) << mode;

    EXPECT_EQ(VariantToDateText(2, QVariant()), QStringLiteral("2024-03-01")) << "mode 2 falls back to today";
    EXPECT_EQ(VariantToDateText(2, QStringLiteral("无")), QStringLiteral("2024-03-01"));
    for (int mode : {0, 1, 3, 4})
        EXPECT_EQ(VariantToDateText(mode, QVariant()), QString()) << mode;
}

TEST(DateHelpers, NowAndTodayTextsFollowTheClock)
{
    // Hour, minute and second are single digits, so the expected text also checks the padding with
    // zeros.
    FixedClock clock(QDateTime(QDate(2023, 7, 27), QTime(9, 5, 2)));
    EXPECT_EQ(NowText(), QStringLiteral("2023-07-27 09:05:02"));
    EXPECT_EQ(TodayText(), QStringLiteral("2023-07-27"));
}
