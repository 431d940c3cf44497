#pragma once

#include <QDate>
#include <QString>

// Date texts of the main window's status line.

// "星期天" … "星期六" for the date's weekday.
QString WeekdayName(const QDate &date);

// The Chinese lunar date of a Gregorian date, as "癸卯年(兔)  六月初十" (an intercalary month reads
// "闰二月…"). The calendar table covers the lunar years that begin in 1901 to 2099; a date outside
// them (before the lunar new year of 1901, after 2099) or an invalid date gives an empty text.
QString LunarDateText(const QDate &date);
