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
        EXPECT_EQ(Now(), moment);
        fixed.set(later);
        EXPECT_EQ(Now(), later);
    }
    EXPECT_LE(qAbs(Now().secsTo(QDateTime::currentDateTime())), 1);
}

TEST(Colors, BgrValuesBecomeRgbColours)
{
    EXPECT_EQ(ColorFromBgr(0x0000FFu), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromBgr(0xFF0000u), QColor(0, 0, 255));
    EXPECT_EQ(ColorFromBgr(0x1A8CFFu), QColor(0xFF, 0x8C, 0x1A));
    EXPECT_EQ(ColorFromBgr(0xAB123456u), QColor(0x56, 0x34, 0x12)) << "the top byte is no colour";
}
