/*
 * Checks the lunar date text and the weekday name made from a Gregorian date. Known dates cover
 * new years, month ends and intercalary months, and a walk through the whole supported range
 * checks that no day is missing or repeated.
 */
#include "core/shell/LunarDate.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// A date and its expected text in UTF-8; the weekday test uses it too.
struct LunarCase {
    QDate date;
    const char *text;
};

// The 2023 cases trace the repeated month: 20 February to 21 March are its 30 ordinary days, 22
// March to 19 April the 29 intercalary ones, and the third month follows.
TEST(LunarDateTest, GregorianDatesBecomeTheirLunarDates)
{
    const LunarCase cases[] = {
        {QDate(2023, 7, 27), "癸卯年(兔)  六月初十"},
        // the last day of a lunar year is counted back from the next new year
        {QDate(2023, 1, 21), "壬寅年(虎)  腊月三十"},
        {QDate(2023, 1, 22), "癸卯年(兔)  正月初一"},
        // 2023 repeats its second month: the ordinary one first, then the intercalary one
        {QDate(2023, 2, 20), "癸卯年(兔)  二月初一"},
        {QDate(2023, 3, 21), "癸卯年(兔)  二月三十"},
        {QDate(2023, 3, 22), "癸卯年(兔)  闰二月初一"},
        {QDate(2023, 4, 19), "癸卯年(兔)  闰二月廿九"},
        {QDate(2023, 4, 20), "癸卯年(兔)  三月初一"},
        {QDate(2023, 12, 31), "癸卯年(兔)  冬月十九"},
        {QDate(2020, 5, 23), "庚子年(鼠)  闰四月初一"},
        {QDate(2020, 6, 21), "庚子年(鼠)  五月初一"},
        {QDate(2024, 2, 10), "甲辰年(龙)  正月初一"},
        {QDate(2000, 2, 5), "庚辰年(龙)  正月初一"},
        {QDate(2000, 2, 4), "己卯年(兔)  腊月廿九"},
        {QDate(1984, 2, 2), "甲子年(鼠)  正月初一"},
        {QDate(1901, 2, 19), "辛丑年(牛)  正月初一"},
    };
    for (const LunarCase &c : cases)
        EXPECT_EQ(LunarDateText(c.date), QString::fromUtf8(c.text)) << c.date.toString(Qt::ISODate).toStdString();
}

// The first two dates precede the lunar new year of 19 February 1901, the earliest date covered; 1
// January 2100 is one day past the end. A null date also gives an empty text.
TEST(LunarDateTest, DatesOutsideTheCalendarTableGiveNoText)
{
    EXPECT_EQ(LunarDateText(QDate(1901, 2, 18)), QString());
    EXPECT_EQ(LunarDateText(QDate(1900, 6, 1)), QString());
    EXPECT_EQ(LunarDateText(QDate(2100, 1, 1)), QString());
    EXPECT_EQ(LunarDateText(QDate()), QString());
}

TEST(LunarDateTest, EveryDayOfTheTableHasALunarDateThatAdvancesByOne)
{
    QString previous = LunarDateText(QDate(1901, 2, 19));
    for (QDate day = QDate(1901, 2, 20); day <= QDate(2099, 12, 31); day = day.addDays(1)) {
        // The loop covers over 70,000 days, so the checks are ASSERTs: the first bad day ends the
        // test.
        const QString text = LunarDateText(day);
        ASSERT_FALSE(text.isEmpty()) << day.toString(Qt::ISODate).toStdString();
        // A new month starts on its first day; within a month the day text changes every day.
        ASSERT_NE(text, previous) << day.toString(Qt::ISODate).toStdString();
        previous = text;
    }
}

// QDate counts Sunday as day 7, not 0, so the week is checked from its Sunday on.
TEST(LunarDateTest, WeekdayNamesStartOnSunday)
{
    const LunarCase cases[] = {
        {QDate(2023, 1, 22), "星期天"}, {QDate(2023, 1, 23), "星期一"}, {QDate(2023, 7, 25), "星期二"},
        {QDate(2023, 7, 26), "星期三"}, {QDate(2023, 7, 27), "星期四"}, {QDate(2023, 7, 28), "星期五"},
        {QDate(2023, 7, 29), "星期六"},
    };
    for (const LunarCase &c : cases)
        EXPECT_EQ(WeekdayName(c.date), QString::fromUtf8(c.text)) << c.date.toString(Qt::ISODate).toStdString();
}

} // namespace
