/*
 * Readings come from the monotonic clock unless a fixed value is in force, which one mutex guards
 * for every thread.
 */
#include "platform/sys/SteadyClock.h"

#include <QMutex>
#include <QMutexLocker>
#include <chrono>

namespace {
QMutex steadyMutex;
bool fixedActive = false;
qint64 fixedMs = 0;
} // namespace

qint64 SteadyMs()
{
    {
        QMutexLocker lock(&steadyMutex);
        if (fixedActive)
            return fixedMs;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FixedSteadyClock::FixedSteadyClock(qint64 ms)
{
    QMutexLocker lock(&steadyMutex);
    // Each instance keeps the state it found, so nested ones must end in reverse order: 100, then
    // 200, goes back to 100, then to real time.
    m_hadPrevious = fixedActive;
    m_previous = fixedMs;
    fixedActive = true;
    fixedMs = ms;
}

FixedSteadyClock::~FixedSteadyClock()
{
    QMutexLocker lock(&steadyMutex);
    fixedActive = m_hadPrevious;
    fixedMs = m_previous;
}

void FixedSteadyClock::set(qint64 ms)
{
    QMutexLocker lock(&steadyMutex);
    fixedMs = ms;
}
