/*
 * Converts a Gregorian date to the Chinese lunar calendar by table lookup and words the result,
 * and names weekdays. LunarDateText calls toLunar, which measures the distance in days between the
 * date and the lunar new year and walks over whole months until the rest falls inside one;
 * setMonthAt then turns that month's position into a number and an intercalary flag. Days before
 * the new year need the entry of the preceding year, so the first date covered is 19 February
 * 1901, the last 31 December 2099. Outside that range, and for an invalid date, the text is empty.
 */
#include "core/shell/LunarDate.h"

#include <QStringList>
#include <iterator>

namespace {

constexpr int FirstTableYear = 1901;

// One 24-bit entry per Gregorian year 1901-2099, describing the lunar year that begins in it:
//   bits 23-20  number of the intercalary month, 0 = none
//   bits 19-7   month lengths in calendar order, intercalary month included: position i (1-13) is
//               bit 20 - i; 1 = 30 days, 0 = 29 days
//   bits 6-5    Gregorian month of the lunar new year
//   bits 4-0    Gregorian day of the lunar new year
constexpr unsigned LunarYearTable[] = {
    0x04AE53, 0x0A5748, 0x5526BD, 0x0D2650, 0x0D9544, 0x46AAB9, 0x056A4D, 0x09AD42, 0x24AEB6, 0x04AE4A,  // 1901
    0x6A4DBE, 0x0A4D52, 0x0D2546, 0x5D52BA, 0x0B544E, 0x0D6A43, 0x296D37, 0x095B4B, 0x749BC1, 0x049754,  // 1911
    0x0A4B48, 0x5B25BC, 0x06A550, 0x06D445, 0x4ADAB8, 0x02B64D, 0x095742, 0x2497B7, 0x04974A, 0x664B3E,  // 1921
    0x0D4A51, 0x0EA546, 0x56D4BA, 0x05AD4E, 0x02B644, 0x393738, 0x092E4B, 0x7C96BF, 0x0C9553, 0x0D4A48,  // 1931
    0x6DA53B, 0x0B554F, 0x056A45, 0x4AADB9, 0x025D4D, 0x092D42, 0x2C95B6, 0x0A954A, 0x7B4ABD, 0x06CA51,  // 1941
    0x0B5546, 0x555ABB, 0x04DA4E, 0x0A5B43, 0x352BB8, 0x052B4C, 0x8A953F, 0x0E9552, 0x06AA48, 0x6AD53C,  // 1951
    0x0AB54F, 0x04B645, 0x4A5739, 0x0A574D, 0x052642, 0x3E9335, 0x0D9549, 0x75AABE, 0x056A51, 0x096D46,  // 1961
    0x54AEBB, 0x04AD4F, 0x0A4D43, 0x4D26B7, 0x0D254B, 0x8D52BF, 0x0B5452, 0x0B6A47, 0x696D3C, 0x095B50,  // 1971
    0x049B45, 0x4A4BB9, 0x0A4B4D, 0xAB25C2, 0x06A554, 0x06D449, 0x6ADA3D, 0x0AB651, 0x093746, 0x5497BB,  // 1981
    0x04974F, 0x064B44, 0x36A537, 0x0EA54A, 0x86B2BF, 0x05AC53, 0x0AB647, 0x5936BC, 0x092E50, 0x0C9645,  // 1991
    0x4D4AB8, 0x0D4A4C, 0x0DA541, 0x25AAB6, 0x056A49, 0x7AADBD, 0x025D52, 0x092D47, 0x5C95BA, 0x0A954E,  // 2001
    0x0B4A43, 0x4B5537, 0x0AD54A, 0x955ABF, 0x04BA53, 0x0A5B48, 0x652BBC, 0x052B50, 0x0A9345, 0x474AB9,  // 2011
    0x06AA4C, 0x0AD541, 0x24DAB6, 0x04B64A, 0x69573D, 0x0A4E51, 0x0D2646, 0x5E933A, 0x0D534D, 0x05AA43,  // 2021
    0x36B537, 0x096D4B, 0xB4AEBF, 0x04AD53, 0x0A4D48, 0x6D25BC, 0x0D254F, 0x0D5244, 0x5DAA38, 0x0B5A4C,  // 2031
    0x056D41, 0x24ADB6, 0x049B4A, 0x7A4BBE, 0x0A4B51, 0x0AA546, 0x5B52BA, 0x06D24E, 0x0ADA42, 0x355B37,  // 2041
    0x09374B, 0x8497C1, 0x049753, 0x064B48, 0x66A53C, 0x0EA54F, 0x06B244, 0x4AB638, 0x0AAE4C, 0x092E42,  // 2051
    0x3C9735, 0x0C9649, 0x7D4ABD, 0x0D4A51, 0x0DA545, 0x55AABA, 0x056A4E, 0x0A6D43, 0x452EB7, 0x052D4B,  // 2061
    0x8A95BF, 0x0A9553, 0x0B4A47, 0x6B553B, 0x0AD54F, 0x055A45, 0x4A5D38, 0x0A5B4C, 0x052B42, 0x3A93B6,  // 2071
    0x069349, 0x7729BD, 0x06AA51, 0x0AD546, 0x54DABA, 0x04B64E, 0x0A5743, 0x452738, 0x0D264A, 0x8E933E,  // 2081
    0x0D5252, 0x0DAA47, 0x66B53B, 0x056D4F, 0x04AE45, 0x4A4EB9, 0x0A4D4C, 0x0D1541, 0x2D92B5,            // 2091
};
static_assert(std::size(LunarYearTable) == 199, "one entry per year 1901-2099");

// Has to be true before entryOf is called, which indexes the table without a check of its own.
bool inTable(int year)
{
    return year >= FirstTableYear && year < FirstTableYear + int(std::size(LunarYearTable));
}

unsigned entryOf(int year)
{
    return LunarYearTable[std::size_t(year - FirstTableYear)];
}

// For 1903 the entry 0x5526BD gives 5: a second, intercalary fifth month follows the regular one.
int intercalaryMonth(unsigned entry)
{
    return int((entry >> 20) & 0xF);
}

int monthCount(unsigned entry)
{
    return intercalaryMonth(entry) > 0 ? 13 : 12;
}

// position runs from 1 (bit 19) to 13 (bit 7) and must not exceed monthCount. For 1901, 0x04AE53
// has bit 19 clear and bit 18 set: 29 days in the first month, 30 in the second.
int monthLength(unsigned entry, int position)
{
    return ((entry >> (20 - position)) & 1) ? 30 : 29;
}

// Days from 1 January (day 0) to the lunar new year of the entry's Gregorian year.
int newYearDayNumber(unsigned entry)
{
    const int day = int(entry & 0x1F);
    // The new year falls in January or February, so one test is enough. For February the 31 days
    // of January are added and one is taken off for counting from 0: 19 February 1901 is 19 + 30 =
    // 49.
    return ((entry >> 5) & 0x3) == 1 ? day - 1 : day + 30;
}

// Meaningful only after toLunar returned true; the default month 0 is no valid index for the month
// names. year is the Gregorian year in which the lunar year began, so in January it is usually the
// year before the date's own.
struct LunarDay {
    int year = 0;
    int month = 0;  // 1-12
    bool intercalary = false;
    int day = 0;  // 1-30
};

// The month at a position (1-13) of a lunar year: the months run 1 … n, intercalary n, n+1 … 12.
void setMonthAt(LunarDay &lunar, unsigned entry, int position)
{
    // With an intercalary fifth month, position 5 is month 5, position 6 the intercalary 5 and
    // position 7 month 6. Without one, position and month are the same.
    const int leap = intercalaryMonth(entry);
    lunar.intercalary = leap > 0 && position == leap + 1;
    lunar.month = (leap > 0 && position > leap) ? position - 1 : position;
}

bool toLunar(const QDate &date, LunarDay &lunar)
{
    const int year = date.year();
    if (!date.isValid() || !inTable(year))
        return false;
    const int dayNumber = date.dayOfYear() - 1;
    const int newYear = newYearDayNumber(entryOf(year));

    if (dayNumber >= newYear) {
        const unsigned entry = entryOf(year);
        int remaining = dayNumber - newYear;
        int position = 1;
        // A rest equal to the month's length already belongs to the next month. 20 March 1901 is
        // day 78, 29 days after the new year; the first month takes all 29, which leaves the first
        // day of the second month. The bound on position keeps the walk inside the year's months.
        while (position < monthCount(entry) && monthLength(entry, position) <= remaining) {
            remaining -= monthLength(entry, position);
            ++position;
        }
        setMonthAt(lunar, entry, position);
        lunar.day = remaining + 1;
        lunar.year = year;
        return true;
    }

    // Before the new year the date belongs to the lunar year that began in the previous Gregorian
    // year: count back from the new year through that year's months, last month first.
    if (!inTable(year - 1))
        return false;
    const unsigned entry = entryOf(year - 1);
    // At least 1 here, which stands for the last day of the old lunar year. 1 January 1902 lies 38
    // days before the new year of 8 February: the twelfth month of 1901 takes 29, and the 9 left
    // over in the 30-day eleventh month give day 30 - 9 + 1 = 22.
    int remaining = newYear - dayNumber;
    int position = monthCount(entry);
    // Strictly greater, unlike the forward walk: a rest equal to the month's length is that
    // month's first day, so the walk must stop there.
    while (position > 1 && remaining > monthLength(entry, position)) {
        remaining -= monthLength(entry, position);
        --position;
    }
    setMonthAt(lunar, entry, position);
    lunar.day = monthLength(entry, position) - remaining + 1;
    lunar.year = year - 1;
    // A day below 1 would mean that the months ran out before the date was reached, and counts as
    // no result.
    return lunar.day >= 1;
}

// day must be 1 to 30, since 0 would index before the list. The tens change the prefix: 10 is 初十,
// 11 is 十一, 21 is 廿一; 20 and 30 have words of their own.
QString dayName(int day)
{
    static const QStringList digits = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                       QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                       QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"),
                                       QStringLiteral("十")};
    if (day <= 10)
        return QStringLiteral("初") + digits[day - 1];
    if (day < 20)
        return QStringLiteral("十") + digits[day - 11];
    if (day == 20)
        return QStringLiteral("二十");
    if (day < 30)
        return QStringLiteral("廿") + digits[day - 21];
    return QStringLiteral("三十");
}

} // namespace

