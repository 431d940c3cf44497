#include "platform/report/DisplayFormat.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Characters whose lower or upper case has another length or is no single character of the same kind.
const QString Shifting = QStringLiteral("\u0130\u1E9E\u0149\u01C5\u03A3\u00DF\uFB00\u212A");
// The format letters and the separators templates write around them.
const QString Plain = QStringLiteral("yYmMdDhHnNsSzZcCaApP/:-. '\"年月日");

int Count(const QString &text, QChar c)
{
    return int(text.count(c));
}

} // namespace

TEST(DateFormatFuzz, PatternsWithCaseShiftingCharactersKeepThemAndReadNoFurther)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
    QRandomGenerator random(20240305);
    for (int round = 0; round < 20000; ++round) {
        QString pattern;
        const int length = int(random.bounded(1, 24));
        for (int k = 0; k < length; ++k) {
            const QString &pool = random.bounded(3) == 0 ? Shifting : Plain;
            pattern += pool.at(random.bounded(int(pool.size())));
        }
        const QString out = FormatDateTimePattern(pattern, moment);
        // Letters never turn into these characters, so each one is copied, quoted or not, exactly once.
        for (const QChar c : Shifting)
            ASSERT_EQ(Count(out, c), Count(pattern, c)) << pattern.toStdString() << " -> " << out.toStdString();
    }
}

TEST(DateFormatFuzz, LettersAroundCaseShiftingCharactersStillFormat)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9));
    const struct {
        QString pattern;
        QString expected;
    } cases[] = {
        {QStringLiteral("\u0130yyyy-mm-dd"), QStringLiteral("\u01302024-03-05")},
        {QStringLiteral("YYYY\u0130\u0130\u0130\u0130MM\u0130DD"), QStringLiteral("2024\u0130\u0130\u0130\u013003\u013005")},
        {QStringLiteral("hh:nn \u0130 AM/PM"), QStringLiteral("02:07 \u0130 PM")},
        {QStringLiteral("\u0130\u0130\u0130\u0130\u0130\u0130\u0130\u0130dd"), QStringLiteral("\u0130\u0130\u0130\u0130\u0130\u0130\u0130\u013005")},
        {QStringLiteral("'\u0130'yy\"\u0130"), QStringLiteral("\u013024\u0130")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FormatDateTimePattern(c.pattern, moment), c.expected) << c.pattern.toStdString();
        DisplayFormat format;
        format.kind = DisplayFormat::Kind::DateTime;
        format.formatStr = c.pattern;
        EXPECT_EQ(ApplyDisplayFormat(format, moment), c.expected) << c.pattern.toStdString();
    }
}

TEST(DateFormat, AnHourBeforeAHalfDayMarkIsOnTheTwelveHourClock)
{
    const struct {
        QTime time;
        QString pattern;
        QString expected;
    } cases[] = {
        {QTime(14, 7), QStringLiteral("hh:nn AM/PM"), QStringLiteral("02:07 PM")},
        {QTime(14, 7), QStringLiteral("h:nn am/pm"), QStringLiteral("2:07 pm")},
        {QTime(0, 30), QStringLiteral("h:nn AM/PM"), QStringLiteral("12:30 AM")},
        {QTime(12, 5), QStringLiteral("h:nn a/p"), QStringLiteral("12:05 p")},
        {QTime(9, 5), QStringLiteral("hh:mm A/P"), QStringLiteral("09:05 A")},
        {QTime(21, 0), QStringLiteral("h时 ampm"), QStringLiteral("9时 下午")},
        // The mark belongs to the hour before it only: a later hour, or a quoted "am/pm", leaves the 24-hour clock.
        {QTime(14, 7), QStringLiteral("hh:nn hh AM/PM"), QStringLiteral("14:07 02 PM")},
        {QTime(14, 7), QStringLiteral("hh:nn 'am/pm'"), QStringLiteral("14:07 am/pm")},
        {QTime(14, 7), QStringLiteral("hh:nn"), QStringLiteral("14:07")},
        // Another word starting with "a" ends the search as well.
        {QTime(14, 7), QStringLiteral("hh 'x' at AM/PM"), QStringLiteral("14 x at PM")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTimePattern(c.pattern, QDateTime(QDate(2024, 3, 5), c.time)), c.expected)
            << c.pattern.toStdString();
}
