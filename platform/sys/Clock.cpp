/*
 * Answers time queries from the system clocks, or from one process-wide fixed reading while a
 * FixedClock is alive. The constructor saves the reading in force and the destructor restores it,
 * so nested instances must end in reverse order. One mutex guards the shared values.
 */
#include "platform/sys/Clock.h"

#include <QMutex>
#include <QMutexLocker>
#include <chrono>

namespace {
QMutex clockMutex;
bool fixedActive = false;
QDateTime fixedMoment;
qint64 fixedSteadyMs = 0;
} // namespace

QDateTime Now()
{
    {
        QMutexLocker lock(&clockMutex);
        if (fixedActive)
            return fixedMoment;
    }
    return QDateTime::currentDateTime();
}

QDate Today()
{
    return Now().date();
}

qint64 SteadyMs()
{
    {
        QMutexLocker lock(&clockMutex);
        if (fixedActive)
            return fixedSteadyMs;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FixedClock::FixedClock(const QDateTime &moment, qint64 steadyMs)
{
    QMutexLocker lock(&clockMutex);
    // The values follow the order of Reading's fields and must be saved before the lines below
    // overwrite them.
    m_previous = {fixedActive, fixedMoment, fixedSteadyMs};
    fixedActive = true;
    fixedMoment = moment;
    fixedSteadyMs = steadyMs;
}

FixedClock::~FixedClock()
{
    QMutexLocker lock(&clockMutex);
    fixedActive = m_previous.active;
    fixedMoment = m_previous.moment;
    fixedSteadyMs = m_previous.steadyMs;
}

void FixedClock::set(const QDateTime &moment)
{
    QMutexLocker lock(&clockMutex);
    fixedMoment = moment;
}

void FixedClock::setSteadyMs(qint64 ms)
{
    QMutexLocker lock(&clockMutex);
    fixedSteadyMs = ms;
}
