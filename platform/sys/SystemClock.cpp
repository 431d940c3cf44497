/*
 * Shifts the system's real-time clock by a millisecond offset, or passes the offset to a
 * replacement function when one is set.
 */
#include "platform/sys/SystemClock.h"

#include <QMutex>
#include <QMutexLocker>

#include <ctime>

namespace {
QMutex setterMutex;
std::function<bool(qint64)> &replacedSetter()
{
    static std::function<bool(qint64)> setter;
    return setter;
}

bool ShiftRealClock(qint64 offsetMs)
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    const qint64 nanoseconds = qint64(now.tv_nsec) + (offsetMs % 1000) * 1000000;
    qint64 seconds = qint64(now.tv_sec) + offsetMs / 1000 + nanoseconds / 1000000000;
    qint64 rest = nanoseconds % 1000000000;
    // Division truncates toward zero, so a backward shift can leave a negative rest: 10.2 s
    // shifted by -1500 ms gives 9 s and -300000000 ns, which becomes 8 s and 700000000 ns.
    if (rest < 0) {
        rest += 1000000000;
        --seconds;
    }
    const timespec target{time_t(seconds), long(rest)};
    return clock_settime(CLOCK_REALTIME, &target) == 0;
}
} // namespace

bool ShiftSystemClock(qint64 offsetMs)
{
    std::function<bool(qint64)> setter;
    {
        QMutexLocker lock(&setterMutex);
        // Copied so the call runs without the lock.
        setter = replacedSetter();
    }
    return setter ? setter(offsetMs) : ShiftRealClock(offsetMs);
}

void SetClockSetter(std::function<bool(qint64)> setter)
{
    QMutexLocker lock(&setterMutex);
    replacedSetter() = std::move(setter);
}
