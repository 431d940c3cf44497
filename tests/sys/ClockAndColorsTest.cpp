/*
 * Tests the replaceable clock and the conversion of BGR colour numbers. A FixedClock holds for its
 * scope, so the tests open and close blocks and read the clock inside and after each one.
 */
#include "platform/sys/Clock.h"
#include "platform/sys/Colors.h"

#include <QThread>
#include <gtest/gtest.h>

TEST(Clock, FixedClockOverridesNowForEveryThreadAndNests)
{
    const QDateTime moment(QDate(2023, 7, 27), QTime(10, 15, 2));
    const QDateTime later(QDate(2024, 2, 29), QTime(23, 59, 59));
    {
        FixedClock fixed(moment);
        EXPECT_EQ(Now(), moment);
        EXPECT_EQ(Today(), QDate(2023, 7, 27));
        // The worker writes this variable and the test reads it only after wait(), so the two
        // never touch it at once.
        QDateTime seenByWorker;
        QThread *worker = QThread::create([&seenByWorker] { seenByWorker = Now(); });
        worker->start();
        worker->wait();
        delete worker;
        EXPECT_EQ(seenByWorker, moment);
        {
            FixedClock inner(later);
            EXPECT_EQ(Today(), QDate(2024, 2, 29));
        }
        // The end of the inner clock brings back the outer one's moment, not the real time.
        EXPECT_EQ(Now(), moment);
        fixed.set(later);
        EXPECT_EQ(Now(), later);
    }
    // The two clock readings may fall on either side of a second, hence the tolerance of 1.
    EXPECT_LE(qAbs(Now().secsTo(QDateTime::currentDateTime())), 1);
}

TEST(Clock, FixedClockFixesTheSteadyReadingApartFromTheMoment)
{
    const QDateTime moment(QDate(2023, 7, 27), QTime(10, 15, 2));
    {
        FixedClock fixed(moment, 5000);
        EXPECT_EQ(SteadyMs(), 5000);
        fixed.set(moment.addDays(-1));
        EXPECT_EQ(SteadyMs(), 5000) << "a correction of the date does not move the steady reading";
        fixed.setSteadyMs(65000);
        EXPECT_EQ(SteadyMs(), 65000);
        EXPECT_EQ(Now(), moment.addDays(-1));
        {
            FixedClock inner(moment);
            // A clock made without a steady reading starts at 0 and does not take over the outer
            // 65000.
            EXPECT_EQ(SteadyMs(), 0);
        }
        EXPECT_EQ(SteadyMs(), 65000);
    }
    const qint64 first = SteadyMs();
    QThread::msleep(5);
    EXPECT_GT(SteadyMs(), first) << "the real steady clock runs again";
}

TEST(Colors, BgrValuesBecomeRgbColours)
{
    EXPECT_EQ(ColorFromBgr(0x0000FFu), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromBgr(0xFF0000u), QColor(0, 0, 255));
    // The low byte is red: 0x1A8CFF splits into FF red, 8C green and 1A blue.
    EXPECT_EQ(ColorFromBgr(0x1A8CFFu), QColor(0xFF, 0x8C, 0x1A));
    EXPECT_EQ(ColorFromBgr(0xAB123456u), QColor(0x56, 0x34, 0x12)) << "the top byte is no colour";
}