QString WeekdayName(const QDate &date)
{
    static const QStringList names = {QStringLiteral("星期天"), QStringLiteral("星期一"), QStringLiteral("星期二"),
                                      QStringLiteral("星期三"), QStringLiteral("星期四"), QStringLiteral("星期五"),
                                      QStringLiteral("星期六")};
    if (!date.isValid())
        return QString();
    // Qt counts Monday as 1 and Sunday as 7; the remainder moves Sunday to index 0, where the list
    // begins.
    return names[date.dayOfWeek() % 7];
}

QString LunarDateText(const QDate &date)
{
    static const QStringList months = {QStringLiteral("正"), QStringLiteral("二"), QStringLiteral("三"),
                                       QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                       QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"),
                                       QStringLiteral("十"), QStringLiteral("冬"), QStringLiteral("腊")};
    static const QStringList stems = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                                      QStringLiteral("丁"), QStringLiteral("戊"), QStringLiteral("己"),
                                      QStringLiteral("庚"), QStringLiteral("辛"), QStringLiteral("壬"),
                                      QStringLiteral("癸")};
    static const QStringList branches = {QStringLiteral("子"), QStringLiteral("丑"), QStringLiteral("寅"),
                                         QStringLiteral("卯"), QStringLiteral("辰"), QStringLiteral("巳"),
                                         QStringLiteral("午"), QStringLiteral("未"), QStringLiteral("申"),
                                         QStringLiteral("酉"), QStringLiteral("戌"), QStringLiteral("亥")};
    static const QStringList animals = {QStringLiteral("鼠"), QStringLiteral("牛"), QStringLiteral("虎"),
                                        QStringLiteral("兔"), QStringLiteral("龙"), QStringLiteral("蛇"),
                                        QStringLiteral("马"), QStringLiteral("羊"), QStringLiteral("猴"),
                                        QStringLiteral("鸡"), QStringLiteral("狗"), QStringLiteral("猪")};
    LunarDay lunar;
    if (!toLunar(date, lunar))
        return QString();
    // Year 4 opens a cycle of 60 with the first stem and the first branch, so the offset makes
    // both remainders 0 there, as again in 1984. The table's years keep the value positive, so the
    // remainders are valid indexes.
    const int cycle = lunar.year - 4;
    const QString monthDay = (lunar.intercalary ? QStringLiteral("闰") : QString()) + months[lunar.month - 1]
                             + QStringLiteral("月") + dayName(lunar.day);
    // Stem and branch advance together each year, and the animal shares the branch's index. For 20
    // March 1901 the value is 1897, with remainders 7 and 1, and the text reads 辛丑年(牛)  二月初一.
    return stems[cycle % 10] + branches[cycle % 12] + QStringLiteral("年(") + animals[cycle % 12]
           + QStringLiteral(")  ") + monthDay;
}
